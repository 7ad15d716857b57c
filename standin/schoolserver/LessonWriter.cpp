// The lesson folder a started distribution leaves on the share: the next number below the
// lesson root, its Lesson.ini and one member folder per student of the demo class.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standin/schoolserver/ServerState.h"

namespace standin {

namespace {

constexpr int kDemoMembers = 6;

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

void ServerState::WriteNextLesson(const std::string& rootIn, const Account& teacher) {
    if (rootIn.empty()) return;
    std::string root = rootIn;
    if (root.back() != '\\') root += '\\';
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string folder = root + std::to_string(LastLessonNumber(root) + 1) + "\\";
    if (!CreateDirectoryA(folder.c_str(), nullptr)) return;
    // Lesson.ini in UTF-8 with a byte-order mark; the names are "生徒1" and so on.
    std::string ini = "\xEF\xBB\xBF[Class]\r\ngroupid=" + std::to_string(teacher.groupId) +
                      "\r\nteacher=" + std::to_string(teacher.userId) +
                      "\r\ntid=0\r\nmode=left\r\ntype=0\r\nsubject=\r\ncoment=\r\nstroke=0\r\nmax=" +
                      std::to_string(kDemoMembers) + "\r\nname=demo\r\n[Member]\r\n";
    for (int seat = 1; seat <= kDemoMembers; ++seat) {
        const int key = 100 + seat;
        ini += std::to_string(seat) + "=" + std::to_string(key) + "\t\xE7\x94\x9F\xE5\xBE\x92" + std::to_string(seat) +
               "\r\n";
        char member[16];
        std::snprintf(member, sizeof member, "U%06d", key);
        CreateDirectoryA((folder + member).c_str(), nullptr);
    }
    HANDLE file = CreateFileA((folder + "Lesson.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace standin
