// A picture distribution as a lesson: at its start the distributed picture is copied into the
// lesson folder as "subject.png" and every member of the class gets a task of its own,
// published for its tablet's client id; a send for such a task becomes a work in the member's
// folder ("<MMDD>_<hhmm>_<n>.png" with ".stk" and ".bkc"), which the collection board reads.
// Request 3 publishes one task again, 8 sends the members without a work to the send request,
// 9 sends everybody to the ready page. The tablets learn their next address from the
// stand-in-only page "classworkstudent/standin-next.action?clientId=": each address once, in
// the order published (text/plain, empty when none is waiting).
//
// Request values never name a path: distributionImgPath must be a plain file name, encIds and
// client ids are only looked up.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "standin/schoolserver/LessonRoutes.h"

namespace standin {

namespace {

const char kReadyPage[] = "/slatehouse/classworkstudent/practice-ready.action?clientId=";
const char kForceSend[] = "/slatehouse/pallavine-proc-relation.action?app=eb&proc=send2force";

std::wstring Wide(const std::string& text, UINT codePage) {
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

// The whole file, or false. The folder comes from the command line (ANSI), the name from the
// request (UTF-8).
bool ReadPicture(const std::string& folder, const std::string& name, std::string* bytes) {
    std::wstring path = Wide(folder, CP_ACP);
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += Wide(name, CP_UTF8);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= (256ll << 20);
    if (ok) {
        bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        ok = ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) && read == bytes->size();
    }
    CloseHandle(file);
    return ok;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string MemberFolder(const PictureLesson& lesson, int userKey) {
    char member[16];
    std::snprintf(member, sizeof member, "U%06d\\", userKey);
    return lesson.folder + member;
}

PictureLesson* FindLesson(ServerState& s, const std::string& paintboardId) {
    auto it = s.pictureLessons.find(paintboardId);
    return it == s.pictureLessons.end() ? nullptr : &it->second;
}

void Publish(ServerState& s, const std::string& clientId, const std::string& address) {
    if (!clientId.empty()) s.published[clientId].push_back(address);
}

RouteReply NextAddress(RouteRequest& req) {
    std::string clientId;
    for (const auto& field : DecodeForm(req.request.query))
        if (field.first == "clientId") clientId = field.second;
    RouteReply r;
    r.contentType = "text/plain;charset=UTF-8";
    auto it = req.state.published.find(clientId);
    if (it != req.state.published.end() && !it->second.empty()) {
        r.body = it->second.front();
        it->second.pop_front();
    }
    return r;
}

RouteReply LessonPicture(RouteRequest& req) {
    std::string encId;
    for (const auto& field : DecodeForm(req.request.query))
        if (field.first == "encId") encId = field.second;
    const PictureLesson* lesson = LessonOfTask(req.state, encId);
    RouteReply r;
    if (!lesson || lesson->picture.empty()) {
        r.status = 404;
        r.contentType = kHtmlType;
        r.body = "<html><body>Not Found</body></html>";
        return r;
    }
    r.contentType = "image/png";
    r.body = lesson->picture;
    return r;
}

}  // namespace

bool TakeLessonPicture(RouteRequest& req, std::string* picture) {
    picture->clear();
    if (!req.request.HasField("distributionImgPath")) return true;
    const std::string name = req.Field("distributionImgPath");
    if (!IsPlainFileName(name)) return false;
    if (req.state.pictureFolder.empty()) return true;
    return ReadPicture(req.state.pictureFolder, name, picture);
}

void StartPictureLesson(RouteRequest& req, const std::string& paintboardId, const std::string& picture) {
    ServerState& s = req.state;
    PictureLesson lesson;
    lesson.picture = picture;
    lesson.centred = req.Field("distributionImgAlign") == "center";
    lesson.stroke = req.Field("strokeFlg") == "true";
    lesson.members = s.classMembers;
    lesson.folder = s.WriteLesson(s.lessonRoot, paintboardId, *req.teacher, picture, lesson.stroke);
    for (const ClassMember& m : lesson.members) {
        if (m.clientId.empty()) continue;
        const std::string encId = s.NewEncId();
        lesson.encIds[m.userKey] = encId;
        const std::string address = PaintboardTaskAddress(encId, lesson.stroke, s.canvasWidth, s.canvasHeight);
        s.lessonTasks[encId] = LessonTask{paintboardId, m.userKey, m.clientId, address};
        Publish(s, m.clientId, address);
    }
    s.pictureLessons[paintboardId] = std::move(lesson);
}

bool RepublishLessonTask(ServerState& s, const std::string& paintboardId, const std::string& userKey) {
    PictureLesson* lesson = FindLesson(s, paintboardId);
    if (!lesson) return false;
    auto it = lesson->encIds.find(std::atoi(userKey.c_str()));
    if (it == lesson->encIds.end()) return false;
    const LessonTask& task = s.lessonTasks[it->second];
    Publish(s, task.clientId, task.address);
    return true;
}

void CollectLessonWork(ServerState& s, const std::string& paintboardId, const std::string& userKeys) {
    PictureLesson* lesson = FindLesson(s, paintboardId);
    if (!lesson) return;
    std::set<int> chosen;
    for (size_t pos = 0; pos < userKeys.size();) {
        size_t end = userKeys.find(',', pos);
        if (end == std::string::npos) end = userKeys.size();
        chosen.insert(std::atoi(userKeys.substr(pos, end - pos).c_str()));
        pos = end + 1;
    }
    for (const ClassMember& m : lesson->members) {
        if (lesson->sent.count(m.userKey) || (!chosen.empty() && !chosen.count(m.userKey))) continue;
        Publish(s, m.clientId, kForceSend);
    }
}

void EndPictureLesson(ServerState& s, const std::string& paintboardId) {
    PictureLesson* lesson = FindLesson(s, paintboardId);
    if (!lesson) return;
    for (const ClassMember& m : lesson->members) {
        if (m.clientId.empty()) continue;
        // What was not yet handed out belongs to the lesson that ended.
        s.published[m.clientId].clear();
        Publish(s, m.clientId, kReadyPage + m.clientId);
    }
}

const PictureLesson* LessonOfTask(ServerState& s, const std::string& encId) {
    auto task = s.lessonTasks.find(encId);
    return task == s.lessonTasks.end() ? nullptr : FindLesson(s, task->second.paintboardId);
}

std::string LessonPictureAddress(const PictureLesson& lesson, const std::string& encId) {
    return lesson.picture.empty() ? std::string() : "/slatehouse/files/lesson-picture.png?encId=" + encId;
}

void StoreLessonWork(ServerState& s, const std::string& encId, const FieldList& fields) {
    auto task = s.lessonTasks.find(encId);
    if (task == s.lessonTasks.end()) return;
    PictureLesson* lesson = FindLesson(s, task->second.paintboardId);
    if (!lesson) return;
    const std::string* strokes = nullptr;
    const std::string* paint = nullptr;
    std::string bkColor;
    for (const auto& f : fields) {
        if (f.first == "studentStrokeData") strokes = &f.second;
        if (f.first == "studentPaintData") paint = &f.second;
        if (f.first == "bkColor") bkColor = f.second;
    }
    if (!strokes && !paint) return;
    lesson->sent.insert(task->second.userKey);
    if (lesson->folder.empty()) return;
    const std::string folder = MemberFolder(*lesson, task->second.userKey);
    CreateDirectoryA(folder.c_str(), nullptr);
    SYSTEMTIME now;
    GetLocalTime(&now);
    // A resend is a new work with a higher arrival number; an existing name is never reused.
    std::string base;
    for (int tries = 0; tries < 100000; ++tries) {
        base = folder + WorkBaseName(now.wMonth, now.wDay, now.wHour, now.wMinute, lesson->nextArrival++);
        bool taken = false;
        for (const char* ext : {".png", ".stk", ".bkc"})
            taken = taken || Exists(base + ext) || Exists(base + ext + ".part");
        if (!taken) break;
        base.clear();
    }
    if (base.empty()) return;
    // The board takes a work once its ".bkc" is there, and reads the strokes when the work
    // appears: strokes and picture first, the colour last.
    if (strokes) {
        const std::string picture =
            !lesson->picture.empty()
                ? lesson->picture
                : StoredPng(s.canvasWidth, s.canvasHeight, true, [](int, int) -> uint32_t { return 0; });
        if (!s.PutFile(base + ".stk", *strokes) || !s.PutFile(base + ".png", picture)) return;
    } else if (!s.PutFile(base + ".png", *paint)) {
        return;
    }
    s.PutFile(base + ".bkc", BackgroundColourFile(bkColor));
}

void RegisterLessonRoutes(RouteTable& table) {
    table.Add("classworkstudent/standin-next.action", Access::Open, NextAddress);
    table.Add("files/lesson-picture.png", Access::Open, LessonPicture);
}

}  // namespace standin
