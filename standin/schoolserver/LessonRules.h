// The lesson side of the stand-in in plain C++ (no Windows headers, so the fuzzer builds it):
// the class file, the file-name check for names the teacher program sends, the names and
// contents of the files a student's send leaves in a member folder, and the task address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// One member of the class, as the lessons' [Member] lists and the task publication need it.
struct ClassMember {
    int seat = 0;          // [Member] key of Lesson.ini (1..999: sorting.ini keys have 3 digits)
    int userKey = 0;       // the member folder "U%06d" (1..999999)
    std::string name;      // UTF-8 display name
    std::string clientId;  // the tablet's client id (its ready page's "clientId="); tasks go there
};

// Class text (see demo-class.txt): one member a line, tab-separated
//   seat  userKey  name  clientId
// Blank lines and lines starting with "#" are skipped; a UTF-8 byte-order mark is allowed.
// Seats, user keys and client ids are unique; names hold no tab or control character; client
// ids only letters, digits and "-._". False (and `error` says the line) on a bad line or an
// empty class; nothing is taken from a text with a bad line.
bool ParseClass(std::string_view text, std::vector<ClassMember>* members, std::string* error);

// The class a server has before one is loaded: six members, seats 1-6, keys 101-106, names
// "生徒1" to "生徒6", no client ids (so no tasks are published to them).
std::vector<ClassMember> BuiltInClass();

// A name the teacher program may give for a file in a folder the server chooses: not empty,
// no "\", "/", ":", "..", "*" or "?", and no control character. Anything else could name
// another folder or several files.
bool IsPlainFileName(std::string_view name);

// "<MMDD>_<hhmm>_<n>" without extension: the arrival key the board sorts by is n.
std::string WorkBaseName(int month, int day, int hour, int minute, int arrival);

// The ".bkc" text of a send: its bkColor when that is "#" and six hexadecimal digits, else
// white (a work without a ".bkc" beside it is never shown).
std::string BackgroundColourFile(const std::string& bkColor);

// The student's task address below the server root.
std::string PaintboardTaskAddress(const std::string& encIdEncoded, bool stroke, int width, int height);

// A PNG of width x height pixels, 8-bit RGB (pixel gives 0xRRGGBB) or RGBA (0xAARRGGBB),
// its image data in stored deflate blocks (no compression library needed).
std::string StoredPng(int width, int height, bool alpha, const std::function<uint32_t(int, int)>& pixel);

}  // namespace standin
