#pragma once
// What the board benchmarks set up before they measure: theApp's own folder, and theApp
// pointed at a demo lesson that the benchmark makes in a temporary folder.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "picture/image.h"
#include "support/lesson_folder.h"
#include "support/temp_folder.h"
#include "teacher/app/appTavLumora.h"

// theApp's folder below the temporary folder ("<name>_<process id>"), with a settings
// file that logs errors only, so that log writes stay out of the figures.
inline CString PrepareBenchProgramFolder(const char* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  CString folder;
  folder.Format("%s%s_%lu", temp, name, GetCurrentProcessId());
  CreateDirectoryA(folder, nullptr);
  WritePrivateProfileStringA("system", "log", "ERROR", folder + "\\DODAZOZUV.INI");
  return folder;
}

// Makes the demo lesson `name` (members works of width x height, strokes strokes each)
// below temp's "pb_img" with a work folder beside it, points theApp at both in the given
// board display mode, and returns the lesson's folder.
inline std::string MakeBenchLesson(const TempFolder& temp, const char* name, int members, int width, int height,
                                   int strokes, int displayMode) {
  std::string root = temp.Path() + "pb_img\\";
  lesson_folder::MakeFolders(root);
  std::string lesson = lesson_folder::MakeDemoLesson(root, name, members, width, height, strokes);
  CreateDirectoryA((temp.Path() + "work").c_str(), nullptr);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_workFolder = (temp.Path() + "work\\").c_str();
  theApp.m_subjectScreenPath = (root + "{<}\\").c_str();
  theApp.m_subjectScreenFile = "subject.png";
  theApp.m_userForm = "U%06d\\*";
  theApp.m_itemExtensions = {".png"};
  theApp.m_lessonFolder = lesson.c_str();
  theApp.m_boardDisplayMode = displayMode;
  return lesson;
}

// The comparison the board's figures are read against: the works' pictures decoded one
// after the other as the board's worker decodes them. Seconds, or -1 when one fails.
inline double DecodeAll(const std::vector<std::string>& works) {
  auto start = std::chrono::steady_clock::now();
  for (const std::string& work : works) {
    Image image;
    if (!image.LoadFile(work.c_str(), false, 4)) return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
