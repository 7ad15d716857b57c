// Finding the lesson folder, reading its Lesson.ini into the roster, the colour marks
// and manual order files, a member's own background, and the thumbnail cache.
#include <gtest/gtest.h>

#include "board_test_app.h"
#include "classlib/file.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ctrlPresentThumbnail.h"

using namespace lesson_folder;

namespace {

// Checks how a pattern with the "{<}" marker is turned into a lesson folder, and how the files in
// that folder become roster, colour marks, backgrounds and cache. Lesson writes small folders with
// chosen creation times, and Resolve runs the search on them. The Roster tests skip the search:
// they set the folder with SetLesson and mostly let ctrlPresentThumbnail load it. User, class,
// mode and filter settings sit in the shared theApp, so a test must set them before the call that
// reads them.
class LessonFolder : public BoardTest {
 protected:
  // A lesson below the root with a Lesson.ini, created at `created` seconds.
  std::string Lesson(const std::string& name, int created, LessonSpec spec = LessonSpec()) {
    std::string folder = root_ + name + "\\";
    WriteLessonIni(folder, spec);
    // The closing backslash is cut off to name the folder itself. The time is set explicitly, so
    // the order in which a test makes its lessons does not matter.
    SetCreationTime(folder.substr(0, folder.size() - 1), created);
    return folder;
  }
  CString Resolve(const std::string& pattern, const std::string& file = "") {
    CString out;
    ResolveNewestPath(out, pattern.c_str(), file.c_str());
    return out;
  }
};

TEST_F(LessonFolder, MarkerTakesTheNewestLessonButNeverBgOrAFolderWithoutLessonIni) {
  Lesson("10_a", 100);
  std::string newest = Lesson("11_b", 200);
  // At 900 this folder is newer than "11_b" at 200 and is still passed over.
  Lesson("bg", 900);
  lesson_folder::MakeFolders(root_ + "12_c\\");  // no Lesson.ini
  SetCreationTime(root_ + "12_c", 950);
  EXPECT_STREQ(Resolve(root_ + "{<}\\"), newest.c_str());
  // The newest file of a remaining "*".
  WriteBytes(newest + "p_1.png", "x");
  WriteBytes(newest + "p_2.png", "x");
  // Files are ranked by write time: p_1 at 50 wins over p_2 at 40, although p_2 was made later and
  // sorts later by name.
  SetWriteTime(newest + "p_1.png", 50);
  SetWriteTime(newest + "p_2.png", 40);
  EXPECT_STREQ(Resolve(root_ + "{<}\\", "p_*.png"), (newest + "p_1.png").c_str());
  // Nothing found: the marker's part is empty.
  EXPECT_STREQ(Resolve(temp_.Path() + "none\\{<}\\"), "\\");
}

TEST_F(LessonFolder, ViewLessonFiltersByClassOrTeacher) {
  LessonSpec mine, other, anyTeacher;
  mine.groupid = "7";
  mine.teacher = "5";
  other.groupid = "8";
  other.teacher = "6";
  anyTeacher.groupid = "8";
  anyTeacher.teacher = "0";
  std::string a = Lesson("1_mine", 100, mine);
  // Newer than the matching lesson, so "all" takes this one while the filters have to go back to
  // the older one.
  std::string b = Lesson("2_other", 200, other);
  theApp.m_userId = 5;
  theApp.m_groupId = 7;
  struct Case {
    const char* filter;
    std::string expected;
  } cases[] = {{"all", b}, {"class", a}, {"CLASS", a}, {"teacher", a}};
  for (const Case& c : cases) {
    theApp.WriteProfileString("Config", "ViewLesson", c.filter);
    EXPECT_STREQ(Resolve(root_ + "{<}\\"), c.expected.c_str()) << c.filter;
  }
  std::string c = Lesson("3_any", 300, anyTeacher);  // teacher 0 passes for every teacher
  theApp.WriteProfileString("Config", "ViewLesson", "teacher");
  EXPECT_STREQ(Resolve(root_ + "{<}\\"), c.c_str());
  // The newest lesson belongs to class 8 while the user's class is 7, so the "class" filter would
  // have refused it had it applied.
  theApp.m_userId = 0;  // not logged in: no filter
  theApp.WriteProfileString("Config", "ViewLesson", "class");
  EXPECT_STREQ(Resolve(root_ + "{<}\\"), c.c_str());
}

TEST_F(LessonFolder, ByIdTakesTheLargestNumberedNameAndFiltersOnTid) {
  LessonSpec byTid;
  byTid.tid = "6";
  Lesson("9", 900);
  Lesson("12", 100, byTid);
  Lesson("abc", 999);
  // With this option the number in the name decides instead of the creation time: 12 at 100 wins
  // over 9 at 900. The names compare as numbers, since as text "9" would come last, and "abc" is
  // no candidate.
  theApp.m_placeholderOption = 1;
  EXPECT_STREQ(Resolve(root_ + "{<}\\"), (root_ + "12\\").c_str());
  theApp.m_userId = 5;
  // Lesson 12 carries tid 6 and the user is 5, so the filter drops it and 9 remains.
  theApp.WriteProfileString("Config", "ViewLesson", "teacher");
  EXPECT_STREQ(Resolve(root_ + "{<}\\"), (root_ + "9\\").c_str());
}

TEST_F(LessonFolder, TextContextFallsBackToPicturesAndBack) {
  std::string lesson = Lesson("4_pic", 100);
  // Nothing exists below this path, so the search in text mode fails and the picture path is tried
  // next.
  theApp.m_textMarkPath = (temp_.Path() + "text\\{<}\\").c_str();
  theApp.m_textMode = 1;
  WriteBytes(lesson + "subject.png", "x");
  CString subject;
  EXPECT_STREQ(ResolveLessonFolder(&subject), lesson.c_str());
  EXPECT_EQ(theApp.m_textMode, 0);
  EXPECT_STREQ(subject, (lesson + "subject.png").c_str());
  EXPECT_STREQ(CurrentLessonFolder(), lesson.c_str());

  theApp.m_subjectScreenPath = (temp_.Path() + "nothing\\{<}\\").c_str();
  theApp.m_textMode = 1;
  // A failed search can still leave the lone backslash that follows the marker, so "not found"
  // means shorter than two characters.
  EXPECT_LT(ResolveLessonFolder(nullptr).GetLength(), 2);
  EXPECT_EQ(theApp.m_textMode, 1);  // neither found anything: the context stays
}

TEST_F(LessonFolder, WhileFollowingThePeerTheReceivedFolderIsKept) {
  Lesson("5_x", 100);
  // "5_x" could be found by a search; getting this folder instead shows that none was made.
  SetLesson("C:\\peer\\7\\");
  theApp.m_pendingWindowKind = 1;
  CString out = "kept";
  ResolveNewestPath(out, (root_ + "{<}\\").c_str(), "");
  EXPECT_STREQ(out, "kept");
  ResolveNewestPath(out, (root_ + "{<}\\").c_str(), "subject.png");
  // The name is joined to the received folder without looking for the file, which the test never
  // makes.
  EXPECT_STREQ(out, "C:\\peer\\7\\subject.png");
}

TEST_F(LessonFolder, TooLongAPathIsNotFoundAndLogged) {
  MarkLog();
  // The run of 260 letters alone already fills MAX_PATH.
  std::string pattern = root_ + std::string(260, 'x') + "\\{<}\\";
  CString out = "old";
  ResolveNewestPath(out, pattern.c_str(), "");
  // The old text is cleared here, unlike while following the peer, where it stays.
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_NE(LogSinceStart().find("path too long"), std::string::npos);
}

// Adds nothing to the fixture; it gives the loading tests a suite name of their own.
class Roster : public LessonFolder {};

TEST_F(Roster, LessonIniInUtf8OrCp932GivesJapaneseNamesCaptionsAndInfo) {
  for (bool utf8 : {true, false}) {
    LessonSpec spec;
    spec.utf8 = utf8;
    spec.name = "理科の実験";
    spec.stroke = "1";
    // The second member is written without a tab, and the third has key 0, which marks an empty
    // seat.
    spec.members = {{1, 101, "山田 太郎", ""}, {2, 102, "", "", false}, {3, 0, "欠席", ""}};
    // The part of the folder name before the underscore returns in the info line as (12) or (13).
    std::string folder = Lesson(utf8 ? "12_u" : "13_s", utf8 ? 100 : 200, spec);
    SetWriteTime(folder + "Lesson.ini", 3600);
    SetLesson(folder);
    ctrlPresentThumbnail grid;
    // Packed leaves out the empty third seat, so the order ends at 102.
    theApp.WriteProfileString("socialboad", "empty_number", "packed");
    ASSERT_EQ(grid.LoadLesson(), 0) << utf8;
    EXPECT_STREQ(grid.m_lessonTitle, "理科の実験");
    EXPECT_STREQ(grid.m_lessonInfo, utf8 ? "(12)：[ストローク]･･･" : "(13)：[ストローク]･･･");
    CTime written(TimeAt(3600));
    CString time;
    time.Format("%d/%d %d:%d", written.GetMonth(), written.GetDay(), written.GetHour(), written.GetMinute());
    EXPECT_STREQ(grid.m_lessonTime, time);
    // Stops here on a wrong roster, since the lookups by key below rely on both members being
    // present.
    ASSERT_EQ(grid.m_rosterOrder, (std::vector<int>{101, 102}));
    EXPECT_STREQ(grid.m_roster[101].name, "山田 太郎");
    EXPECT_STREQ(grid.m_roster[101].caption, "理科の実験 1番");
    // Without a name in the record, one is made from the member's key.
    EXPECT_STREQ(grid.m_roster[102].name, "ユーザ102");  // a record without a tab
    EXPECT_EQ(grid.m_seatKeys[2], 102);
    EXPECT_EQ(theApp.m_boardDisplayMode, 1);
  }
}

TEST_F(Roster, RemainsFillsEmptySeatsAndPackedReadsMaxPlusOne) {
  LessonSpec spec;
  spec.max = "2";
  spec.members = {{1, 201, "A", ""}, {2, 202, "B", ""}, {5, 205, "E", ""}, {6, 0, "", ""}, {7, 207, "G", ""}};
  SetLesson(Lesson("20", 100, spec));
  ctrlPresentThumbnail grid;
  ASSERT_EQ(grid.LoadLesson(), 0);  // "remains": the first max + 1 keys give the highest seat
  // With max 2 the first three keys are seats 1, 2 and 5, so the board runs to seat 5. The missing
  // seats 3 and 4 get their own seat number as key, and 207 is not reached.
  EXPECT_EQ(grid.m_rosterOrder, (std::vector<int>{201, 202, 3, 4, 205}));
  EXPECT_STREQ(grid.m_roster[3].name, "空番号");
  EXPECT_EQ(grid.m_roster[4].seat, 4);

  theApp.WriteProfileString("socialboad", "empty_number", "PACKED");
  // Loading again on the same grid replaces the roster, so the fillers 3 and 4 are gone.
  ASSERT_EQ(grid.LoadLesson(), 0);  // the empty seat 6 does not count
  EXPECT_EQ(grid.m_rosterOrder, (std::vector<int>{201, 202, 205}));
}

TEST_F(Roster, ModeTypeAndTheRunningActivitysComment) {
  LessonSpec spec;
  spec.mode = "none";
  spec.subject = "x";
  spec.coment = "教科書p.12";
  std::string folder = Lesson("30", 100, spec);
  SetLesson(folder);
  ctrlPresentThumbnail grid;
  ASSERT_EQ(grid.LoadLesson(), 0);
  EXPECT_EQ(theApp.m_boardDisplayMode, 3);
  EXPECT_EQ(theApp.m_lessonType, 4);
  EXPECT_STREQ(grid.m_lessonInfo, "(30)：[画像]教科書p.12");
  theApp.m_activity = 9;
  theApp.m_comment = "今日の課題";
  // While an activity runs, its comment takes the place of the one in the lesson file, and the
  // label before it stays.
  ASSERT_EQ(grid.LoadLesson(), 0);
  EXPECT_STREQ(grid.m_lessonInfo, "(30)：[画像]今日の課題");
}

TEST_F(Roster, MissingOrRefusedLessonEmptiesTheFolder) {
  LessonSpec spec;
  spec.teacher = "6";
  std::string refused = Lesson("40", 100, spec);
  theApp.m_userId = 5;
  theApp.WriteProfileString("Config", "ViewLesson", "teacher");
  // The first folder exists but belongs to teacher 6 while the user is 5, so loading applies the
  // filter as well; the second does not exist at all.
  for (const std::string& folder : {refused, temp_.Path() + "missing\\"}) {
    SetLesson(folder);
    ctrlPresentThumbnail grid;
    EXPECT_EQ(grid.LoadLesson(), -1) << folder;
    // The current folder is emptied as well, so later calls do not go on with a lesson that failed
    // to load.
    EXPECT_TRUE(CurrentLessonFolder().IsEmpty());
    EXPECT_TRUE(grid.m_roster.empty());
  }
}

TEST_F(Roster, ColourMarksAreReadAndTheOrderIsWrittenOnlyWithASession) {
  LessonSpec spec;
  spec.members = {{1, 301, "A", ""}, {2, 302, "B", ""}, {3, 303, "C", ""}};
  std::string folder = Lesson("50", 100, spec);
  SetLesson(folder);
  WriteBytes(folder + "select.ini", "[color]\r\n1=3\r\n3=99\r\n");
  ctrlPresentThumbnail grid;
  ASSERT_EQ(grid.LoadLesson(), 0);
  // The colour marks are put on cells, so the cells must exist before LoadSelectColors.
  for (int key : grid.m_rosterOrder) grid.AddCell(key);
  grid.LoadSelectColors();
  EXPECT_EQ(grid.m_cells[0]->m_selectColour, 3);
  EXPECT_EQ(grid.m_cells[1]->m_selectColour, 7);  // no mark
  EXPECT_EQ(grid.m_cells[2]->m_selectColour, 7);  // out of range
  // The out-of-range 99 still counts as a mark, although no cell took its colour.
  EXPECT_EQ(grid.CountColourMarks(), 2);

  std::reverse(grid.m_cells.begin(), grid.m_cells.end());
  grid.SaveSortingOrder();
  // Without a session id nothing is written, even though the order has changed.
  EXPECT_FALSE(FileExists((folder + "sorting.ini").c_str()));
  theApp.m_sessionId = "S1";
  grid.SaveSortingOrder();
  // The file maps seat to position, both counted from 1: after the reversal seat 3 comes first and
  // seat 1 third. The default 0 would show a missing entry.
  EXPECT_EQ(GetPrivateProfileIntA("Member", "3", 0, (folder + "sorting.ini").c_str()), 1);
  EXPECT_EQ(GetPrivateProfileIntA("Member", "1", 0, (folder + "sorting.ini").c_str()), 3);
}

TEST_F(Roster, MemberBackgroundIsTheThirdFieldOrTheSCompanion) {
  LessonSpec spec;
  spec.members = {{1, 401, "A", "bg\\own_1.png"}, {2, 402, "B", ""}, {3, 403, "C", "..\\..\\secret.png"}};
  std::string folder = Lesson("60", 100, spec);
  SetLesson(folder);
  std::string work2 = folder + "U000402\\0412_1030_7.png";
  std::string work3 = folder + "U000403\\0412_1030_9.png";
  lesson_folder::MakeFolders(folder + "U000402\\");
  // The companion is "s" plus the work's name up to its last underscore: 0412_1030_7.png looks for
  // s0412_1030_ and takes a picture whatever follows.
  WriteBytes(folder + "U000402\\s0412_1030_back.png", "x");
  WriteBytes(folder + "U000402\\s0412_1030_back.txt", "x");  // not a listed extension
  // A name given in the lesson file wins, and the work path is not needed.
  EXPECT_STREQ(GetMemberName(1, "ignored"), "bg\\own_1.png");
  EXPECT_STREQ(GetMemberName(2, work2.c_str()), "s0412_1030_back.png");
  EXPECT_STREQ(GetMemberName(3, work3.c_str()), "");  // refused, and no companion
  // A name without underscores gives no prefix to look for, so the companion lying in the same
  // folder is not taken.
  EXPECT_STREQ(GetMemberName(2, (folder + "U000402\\plain.png").c_str()), "");
}

TEST_F(Roster, CacheDeletionStaysInsidePresent) {
  std::string work = temp_.Path() + "work\\";
  WriteBytes(work + "keep.png", "x");
  // Begins with the same letters as the cache folder, so it would be lost if deletion went by the
  // start of the name.
  lesson_folder::MakeFolders(work + "present_old\\");
  WriteBytes(work + "present_old\\keep.png", "x");
  {
    ctrlPresentThumbnail grid;
    // Stops before anything is deleted if the cache is not the folder expected here.
    ASSERT_STREQ(grid.m_cacheFolder, (work + "present\\").c_str());
    WriteBytes(work + "present\\U000001.png", "x");
    // Clearing removes the files but keeps the folder; the folder itself goes when the grid is
    // destroyed at the end of this scope.
    grid.ClearCells();
    EXPECT_FALSE(FileExists((work + "present\\U000001.png").c_str()));
    EXPECT_NE(GetFileAttributesA((work + "present").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(GetFileAttributesA((work + "present").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExists((work + "keep.png").c_str()));
  EXPECT_TRUE(FileExists((work + "present_old\\keep.png").c_str()));

  // A work folder that is not absolute: nothing is made or deleted.
  theApp.m_workFolder = "relative\\";
  ctrlPresentThumbnail relative;
  relative.ClearCells();
  // A relative path would land below the process's current folder, so that is where the check
  // looks.
  EXPECT_EQ(GetFileAttributesA("relative\\present"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
