#pragma once
// Lesson folders as the school server leaves them on the share, built for tests,
// benchmarks and demonstrations: Lesson.ini (UTF-8 with a byte-order mark, or code page
// 932), member folders with works (PNG pictures, ".bkc" background colours, ".stk"
// strokes from the stroke writer, ".rvd" notes from the note builder), text-marking
// marks and texts. Narrow texts in the
// callers are code page 932 (the teacher program's sources are compiled so).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "stroke/StrokeSet.h"
#include "support/note_fixtures.h"
#include "support/picture_fixtures.h"

namespace lesson_folder {

struct Member {
  int seat = 0;
  int userKey = 0;              // below 1: an empty seat
  std::string name;             // display name (none: the record has no tab)
  std::string background;       // the member's own background picture, relative
  bool withName = true;
};

struct LessonSpec {
  std::string groupid = "1";
  std::string teacher = "0";
  std::string tid = "0";
  std::string mode = "left";
  std::string type = "0";
  std::string subject;
  std::string coment;
  std::string stroke = "0";
  std::string max = "40";
  std::string name = "理科";
  std::vector<Member> members;
  bool utf8 = true;  // UTF-8 with a byte-order mark; else code page 932
};

inline std::string ToUtf8(const std::string& cp932) {
  int wide = MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(932, 0, cp932.data(), static_cast<int>(cp932.size()), &w[0], wide);
  int length = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], length, nullptr, nullptr);
  return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void MakeFolders(const std::string& path) {
  // Every folder of the path (file part excluded when the path does not end in "\").
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
}

inline std::string LessonIniText(const LessonSpec& spec) {
  std::string s = "[Class]\r\n";
  s += "groupid=" + spec.groupid + "\r\nteacher=" + spec.teacher + "\r\ntid=" + spec.tid + "\r\n";
  s += "mode=" + spec.mode + "\r\ntype=" + spec.type + "\r\nsubject=" + spec.subject + "\r\n";
  s += "coment=" + spec.coment + "\r\nstroke=" + spec.stroke + "\r\nmax=" + spec.max + "\r\n";
  s += "name=" + spec.name + "\r\n[Member]\r\n";
  for (const Member& m : spec.members) {
    s += std::to_string(m.seat) + "=" + std::to_string(m.userKey);
    if (m.withName) s += "\t" + m.name;
    if (!m.background.empty()) s += "\t" + m.background;
    s += "\r\n";
  }
  return s;
}

// Writes folder\Lesson.ini (folder ends with a backslash).
inline void WriteLessonIni(const std::string& folder, const LessonSpec& spec) {
  MakeFolders(folder);
  std::string text = LessonIniText(spec);
  WriteBytes(folder + "Lesson.ini", spec.utf8 ? "\xEF\xBB\xBF" + ToUtf8(text) : text);
}

// A 100-nanosecond count of seconds after a fixed day, for ordering works by time.
inline FILETIME TimeAt(int seconds) {
  ULARGE_INTEGER t;
  t.QuadPart = 133000000000000000ULL + static_cast<uint64_t>(seconds) * 10000000ULL;
  FILETIME f;
  f.dwLowDateTime = t.LowPart;
  f.dwHighDateTime = t.HighPart;
  return f;
}

inline void SetWriteTime(const std::string& path, int seconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME t = TimeAt(seconds);
  SetFileTime(file, nullptr, nullptr, &t);
  CloseHandle(file);
}

inline void SetCreationTime(const std::string& path, int seconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME t = TimeAt(seconds);
  SetFileTime(file, &t, nullptr, nullptr);
  CloseHandle(file);
}

// An RGBA PNG: colour everywhere, transparent inside the given rectangle (none when
// its width is 0), so the background colour under it shows.
inline std::string MakeWorkPng(int width, int height, uint32_t rgb, int holeX = 0, int holeY = 0, int holeW = 0,
                               int holeH = 0) {
  picture_fixtures::PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = 6;
  spec.samples = [=](int x, int y) -> std::vector<uint32_t> {
    bool hole = x >= holeX && x < holeX + holeW && y >= holeY && y < holeY + holeH;
    return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, hole ? 0u : 255u};
  };
  return picture_fixtures::MakePng(spec);
}

// An opaque RGB PNG of one colour.
inline std::string MakeSolidPng(int width, int height, uint32_t rgb) {
  picture_fixtures::PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = 2;
  spec.samples = [=](int, int) -> std::vector<uint32_t> {
    return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  };
  return picture_fixtures::MakePng(spec);
}

// Stroke file bytes from the stroke writer: n horizontal pen strokes of the colour
// (0xAABBGGRR), then the eraser strokes given as vertical lines at x.
inline std::string MakeStrokeFile(int penStrokes, uint32_t colour, const std::vector<float>& eraserX = {},
                                  int pointsPerStroke = 8) {
  libstroke::StrokeSet set;
  for (int i = 0; i < penStrokes; ++i) {
    libstroke::Stroke* s = set.AddStroke(colour, 6.0f, libstroke::kStrokePen);
    s->startTime = static_cast<uint64_t>(i) * 100;
    s->endTime = s->startTime + 80;
    float y = 20.0f + static_cast<float>((i * 7) % 500);
    for (int k = 0; k < pointsPerStroke; ++k)
      s->AddPoint(k == 0 ? libstroke::kPointDown : k == pointsPerStroke - 1 ? libstroke::kPointUp : libstroke::kPointMove,
                  40.0f + 100.0f * k, y);
  }
  for (float x : eraserX) {
    libstroke::Stroke* s = set.AddStroke(0xFF000000, 14.0f, libstroke::kStrokeEraser);
    s->AddPoint(libstroke::kPointDown, x, 0.0f);
    s->AddPoint(libstroke::kPointUp, x, 540.0f);
  }
  std::vector<uint8_t> bytes;
  set.Serialize(bytes);
  return std::string(bytes.begin(), bytes.end());
}

// One work of a member: folder\member\file with, when given, its ".bkc" colour line and
// its ".stk" strokes; its files' last-write time set to `seconds`. Returns its path.
struct Work {
  std::string member = "U000001";
  std::string file = "w_1.png";
  std::string bytes;
  std::string bkc = "#FFFFFF";  // the line written; "-" writes no ".bkc" file
  std::string stk;              // stroke file bytes; empty writes none
  int seconds = 100;
};

inline std::string Stem(const std::string& file) {
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

inline std::string AddWork(const std::string& lessonFolder, const Work& work) {
  std::string folder = lessonFolder + work.member + "\\";
  MakeFolders(folder);
  std::string path = folder + work.file;
  WriteBytes(path, work.bytes);
  if (work.bkc != "-") WriteBytes(folder + Stem(work.file) + ".bkc", work.bkc + "\r\n");
  if (!work.stk.empty()) WriteBytes(folder + Stem(work.file) + ".stk", work.stk);
  SetWriteTime(path, work.seconds);
  return path;
}

// A one-page note file (".rvd") whose page is filled with the colour 0xRRGGBB.
inline std::string MakeNoteFile(uint32_t rgb) {
  return note_fixtures::NoteBuilder().Header(1).Page(1).BackgroundRgb(rgb, 0, 0).End().Bytes();
}

// A text-marking marks file ([Data] max and the entries "start\tlength\tcolour\t0").
struct Mark {
  int start, length;
  std::string colour;
};
inline std::string MarksText(const std::vector<Mark>& marks, int max = -1) {
  std::string s = "[Data]\r\nmax=" + std::to_string(max < 0 ? static_cast<int>(marks.size()) : max) + "\r\n";
  for (size_t i = 0; i < marks.size(); ++i)
    s += std::to_string(i + 1) + "=" + std::to_string(marks[i].start) + "\t" + std::to_string(marks[i].length) +
         "\t" + marks[i].colour + "\t0\r\n";
  return s;
}

// A lesson of `members` members (user keys 1001..., seats 1...) in root\name\, each with
// one work of width x height over a ".bkc" colour and a stroke file of `strokes`
// strokes, and a lesson picture "subject.png". Returns the lesson folder.
inline std::string MakeDemoLesson(const std::string& root, const std::string& name, int members, int width,
                                  int height, int strokes) {
  std::string folder = root + name + "\\";
  LessonSpec spec;
  for (int i = 1; i <= members; ++i) spec.members.push_back({i, 1000 + i, "生徒" + std::to_string(i), ""});
  WriteLessonIni(folder, spec);
  WriteBytes(folder + "subject.png", MakeSolidPng(width, height, picture_fixtures::Rgb(230, 240, 255)));
  std::string png = MakeWorkPng(width, height, picture_fixtures::Rgb(20, 60, 160), width / 4, height / 4, width / 2,
                                height / 2);
  std::string stk = MakeStrokeFile(strokes, 0xFF2040C0);
  for (int i = 1; i <= members; ++i) {
    char member[16];
    snprintf(member, sizeof member, "U%06d", 1000 + i);
    Work work;
    work.member = member;
    work.file = "0412_1030_" + std::to_string(i) + ".png";
    work.bytes = png;
    work.bkc = "#FFF0C0";
    work.stk = stk;
    work.seconds = 100 + i;
    AddWork(folder, work);
  }
  return folder;
}

}  // namespace lesson_folder
