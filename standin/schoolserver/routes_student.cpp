// The student program's side: its pages (the ready page, the four routed pages, the
// paintboard confirmation, the server's send request, the closing page), the three
// student actions with the reply keys the student program reads, the files those replies
// name, the logout page and the tablet status report.
//
// Tasks are known by their encId. Demo tasks follow the encId: the homework of an encId
// beginning "t2" is an upload (type 2), "t3" a correction (type 3), "del" a clean-up of the
// data folder (type DEL), any other a download (type 1, "x" in the encId: open at once).
// A lesson task (published at a picture distribution's start, routes_lesson.cpp) shows the
// lesson's picture, and its sends also become works in the lesson folder. Of the other
// paintboard tasks, one whose encId begins "nopic" has no distributed picture; any other shows
// the distribution picture (a landscape drawn here, 480 x 270), centred. Work the students
// send is kept per encId, part by part as it arrived, and offered back (getExbExt's
// studentDataPath, getTxmExt's marks): strokes as ".stroke" (fetched as ".stk"), a picture
// as "paint.png", a type-2 task's own background as ".../<encId>/pictimg.png", which then
// replaces the distribution picture in getExbExt's reply. Replies built here are complete;
// missing, null or mistyped keys are made with the core's Body fault.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/JsonText.h"
#include "standin/schoolserver/LessonRoutes.h"
#include "standin/schoolserver/LessonRules.h"
#include "standin/schoolserver/RouteTable.h"

namespace standin {

namespace {

// The picture every paintboard task shows: a 4 x 4 PNG.
const char kPicture[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02\x00"
    "\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x30\x68\xf8\x0f\x47\x0c\xc4\x71\x00\xaf"
    "\xc2\x1a\xf1\x1a\x00\x2d\xfa\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// A value in an address: letters, digits and "-._~" stay, every other byte as %XX.
std::string PercentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// A value in a page: the five characters that could end or open markup become references.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(ch);
        }
    }
    return out;
}

// The teacher's picture of every paintboard task: sky, sun, a hill and a frame, so that a
// student sees at a glance whether it is the background or not.
const std::string& DistributionPicture() {
    static const std::string png = StoredPng(480, 270, false, [](int x, int y) -> uint32_t {
        if (x < 3 || y < 3 || x >= 477 || y >= 267) return 0x2F4F75;
        const int sx = x - 380, sy = y - 70;
        if (sx * sx + sy * sy <= 35 * 35) return 0xF7B733;
        const int hx = x - 200, hy = y - 330;
        if (hx * hx + hy * hy * 4 <= 300 * 300) return 0x6DBE5A;
        const uint32_t t = static_cast<uint32_t>(y * 255 / 270);
        const uint32_t r = 0x9F + (0xE6 - 0x9F) * t / 255, g = 0xD3 + (0xF4 - 0xD3) * t / 255;
        return (r << 16) | (g << 8) | 0xFC;
    });
    return png;
}

StudentWork& Work(RouteRequest& req, const std::string& encId) { return req.state.studentWork[encId]; }

RouteReply Json(std::string body) {
    RouteReply r;
    r.body = std::move(body);
    return r;
}

// `body` is markup; values in it are escaped by the caller.
RouteReply Html(const std::string& title, const std::string& body) {
    RouteReply r;
    r.contentType = kHtmlType;
    const std::string shown = HtmlEscape(title);
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>" + shown + "</title></head><body><h1>" +
             shown + "</h1>" + body + "</body></html>\n";
    return r;
}

// The task's encId as the page shows it.
std::string EncIdLine(const std::string& encId) { return "<p>encId: " + HtmlEscape(encId) + "</p>"; }

RouteReply File(const std::string& bytes, const char* type = "application/octet-stream") {
    RouteReply r;
    r.contentType = type;
    r.body = bytes;
    return r;
}

RouteReply UnknownAction(RouteRequest& req) {
    RouteReply r = Json(JsonText().Str("result", "NG").Str("errMsg", "不明な操作です: " + req.Field("at")).Text());
    r.status = 400;
    return r;
}

// A value of the request's query ("a=1&b=2"), percent-decoded; empty when missing.
std::string QueryValue(const RecordedRequest& r, const std::string& key) {
    size_t pos = 0;
    const std::string& q = r.query;
    while (pos <= q.size()) {
        size_t end = q.find('&', pos);
        if (end == std::string::npos) end = q.size();
        std::string piece = q.substr(pos, end - pos);
        size_t eq = piece.find('=');
        if (eq != std::string::npos && EqualsNoCase(piece.substr(0, eq), key))
            return PercentDecode(piece.substr(eq + 1), true);
        pos = end + 1;
    }
    return std::string();
}

std::string DemoLinks() {
    return "<ul>"
           "<li><a href=\"/slatehouse/classworkstudent/paintboard.action?encId=demo-pb&amp;stroke=1\">ペイントボード</a></li>"
           "<li><a href=\"/slatehouse/classworkstudent/paintboard.action?encId=demo-pb&amp;stroke=1&amp;ex=1\">"
           "ペイントボード（送った絵の続き）</a></li>"
           "<li><a href=\"/slatehouse/classworkstudent/social-reading.action?encId=demo-tm\">テキストマーキング</a></li>"
           "<li><a href=\"/slatehouse/classworkstudent/homework.action?encId=demo-hw\">宿題</a></li>"
           "<li><a href=\"/slatehouse/window.close.html\">終了</a></li>"
           "</ul>";
}

// --- pages ----------------------------------------------------------------------------------

RouteReply ReadyPage(RouteRequest&) { return Html("授業の準備ができました", DemoLinks()); }
RouteReply TopPage(RouteRequest&) { return Html("生徒のページ", DemoLinks()); }
RouteReply TaskPage(RouteRequest& req) { return Html("課題", EncIdLine(QueryValue(req.request, "encId"))); }
RouteReply PaintboardConfirm(RouteRequest& req) {
    return Html("送信しました", EncIdLine(QueryValue(req.request, "encId")) + DemoLinks());
}
RouteReply ConfirmPage(RouteRequest& req) { return Html("マークの確認", EncIdLine(QueryValue(req.request, "encId"))); }
RouteReply ProcRelation(RouteRequest&) { return Html("送信", "<p>送信します。</p>"); }
RouteReply ClosePage(RouteRequest&) { return Html("終了", "<p>パラバインを終了します。</p>"); }
RouteReply Logout(RouteRequest&) { return Html("ログアウト", "<p>ログアウトしました。</p>"); }
RouteReply HomeworkEnd(RouteRequest& req) {
    return Html("宿題", "<p>宿題を提出しました。encId: " + HtmlEscape(req.Field("encId")) + "</p>");
}

// --- files ----------------------------------------------------------------------------------

RouteReply Picture(RouteRequest&) { return File(DistributionPicture(), "image/png"); }

RouteReply NotFound() {
    RouteReply r = Html("Not Found", "");
    r.status = 404;
    return r;
}

// A part of the work last sent for a task, 404 when there is none.
RouteReply SentPart(RouteRequest& req, const std::string& encId, const char* field, const char* type) {
    for (const auto& f : Work(req, encId).paint)
        if (f.first == field) return File(f.second, type);
    return NotFound();
}

RouteReply StrokeFile(RouteRequest& req) {
    return SentPart(req, QueryValue(req.request, "encId"), "studentStrokeData", "application/octet-stream");
}
RouteReply PaintPicture(RouteRequest& req) {
    return SentPart(req, QueryValue(req.request, "encId"), "studentPaintData", "image/png");
}
// ".../files/work/<encId>/pictimg.png": the file keeps its own name for the student program.
RouteReply StudentBackground(RouteRequest& req) {
    const std::string& path = req.request.path;
    const std::string tail = "/pictimg.png";
    const size_t end = path.size() >= tail.size() ? path.size() - tail.size() : 0;
    const size_t start = path.rfind('/', end > 0 ? end - 1 : 0);
    if (start == std::string::npos || start + 1 > end) return NotFound();
    return SentPart(req, PercentDecode(path.substr(start + 1, end - start - 1), false), "studentBgImage", "image/png");
}

RouteReply HomeworkFile(RouteRequest&) { return File("%PDF-1.4\n% worksheet of the stand-in\n%%EOF\n"); }
RouteReply CorrectionFile(RouteRequest&) { return File(std::string(kPicture, sizeof kPicture - 1), "image/png"); }

// --- paintboard-async.action ----------------------------------------------------------------

RouteReply PaintboardAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    const bool noPicture = encId.compare(0, 5, "nopic") == 0;
    const PictureLesson* lesson = LessonOfTask(req.state, encId);
    if (at == "getDistributionImg") {
        if (lesson) {
            const std::string picture = LessonPictureAddress(*lesson, encId);
            if (picture.empty()) return Json("{}");
            return Json(JsonText()
                            .Str("distributionImgPath", picture)
                            .Str("distributionImgAlign", lesson->centred ? "center" : "left")
                            .Text());
        }
        if (noPicture) return Json("{}");
        return Json(JsonText()
                        .Str("distributionImgPath", "/slatehouse/files/distribution.png")
                        .Str("distributionImgAlign", "center")
                        .Text());
    }
    if (at == "getExbExt") {
        JsonText reply;
        StudentWork& w = Work(req, encId);
        std::string colour = "#FFFFFF";
        bool strokes = false, picture = false, background = false;
        for (const auto& f : w.paint) {
            if (f.first == "bkColor") colour = f.second;
            if (f.first == "studentStrokeData") strokes = true;
            if (f.first == "studentPaintData") picture = true;
            if (f.first == "studentBgImage") background = true;
        }
        if (background)
            reply.Str("distributionImgPath", "/slatehouse/files/work/" + PercentEncode(encId) + "/pictimg.png");
        else if (lesson && !LessonPictureAddress(*lesson, encId).empty())
            reply.Str("distributionImgPath", LessonPictureAddress(*lesson, encId));
        else if (!noPicture && !lesson)
            reply.Str("distributionImgPath", "/slatehouse/files/distribution.png");
        reply.Str("distributionImgAlign", "left");
        // Work is kept as ".stk"; the reply names it ".stroke" as the server does.
        if (strokes) reply.Str("studentDataPath", "/slatehouse/files/paint.stroke?encId=" + PercentEncode(encId));
        else if (picture) reply.Str("studentDataPath", "/slatehouse/files/paint.png?encId=" + PercentEncode(encId));
        return Json(reply.Str("bkColor", colour).Text());
    }
    if (at == "sendStudentStkData" || at == "sendStudentPaintData") {
        Work(req, encId).paint = req.request.fields;
        StoreLessonWork(req.state, encId, req.request.fields);
        return Json(JsonText().Str("confirmUri", "/paintboard-confirm.action?encId=" + PercentEncode(encId)).Text());
    }
    return UnknownAction(req);
}

// --- social-reading-async.action ------------------------------------------------------------

const char kDeliveryText[] = "吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。";

// A task whose encId begins "long" gets a long text (over 20,000 characters in paragraphs),
// for scrolling, zoom and marking across pages.
std::string DeliveryTextFor(const std::string& encId) {
    if (encId.compare(0, 4, "long") != 0) return kDeliveryText;
    std::string text;
    for (int paragraph = 1; paragraph <= 250; ++paragraph) {
        text += "第" + std::to_string(paragraph) + "段。";
        for (int i = 0; i < 4; ++i) text += kDeliveryText;
        text += "\n";
    }
    return text;
}

RouteReply SocialReadingAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    if (at == "getText") return Json(JsonText().Str("deliveryText", DeliveryTextFor(encId)).Text());
    if (at == "getTxmExt") {
        std::string marks = "[";
        for (const std::string& m : Work(req, encId).marks) {
            if (marks.size() > 1) marks += ",";
            marks += JsonQuote(m);
        }
        marks += "]";
        return Json(JsonText().Str("deliveryText", DeliveryTextFor(encId)).Raw("marks", marks).Text());
    }
    if (at == "sendMark") {
        StudentWork& w = Work(req, encId);
        w.marks.clear();
        for (const auto& f : req.request.fields)
            if (f.first == "marks") w.marks.push_back(f.second);
        w.comment = req.Field("userText");
        return Json(JsonText().Str("confirmUri", "social-reading-confirm.action?encId=" + PercentEncode(encId)).Text());
    }
    return UnknownAction(req);
}

// --- homework transfers: a large file, a ".strok" correction, files to open -----------------

// encId "hw-big" downloads files/large.bin ("?size=" bytes, 20 MB by default), "hw-strok" a
// ".strok" correction beside "answer.stk", "hw-txt" and "hw-exe" a ".txt" and an ".exe" to open,
// "hw-open-<name>" the program's bytes under that name.
std::string LargeFileBytes(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

RouteReply LargeFile(RouteRequest& req) {
    const std::string size = QueryValue(req.request, "size");
    const long long n = size.empty() ? 20ll << 20 : std::atoll(size.c_str());
    return File(LargeFileBytes(n > 0 && n <= (256ll << 20) ? static_cast<size_t>(n) : 0));
}
RouteReply StrokCorrection(RouteRequest&) { return File("STRK correction of the stand-in\n"); }
RouteReply OpenText(RouteRequest&) { return File("宿題のテキストです。\r\n", "text/plain"); }
RouteReply OpenProgram(RouteRequest&) { return File("MZ\x90\0stand-in program, never to run", "application/octet-stream"); }

bool ExtraHomework(const std::string& encId, RouteReply* out) {
    auto download = [&](const std::string& client, const std::string& server, bool open) {
        *out = Json(JsonText()
                        .Str("type", "1")
                        .Str("execute", open ? "1" : "0")
                        .Str("clientHomeworkFilePath", "/homework/" + encId + "/" + client)
                        .Str("serverHomeworkFilePath", server)
                        .Text());
        return true;
    };
    if (encId == "hw-big") return download("large.bin", "/slatehouse/files/large.bin", false);
    if (encId == "hw-txt") return download("homework.txt", "/slatehouse/files/homework.txt", true);
    if (encId == "hw-exe") return download("homework.exe", "/slatehouse/files/homework.exe", true);
    // "hw-open-<name>": a file of that name to open (a program the tablet must refuse).
    if (encId.compare(0, 8, "hw-open-") == 0 && encId.size() > 8 &&
        encId.find_first_of("/\\") == std::string::npos)
      return download(encId.substr(8), "/slatehouse/files/homework.exe", true);
    if (encId == "hw-strok") {
        *out = Json(JsonText()
                        .Str("type", "3")
                        .Str("clientHomeworkFilePath", "/homework/" + encId + "/answer.stk")
                        .Str("correctionDataPath", "/slatehouse/files/correction.STROK")
                        .Text());
        return true;
    }
    return false;
}

void RegisterExtraHomeworkRoutes(RouteTable& table) {
    table.Add("files/large.bin", Access::Open, LargeFile);
    table.Add("files/correction.STROK", Access::Open, StrokCorrection);
    table.Add("files/homework.txt", Access::Open, OpenText);
    table.Add("files/homework.exe", Access::Open, OpenProgram);
}

// --- homework-async.action ------------------------------------------------------------------

RouteReply HomeworkAction(RouteRequest& req) {
    const std::string at = req.Field("at"), encId = req.Field("encId");
    if (at == "getHomework") {
        RouteReply extra;
        if (ExtraHomework(encId, &extra)) return extra;
        auto starts = [&](const char* p) { return encId.compare(0, std::string(p).size(), p) == 0; };
        if (starts("t2"))
            return Json(JsonText().Str("type", "2").Str("clientHomeworkFilePath", "/homework/" + encId + "/answer.png").Text());
        if (starts("t3"))
            return Json(JsonText()
                            .Str("type", "3")
                            .Str("clientHomeworkFilePath", "/homework/" + encId + "/answer.png")
                            .Str("correctionDataPath", "/slatehouse/files/correction.png")
                            .Text());
        if (starts("del")) return Json(JsonText().Str("type", "DEL").Str("clientHomeworkFilePath", "").Text());
        return Json(JsonText()
                        .Str("type", "1")
                        .Str("execute", encId.find('x') != std::string::npos ? "1" : "0")
                        .Str("clientHomeworkFilePath", "/homework/" + encId + "/worksheet.pdf")
                        .Str("serverHomeworkFilePath", "/slatehouse/files/worksheet.pdf")
                        .Text());
    }
    if (at == "sendStudentStrokeData" || at == "sendStudentImageData") {
        Work(req, encId).homework = req.request.fields;
        return Json(JsonText().Str("result", "OK").Text());
    }
    return UnknownAction(req);
}

// --- login-async.action: the tablet status report --------------------------------------------

RouteReply ClientInfo(RouteRequest& req) {
    return Json(JsonText().Str("result", "OK").Str("clientId", QueryValue(req.request, "clientId")).Text());
}

}  // namespace

void RegisterStudentRoutes(RouteTable& table) {
    table.Add("classworkstudent/top.action", Access::Open, TopPage);
    table.Add("classworkstudent/practice-ready.action", Access::Open, ReadyPage);
    table.Add("classworkstudent/paintboard.action", Access::Open, TaskPage);
    table.Add("classworkstudent/social-reading.action", Access::Open, TaskPage);
    table.Add("classworkstudent/social-reading-confirm.action", Access::Open, ConfirmPage);
    table.Add("classworkstudent/homework.action", Access::Open, TaskPage);
    table.Add("classworkstudent/paintboard-confirm.action", Access::Open, PaintboardConfirm);
    table.Add("classworkstudent/homework-end.action", Access::Open, HomeworkEnd);
    table.Add("classworkstudent/paintboard-async.action", Access::Open, PaintboardAction);
    table.Add("classworkstudent/social-reading-async.action", Access::Open, SocialReadingAction);
    table.Add("classworkstudent/homework-async.action", Access::Open, HomeworkAction);
    table.Add("pallavine-proc-relation.action", Access::Open, ProcRelation);
    table.Add("window.close.html", Access::Open, ClosePage);
    table.Add("logout.jsp", Access::Open, Logout);
    table.Add("files/distribution.png", Access::Open, Picture);
    table.Add("files/paint.stk", Access::Open, StrokeFile);
    table.Add("files/paint.png", Access::Open, PaintPicture);
    table.Add("pictimg.png", Access::Open, StudentBackground);
    table.Add("files/worksheet.pdf", Access::Open, HomeworkFile);
    table.Add("files/correction.png", Access::Open, CorrectionFile);
    RegisterExtraHomeworkRoutes(table);
    // The status report shares its action with the teacher list: the student's GET carries
    // "at=updateClientInfo" in its query; everything else stays the teacher list's.
    RouteHandler teacherList;
    if (const Route* existing = table.Match("login-async.action")) teacherList = existing->handle;
    table.Add("slatehouse/login-async.action", Access::Open, [teacherList](RouteRequest& req) {
        if (QueryValue(req.request, "at") == "updateClientInfo") return ClientInfo(req);
        if (teacherList) return teacherList(req);
        return UnknownAction(req);
    });
}

}  // namespace standin
