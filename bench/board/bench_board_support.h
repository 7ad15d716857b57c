#pragma once
// What the board benchmarks set up before they measure: theApp's own folder, and theApp
// pointed at a demo lesson that the benchmark makes in a temporary folder.
#include <windows.h>

#include <string>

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
