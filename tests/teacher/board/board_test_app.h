/*
 * Rewrites a set of fields of the shared theApp before each test, so what one test leaves in them
 * does not reach the next. SetUp and SetLesson write under m_stateLock. A derived fixture with its
 * own SetUp has to run this one first, because root_ is empty until then.
 */
#pragma once
// The application state the board tests start from: a lesson root and a work folder of
// their own, picture context, not logged in, default item settings.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/lesson_folder.h"
#include "support/temp_folder.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.Path() + "share\\pb_img\\";
    lesson_folder::MakeFolders(root_);
    CreateDirectoryA((temp_.Path() + "work").c_str(), nullptr);
    // Held until SetUp returns, so the profile writes at the end run under it too.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_workFolder = (temp_.Path() + "work\\").c_str();
    theApp.m_subjectScreenPath = (root_ + "{<}\\").c_str();
    theApp.m_textMarkPath = "";
    theApp.m_subjectScreenFile = "subject.png";
    theApp.m_userForm = "U%06d\\*";
    theApp.m_itemExtensions = {".png"};
    theApp.m_placeholderOption = 0;
    theApp.m_pendingWindowKind = 0;
    theApp.m_textMode = 0;
    theApp.m_userId = 0;
    theApp.m_groupId = 0;
    theApp.m_sessionId = "";
    theApp.m_activity = 0;
    theApp.m_activityNumber = 0;
    theApp.m_comment = "";
    theApp.m_lessonFolder = "";
    theApp.m_boardDisplayMode = 1;
    theApp.m_areaZoomed = false;
    theApp.m_zoomedArea = RECT{0, 0, 0, 0};
    theApp.m_canvasWidth = 933;
    theApp.m_canvasHeight = 546;
    // A null value deletes the entry, so nothing stored by an earlier test is read back.
    theApp.WriteProfileString("Config", "ViewLesson", nullptr);
    theApp.WriteProfileString("socialboad", "empty_number", nullptr);
  }

  void SetLesson(const std::string& folder) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_lessonFolder = folder.c_str();
  }

  // The log's text written since the test began.
  std::string LogSinceStart() const {
    std::string text = ReadFileText(g_logFile);
    // The size check keeps substr from throwing when the log is now shorter than the mark. Until
    // MarkLog is called the mark is 0 and the whole log comes back.
    return text.size() > logStart_ ? text.substr(logStart_) : std::string();
  }
  void MarkLog() { logStart_ = ReadFileText(g_logFile).size(); }

  TempFolder temp_;
  std::string root_;
  size_t logStart_ = 0;
};
