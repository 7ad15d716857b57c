// The lesson number of a folder path and whether the folder belongs to the activity.
#include <gtest/gtest.h>

#include "teacher/app/appTavLumora.h"
#include "teacher/connect/ActivityFolder.h"

namespace {

TEST(ActivityFolder, LastPathNumberTakesTheLastNonZeroLeadingNumber) {
  struct Case {
    const char* path;
    int number;
  } cases[] = {
      {"\\\\server\\share\\123_abc\\", 123},
      {"C:\\image\\pb_img\\12\\0_x\\", 12},  // parts reading 0 do not count
      {"\\\\77\\share\\lesson\\", -1},        // the first part never counts
      {"", -1},
      {"\\\\\\", -1},
      {"C:\\5\\表5\\", 5},
      {"C:\\a\\99999999999\\", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(LastPathNumber(c.path), c.number) << c.path;
}

TEST(ActivityFolder, FolderBelongsToTheRunningActivityOfItsContext) {
  struct Case {
    const char* session;
    const char* folder;
    int textMode, activity, number;
    bool belongs;
  } cases[] = {
      {"", "C:\\l\\12\\", 0, 9, 12, false},       // not logged in
      {"S", "C:\\l\\lesson\\", 0, 0, 0, true},    // no number: current
      {"S", "C:\\l\\12\\", 0, 9, 12, true},
      {"S", "C:\\l\\12\\", 0, 9, 13, false},
      {"S", "C:\\l\\12\\", 0, 35, 12, false},
      {"S", "C:\\l\\12\\", 1, 35, 12, true},
      {"S", "C:\\l\\12\\", 1, 39, 12, true},
      {"S", "C:\\l\\12\\", 1, 9, 12, false},
  };
  for (const Case& c : cases) {
    theApp.m_sessionId = c.session;
    theApp.m_lessonFolder = c.folder;
    theApp.m_textMode = c.textMode;
    theApp.m_activity = c.activity;
    theApp.m_activityNumber = c.number;
    EXPECT_EQ(IsActivityFolder(), c.belongs) << c.folder << " " << c.activity;
  }
  theApp.m_sessionId = "";
  theApp.m_lessonFolder = "";
  theApp.m_activity = 0;
  theApp.m_textMode = 0;
}

}  // namespace
