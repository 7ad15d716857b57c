// The quiz history: "Analyzer.ini" of the lesson folder as the board appends to it and the
// set-up and the monitor read it, and the "id,date,index" text of the entry a monitor shows.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/AnalyzerHistoryText.h"
#include "teacher/tools/LocalClock.h"
#include "tests/support/temp_folder.h"

namespace {

// Stands in for the clock through g_localClock, so a stored date can be compared as a literal:
// these fields come out as "2026/03/09 09:30:05". Clearing the structure first gives the fields
// not set here a defined zero.
void FixedClock(SYSTEMTIME& now) {
  now = {};
  now.wYear = 2026;
  now.wMonth = 3;
  now.wDay = 9;
  now.wHour = 9;
  now.wMinute = 30;
  now.wSecond = 5;
}

// Takes m_stateLock itself and has released it again on return, so callers need not hold it.
void SetLessonFolder(const std::string& folder) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_lessonFolder = folder.c_str();
}

// A folder whose path is exactly length characters long with its final backslash.
std::string FolderOfLength(const TempFolder& base, size_t length) {
  std::string path = base.Path();
  while (path.size() < length) {
    // The size is below length here, so the subtraction cannot wrap; the 1 reserves room for the
    // backslash. From a 50-character base to 243, the first turn adds 100 letters and a backslash
    // (151), the second 91 and a backslash (243).
    size_t part = std::min<size_t>(100, length - path.size() - 1);
    if (part == 0) part = 1;
    path += std::string(part, 'a') + "\\";
    // CreateDirectoryA makes only the last component, so each level is created as soon as it is
    // appended, named without its trailing backslash.
    CreateDirectoryA(path.substr(0, path.size() - 1).c_str(), nullptr);
  }
  return path;
}

// The clock and theApp are process-wide, so SetUp gives each test known values and TearDown
// detaches both from the test's folder. The group, teacher and choice numbers set here reappear in
// the entry text that the first-entry test checks.
class AnalyzerHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_localClock = &FixedClock;
    SetLessonFolder(lesson.Path());
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_groupId = 3;
    theApp.m_userId = 255;
    theApp.m_choiceId = 6;
    // The open-entry test relies on this: its first read must find nothing.
    theApp.m_analyzerHistory.Empty();
  }
  void TearDown() override {
    g_localClock = nullptr;
    SetLessonFolder("");
  }
  TempFolder lesson;
};

// "Analyzer.ini" lies in the lesson folder however its name ends; without a lesson folder
// there is no history (and nothing is written into the Windows folder).
TEST_F(AnalyzerHistoryTest, HistoryFileLiesInTheLessonFolderOrNowhere) {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Windows profile functions resolve a bare file name to the Windows folder, so an entry written
  // without a lesson folder would turn up here. Deleting it beforehand ties the later absence
  // checks to this run.
  const std::string stray = std::string(windows) + "\\Analyzer.ini";
  DeleteFileA(stray.c_str());
  const std::string withSlash = lesson.Path();
  struct Case {
    const char* name;
    std::string folder;
    bool kept;
  } cases[] = {{"trailing backslash", withSlash, true},
               {"no trailing backslash", withSlash.substr(0, withSlash.size() - 1), true},
               {"no lesson folder", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one real folder, so the previous case's file has to go; otherwise the second
    // append would count 2 instead of 1.
    DeleteFileA((withSlash + "Analyzer.ini").c_str());
    SetLessonFolder(c.folder);
    AppendAnalyzerHistory(123, 5);
    EXPECT_EQ(c.kept ? 1 : 0, GetAnalyzerHistoryCount());
    EXPECT_EQ(c.kept, GetFileAttributesA((withSlash + "Analyzer.ini").c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(stray.c_str()));
  }
  // Still reached when a check above fails, because EXPECT, unlike ASSERT, lets the test go on.
  DeleteFileA(stray.c_str());
}

TEST_F(AnalyzerHistoryTest, FirstEntryOfALessonWithoutAFile) {
  EXPECT_EQ(0, GetAnalyzerHistoryCount());
  // The result is the flush's, which Windows answers with non-zero and Wine with 0: not
  // checked here.
  AppendAnalyzerHistory(123, 5);
  EXPECT_EQ(1, GetAnalyzerHistoryCount());
  // Written in this order, the entry before the count.
  const std::string text = lesson.Read("Analyzer.ini");
  const char* lines[] = {"[l_0001]", "date=2026/03/09 09:30:05", "id=123", "group=3", "teacher=255",
                         "choiceid=6", "number=5", "[lesson]", "max=1"};
  // Each search starts behind the previous hit, so the loop checks the order as well as the
  // presence of the lines. A miss has to stop the test: npos plus a length would wrap round to a
  // small offset.
  size_t at = 0;
  for (const char* line : lines) {
    size_t found = text.find(line, at);
    ASSERT_NE(std::string::npos, found) << line << " after byte " << at << " in\n" << text;
    at = found + strlen(line);
  }
  int id = 0;
  CString date;
  ASSERT_TRUE(ReadAnalyzerHistory(1, id, date));
  EXPECT_EQ(123, id);
  EXPECT_STREQ("2026/03/09 09:30:05", date);
}

TEST_F(AnalyzerHistoryTest, EntriesFollowMaxAndOnlyItsRangeIsRead) {
  // The next entry gets the section after the stored max, whichever sections exist: max=2 gives 3
  // although only l_0002 is there, and a file without max counts as 0 and gives 1.
  struct Case {
    const char* file;
    int appendedAs;  // the section the next entry gets
  } cases[] = {
      {"[lesson]\r\nmax=9999\r\n", 10000},  // four digits only pad
      {"[lesson]\r\nmax=2\r\n[l_0002]\r\nid=77\r\n", 3},
      {"[other]\r\nx=1\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    lesson.Write("Analyzer.ini", c.file);
    AppendAnalyzerHistory(500, 4);
    EXPECT_EQ(c.appendedAs, GetAnalyzerHistoryCount());
    int id = 0;
    CString date;
    ASSERT_TRUE(ReadAnalyzerHistory(c.appendedAs, id, date));
    EXPECT_EQ(500, id);
    EXPECT_NE(std::string::npos, lesson.Read("Analyzer.ini").find("[" + AnalyzerHistorySection(c.appendedAs) + "]"));
    // Valid entry numbers run from 1 to max, so zero, a negative number and the one just past the
    // new entry are refused.
    for (int outside : {0, -1, c.appendedAs + 1}) EXPECT_FALSE(ReadAnalyzerHistory(outside, id, date)) << outside;
  }
  EXPECT_EQ("l_10000", AnalyzerHistorySection(10000));
  EXPECT_EQ("l_0001", AnalyzerHistorySection(1));
}

TEST_F(AnalyzerHistoryTest, MissingValuesAndALongDate) {
  const std::string longDate(200, 'x');
  lesson.Write("Analyzer.ini", "[lesson]\r\nmax=2\r\n[l_0002]\r\ndate=" + longDate + "\r\n");
  // Both variables start with values that no result here should have, so a read that left them
  // untouched would be noticed. Entry 1 has no section at all, yet it lies within max=2: the read
  // succeeds with id 0 and an empty date.
  int id = -1;
  CString date = "old";
  ASSERT_TRUE(ReadAnalyzerHistory(1, id, date));
  EXPECT_EQ(0, id);
  EXPECT_TRUE(date.IsEmpty());
  ASSERT_TRUE(ReadAnalyzerHistory(2, id, date));
  // The 200-character date is shortened to 127 and the read still succeeds.
  EXPECT_EQ(127, date.GetLength());
}

TEST_F(AnalyzerHistoryTest, ChangedLessonFolderStartsItsOwnHistory) {
  AppendAnalyzerHistory(1, 2);
  AppendAnalyzerHistory(2, 2);
  TempFolder other;
  SetLessonFolder(other.Path());
  EXPECT_EQ(0, GetAnalyzerHistoryCount());
  AppendAnalyzerHistory(3, 2);
  EXPECT_EQ(1, GetAnalyzerHistoryCount());
  SetLessonFolder(lesson.Path());
  // The count follows the folder in force at the time of the call: going back finds the two
  // earlier entries, unaffected by the one added elsewhere.
  EXPECT_EQ(2, GetAnalyzerHistoryCount());
}

TEST_F(AnalyzerHistoryTest, PathsLongerThanTheNameBufferAreNeitherReadNorWritten) {
  // "Analyzer.ini" is 12 characters: a 243-character folder makes 255, which fits the
  // 256-byte name with its end; 244 makes 256, which does not.
  struct Case {
    size_t folderLength;
    bool used;
  } cases[] = {{243, true}, {244, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderLength);
    const std::string folder = FolderOfLength(lesson, c.folderLength);
    // The two cases differ by a single character, so the length is confirmed before anything
    // depends on it.
    ASSERT_EQ(c.folderLength, folder.size());
    // The test writes the file itself, so a count of 0 means the path was refused, not that the
    // file was absent. Even the 256-character path stays below MAX_PATH (260) and can be opened
    // here.
    std::ofstream(folder + "Analyzer.ini", std::ios::binary) << "[lesson]\r\nmax=4\r\n";
    SetLessonFolder(folder);
    EXPECT_EQ(c.used ? 4 : 0, GetAnalyzerHistoryCount());
    AppendAnalyzerHistory(9, 2);
    std::ifstream in(folder + "Analyzer.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An accepted append raises max from 4 to 5; a refused one leaves the file without that text.
    EXPECT_EQ(c.used, text.find("max=5") != std::string::npos) << text;
  }
}

TEST(AnalyzerHistoryText, IdBeforeTheFirstCommaIndexAfterTheLastDateBetween) {
  // With a single comma, as in "1,2", the first and last comma coincide and the date is empty.
  // Missing or non-numeric numbers become 0, numbers too large stop at 2147483647, and only a text
  // without a comma is rejected.
  struct Case {
    const char* text;
    bool parsed;
    long id;
    const char* date;
    int index;
  } cases[] = {
      {"123,2026/03/09 09:30:05,3", true, 123, "2026/03/09 09:30:05", 3},
      {"123,理科, 第2回,7", true, 123, "理科, 第2回", 7},  // a caption with commas
      {"1,2", true, 1, "", 2},
      {"5,,0", true, 5, "", 0},
      {",x,", true, 0, "x", 0},
      {"abc,d,e", true, 0, "d", 0},
      {"99999999999,d,99999999999", true, 2147483647, "d", 2147483647},
      {"-4,d,-2", true, -4, "d", -2},
      {"", false, 0, "", 0},
      {"123", false, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AnalyzerHistoryEntry entry;
    ASSERT_EQ(c.parsed, ParseAnalyzerHistory(c.text, strlen(c.text), entry));
    if (!c.parsed) continue;
    EXPECT_EQ(c.id, entry.id);
    EXPECT_EQ(c.date, entry.date);
    EXPECT_EQ(c.index, entry.index);
    // Written back, the same text comes out.
    AnalyzerHistoryEntry again;
    // The fields are compared rather than the texts, because input such as "abc,d,e" has already
    // become 0, "d" and 0 when parsed.
    const std::string text = FormatAnalyzerHistory(entry);
    ASSERT_TRUE(ParseAnalyzerHistory(text.data(), text.size(), again));
    EXPECT_EQ(entry.id, again.id);
    EXPECT_EQ(entry.date, again.date);
    EXPECT_EQ(entry.index, again.index);
  }
}

TEST(AnalyzerHistoryText, DatesStopAt127BytesNeverInsideACharacter) {
  // The Japanese character takes two bytes. After 126 letters it would end at byte 128, so it is
  // dropped whole and 126 remain; after 125 it ends exactly at 127 and stays.
  struct Case {
    std::string date;
    size_t kept;
  } cases[] = {
      {std::string(127, 'x'), 127},
      {std::string(200, 'x'), 127},
      {std::string(126, 'x') + "理", 126},          // its lead byte would be byte 127
      {std::string(125, 'x') + "理", 127},
      {std::string(125, 'x') + "\x97", 125},        // a lead byte without its trail
  };
  for (const Case& c : cases) {
    AnalyzerHistoryEntry entry;
    entry.id = 7;
    entry.date = c.date;
    entry.index = 2;
    const std::string text = FormatAnalyzerHistory(entry);
    AnalyzerHistoryEntry back;
    // The limit is checked over writing and reading together, so the test does not fix which of
    // the two shortens the date.
    ASSERT_TRUE(ParseAnalyzerHistory(text.data(), text.size(), back));
    EXPECT_EQ(c.kept, back.date.size()) << c.date.size();
    EXPECT_EQ(c.date.substr(0, c.kept), back.date);
    // The index must survive the shortening, which means the cut may not swallow the last comma or
    // what follows it.
    EXPECT_EQ(2, back.index);
  }
}

TEST_F(AnalyzerHistoryTest, OpenEntryTextIsWrittenAndReadByOneRoutine) {
  AnalyzerHistoryEntry entry;
  EXPECT_FALSE(GetOpenAnalyzerHistory(entry));
  entry.id = 812;
  entry.date = "2026/03/09 09:30:05";
  entry.index = 3;
  SetOpenAnalyzerHistory(entry);
  {
    // Held only while the raw text is compared, and released before the next history call.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_STREQ("812,2026/03/09 09:30:05,3", theApp.m_analyzerHistory);
  }
  AnalyzerHistoryEntry back;
  ASSERT_TRUE(GetOpenAnalyzerHistory(back));
  EXPECT_EQ(812, back.id);
  EXPECT_EQ(entry.date, back.date);
  EXPECT_EQ(3, back.index);
  ClearOpenAnalyzerHistory();
  EXPECT_FALSE(GetOpenAnalyzerHistory(back));
}

}  // namespace
