// The lesson folder a started distribution leaves on the share: the next number below the
// lesson root, which is the distribution's id too, its Lesson.ini and one member folder per student of the class; and the
// whole-or-nothing file writes the lesson side uses.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/schoolserver/ServerState.h"

namespace standin {

namespace {

// The largest number among root's subfolders named by digits only; 0 when none.
int LastLessonNumber(const std::string& root) {
    int last = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((root + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const char* name = found.cFileName;
        size_t length = std::strlen(name);
        if (length == 0 || length > 9 || std::strspn(name, "0123456789") != length) continue;
        int number = std::atoi(name);
        if (number > last) last = number;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return last;
}

}  // namespace

bool ServerState::PutFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".part";
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size();) {
        const DWORD piece = static_cast<DWORD>(bytes.size() - at > (1u << 20) ? (1u << 20) : bytes.size() - at);
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + at, piece, &written, nullptr) && written == piece;
        at += written;
    }
    CloseHandle(file);
    if (!ok) {
        DeleteFileA(temp.c_str());
        return false;
    }
    if (writeStep && !writeStep(temp)) return false;
    // No replace flag: an existing file (an earlier work) is never overwritten.
    if (!MoveFileExA(temp.c_str(), path.c_str(), 0)) {
        DeleteFileA(temp.c_str());
        return false;
    }
    return !writeStep || writeStep(path);
}

std::string ServerState::NewLessonId(const std::string& rootIn) {
    if (rootIn.empty()) return NewClassworkId();
    std::string root = rootIn;
    if (root.back() != '\\') root += '\\';
    long long id = LastLessonNumber(root) + 1;
    while (m_issuedIds.count(id)) ++id;
    m_issuedIds.insert(id);
    return std::to_string(id);
}

std::string ServerState::WriteLesson(const std::string& rootIn, const std::string& id, const Account& teacher,
                                     const std::string& subjectPng, bool stroke) {
    if (rootIn.empty()) return std::string();
    std::string root = rootIn;
    if (root.back() != '\\') root += '\\';
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string folder = root + id + "\\";
    if (!CreateDirectoryA(folder.c_str(), nullptr)) return std::string();
    // Lesson.ini in UTF-8 with a byte-order mark.
    std::string ini = "\xEF\xBB\xBF[Class]\r\ngroupid=" + std::to_string(teacher.groupId) +
                      "\r\nteacher=" + std::to_string(teacher.userId) +
                      "\r\ntid=0\r\nmode=left\r\ntype=0\r\nsubject=\r\ncoment=\r\nstroke=" + std::string(stroke ? "1" : "0") + "\r\nmax=" +
                      std::to_string(classMembers.size()) + "\r\nname=demo\r\n[Member]\r\n";
    for (const ClassMember& m : classMembers) {
        ini += std::to_string(m.seat) + "=" + std::to_string(m.userKey) + "\t" + m.name + "\r\n";
        char member[16];
        std::snprintf(member, sizeof member, "U%06d", m.userKey);
        CreateDirectoryA((folder + member).c_str(), nullptr);
    }
    // The board takes a folder for a lesson once its Lesson.ini is there, so that comes last.
    if (!subjectPng.empty() && !PutFile(folder + "subject.png", subjectPng)) return std::string();
    if (!PutFile(folder + "Lesson.ini", ini)) return std::string();
    return folder;
}

}  // namespace standin
