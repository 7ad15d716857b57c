// Classroom discovery on temporary folders: no configuration, a single board set up
// from its "corvelle.ini", values taken from "classroom.ini" where the board's file has
// none, the failures of single mode, and the choice mode's second chance and question.
#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_folder.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/connect/DetectClassroom.h"
#include "teacher/connect/NetworkShares.h"

namespace {

// Each case writes "classroom.ini" into a temporary program folder and "corvelle.ini" files into
// board folders, then calls DetectClassroom and checks its result and the members it sets in
// theApp. The result is the board number, 0 when no board is set up, or -1 when start-up must
// stop. Message boxes and the board chooser are replaced by hooks that use these global queues, so
// answers must be queued before the call. SetUp empties the queues and TearDown restores the hooks
// and the program folder.
std::vector<std::string> g_boxes;
std::vector<int> g_answers;
int RecordBox(const char* text, unsigned) {
  g_boxes.push_back(text);
  // With no answer queued the box counts as confirmed with OK, which is enough for plain messages.
  if (g_answers.empty()) return IDOK;
  int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

std::vector<int> g_choices;
int ChooseFromList(const CString&) {
  // An empty queue returns 0, which DetectClassroom takes as the chooser giving up.
  if (g_choices.empty()) return 0;
  int n = g_choices.front();
  g_choices.erase(g_choices.begin());
  return n;
}

// Makes each share lookup and connection fail at once with a bad network name, so the failure does
// not depend on the real network.
class NoShares : public ShareApi {
 public:
  DWORD GetResourceInformation(NETRESOURCEA*, void*, DWORD*) override { return ERROR_BAD_NET_NAME; }
  DWORD AddConnection(NETRESOURCEA*, DWORD) override { return ERROR_BAD_NET_NAME; }
  DWORD CancelConnection(const char*, BOOL) override { return NO_ERROR; }
};

class DetectClassroom : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    g_answers.clear();
    g_choices.clear();
    g_appBoxHook = RecordBox;
    g_boardChooser = ChooseFromList;
    savedFolder = theApp.m_programFolder;
    theApp.m_programFolder = WithoutSlash(program.Path()).c_str();
    // A value of 1 here makes DetectClassroom return 0 at once, so it is reset for each test.
    theApp.m_mediaBoard = 0;
    // Emptied so that a value found after the call was put there by it and not by an earlier test.
    theApp.m_boardPath.Empty();
    theApp.m_serverShare.Empty();
    theApp.m_serverUrl.Empty();
    theApp.m_boardIp.Empty();
    CreateDirectoryA((data / "board1").c_str(), nullptr);
    CreateDirectoryA((data / "share").c_str(), nullptr);
    classroom = program / "classroom.ini";
  }
  void TearDown() override {
    g_appBoxHook = nullptr;
    g_boardChooser = ChooseBoardWithDialog;
    theApp.m_programFolder = savedFolder;
  }
  // Removes the last character unconditionally, so the path must not be empty and has to end in a
  // separator.
  static std::string WithoutSlash(std::string path) {
    path.pop_back();
    return path;
  }
  void Classroom(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), classroom.c_str());
  }
  // The board argument is the folder name below data, such as "board1", not the board number.
  void BoardIni(const std::string& board, const char* key, const std::string& value) {
    WritePrivateProfileStringA("system", key, value.c_str(), (data / board + "\\corvelle.ini").c_str());
  }
  // Board 1 in data\board1 whose corvelle.ini names the share data\share.
  void OneGoodBoard() {
    Classroom("system", "board", "1");
    Classroom("board_path", "1", WithoutSlash(data / "board1\\"));
    BoardIni("board1", "netshare", WithoutSlash(data / "share\\"));
    BoardIni("board1", "URL", "http://127.0.0.1:8080/");
    BoardIni("board1", "UR2", "api/");
    BoardIni("board1", "ip", "127.0.0.1:9100");
  }
  TempFolder program, data;
  std::string classroom;
  CString savedFolder;
};

}  // namespace

TEST_F(DetectClassroom, NothingWithoutAConfiguredBoard) {
  EXPECT_EQ(0, theApp.DetectClassroom());  // no file
  Classroom("system", "board", "0");
  EXPECT_EQ(0, theApp.DetectClassroom());
  OneGoodBoard();
  // The board is now fully configured, so the 0 that follows can only come from this member.
  theApp.m_mediaBoard = 1;
  EXPECT_EQ(0, theApp.DetectClassroom());
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(DetectClassroom, SingleBoardFromItsOwnFile) {
  OneGoodBoard();
  EXPECT_EQ(1, theApp.DetectClassroom());
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(WithoutSlash(data / "board1\\"), std::string(theApp.m_boardPath));
  EXPECT_EQ(WithoutSlash(data / "share\\"), std::string(theApp.m_serverShare));
  EXPECT_EQ("http://127.0.0.1:8080/", std::string(theApp.m_serverUrl));
  EXPECT_EQ("http://127.0.0.1:8080/api/", std::string(theApp.m_serverBaseUrl));
  EXPECT_EQ("127.0.0.1:9100", std::string(theApp.m_boardIp));
}

TEST_F(DetectClassroom, ClassroomFileFillsWhatTheBoardLacks) {
  OneGoodBoard();
  // The dash, the lone "h" and the empty address below all count as not set, so share and URL are
  // taken from "classroom.ini" instead.
  BoardIni("board1", "netshare", "-");
  BoardIni("board1", "URL", "h");
  BoardIni("board1", "ip", "");
  Classroom("corvelle_share", "1", WithoutSlash(data / "share\\"));
  Classroom("corvelle_url", "1", "http://127.0.0.1:8081/");
  EXPECT_EQ(1, theApp.DetectClassroom());
  EXPECT_EQ("http://127.0.0.1:8081/", std::string(theApp.m_serverUrl));
  EXPECT_TRUE(theApp.m_boardIp.IsEmpty());  // neither gives an address
  // Now neither file gives a usable URL, which stops start-up with a single message.
  Classroom("corvelle_url", "1", "-");
  EXPECT_EQ(-1, theApp.DetectClassroom());
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_EQ("コルベルURLの設定がありません。\n管理者に設定を確認してもらってください。", g_boxes[0]);
}

TEST_F(DetectClassroom, SingleModeFailuresStopOrWarn) {
  OneGoodBoard();
  // A board share that does not answer stops start-up.
  ShareApi* previous = SetShareApi(new NoShares);
  Classroom("board", "1", "理科室");
  Classroom("board_path", "1", "\\\\board-pc\\corvelle\\temp");
  EXPECT_EQ(-1, theApp.DetectClassroom());
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_EQ(0u, g_boxes[0].find("電子黒板用PC「理科室」が見つかりません。"));
  delete SetShareApi(previous);
  // A board folder that is missing while its file is not needed: warned, start-up goes on.
  g_boxes.clear();
  // The board's own file is out of reach with its folder, but share and URL come from
  // "classroom.ini", so only the board path stays empty.
  Classroom("board_path", "1", WithoutSlash(data / "gone\\"));
  Classroom("corvelle_share", "1", WithoutSlash(data / "share\\"));
  Classroom("corvelle_url", "1", "http://127.0.0.1:8081/");
  EXPECT_EQ(1, theApp.DetectClassroom());
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_EQ(0u, g_boxes[0].find("電子黒板用共有パスが有効ではありません。"));
  EXPECT_TRUE(theApp.m_boardPath.IsEmpty());
}

TEST_F(DetectClassroom, ChoiceModeOffersTheChoiceAgain) {
  OneGoodBoard();
  // More than one board switches to choice mode, where the chooser decides instead of board 1
  // being used directly.
  Classroom("system", "board", "2");
  Classroom("board_path", "2", WithoutSlash(data / "board2\\"));
  CreateDirectoryA((data / "board2").c_str(), nullptr);
  BoardIni("board2", "netshare", WithoutSlash(data / "noshare\\"));  // missing share
  BoardIni("board2", "URL", "http://127.0.0.1:8080/");
  // Board 2 is tried first and fails on its missing share with one message; the chooser is then
  // asked again and gives board 1.
  g_choices = {2, 1};
  EXPECT_EQ(1, theApp.DetectClassroom());
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_TRUE(g_choices.empty());
  // The chooser gives up: start-up stops.
  EXPECT_EQ(-1, theApp.DetectClassroom());
  // A board whose folder is gone: connect anyway, stop, or choose again.
  Classroom("board_path", "2", WithoutSlash(data / "gone\\"));
  Classroom("corvelle_share", "2", WithoutSlash(data / "share\\"));
  Classroom("corvelle_url", "2", "http://127.0.0.1:8081/");
  // Each row lists the box answers, the chooser's picks and the expected result. Yes keeps board
  // 2, Cancel gives -1, and No asks the chooser again, which uses up the second pick and returns
  // 1.
  struct Case {
    std::vector<int> answers;
    std::vector<int> choices;
    int result;
  } cases[] = {{{IDYES}, {2}, 2}, {{IDCANCEL}, {2}, -1}, {{IDNO}, {2, 1}, 1}};
  for (const Case& c : cases) {
    g_boxes.clear();
    g_answers = c.answers;
    g_choices = c.choices;
    EXPECT_EQ(c.result, theApp.DetectClassroom());
    // The at call throws when no box was shown, so a missing question fails the test instead of
    // reading past the end.
    EXPECT_NE(std::string::npos, g_boxes.at(0).find("接続しますか?"));
  }
}
