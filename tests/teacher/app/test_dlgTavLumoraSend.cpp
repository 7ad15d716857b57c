// The tool bar's send button and send menus against the stand-in school server and a
// stand-in blackboard PC: the menu each setting gives on either docking side, the
// requests each send command makes and the send parameters around them, the end of a
// running activity first, the capture from the blackboard PC, toggle mode and the bar
// without the server. Screenshots of menus 130 to 132 as the bar shows them.
#include <gtest/gtest.h>

#include "support/BoardFixture.h"

#include <windows.h>

#include <string>
#include <vector>

#include "BoxDriver.h"
#include "bar_test_support.h"
#include "RecordingPeer.h"
#include "classlib/sync.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/SendMenu.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"
#include "teacher/connect/CLogin.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/CSendWorkSheet.h"

namespace {

using Ids = std::vector<unsigned>;
using Strings = std::vector<std::string>;

// The bar with its menu recorded instead of run (realMenu: run it as the program does).
class TestBar : public dlgTavLumora {
 public:
  struct Tracked {
    Ids items;
    UINT flags;
    int x, y;
  };
  std::vector<Tracked> tracked;
  bool realMenu = false;

 protected:
  void TrackSendMenu(HMENU popup, UINT flags, int x, int y, HWND owner) override {
    tracked.push_back({MenuItemIds(popup), flags, x, y});
    if (realMenu) dlgTavLumora::TrackSendMenu(popup, flags, x, y, owner);
  }
};

struct SendParameters {
  int paintMode;
  bool strokeFlag;
  bool worksheetFlag;
};

SendParameters Parameters() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return {theApp.m_paintMode, theApp.m_strokeFlag, theApp.m_worksheetFlag};
}

int CountFiles(const std::string& pattern) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do ++n;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return n;
}

class BarSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture.Started());
    SelectDisplayMonitor(0);
    RegisterBarClass();
    // No pen software is looked for: the captures leave other tests' windows alone.
    theApp.WriteProfileString("Cap", "KELTO_PEN_SOFT", "off");
    theApp.WriteProfileString("Cap", "Inkrest", "off");
    theApp.WriteProfileString("Cap", "Max", "0");
    theApp.WriteProfileString("Config", "AutoOkBtn", "1");
    for (const char* key : {"SendImageBtn", "WksSend", "WritePhoto", "Camera", "ToggleBtn"})
      theApp.WriteProfileString("Config", key, nullptr);
    ResetBarState();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMarkPath.Empty();
    }
    theApp.m_autoSend = 1;
    theApp.m_mediaBoard = 0;
    theApp.m_captureTarget = 0;
    theApp.m_boardPath.Empty();
    theApp.m_dataFolder.Empty();
    theApp.m_workFolder = work.Path().c_str();
    theApp.m_sendImageFormat = ".png";
    theApp.m_selectImagePath = Trimmed(pictures);
    theApp.m_distributionRoot = Trimmed(distribution);
    CreateDirectoryA((distribution.Path() + "dist").c_str(), nullptr);
    bar = new TestBar;
    ASSERT_TRUE(bar->Create(IDD_TAVLUMORA_DIALOG, nullptr));
  }
  void TearDown() override {
    if (bar->IsWindow()) bar->DestroyWindow();
    delete bar;
    theApp.m_autoSend = 0;
    theApp.m_boardPath.Empty();
    theApp.WriteProfileString("Config", "AutoOkBtn", nullptr);
  }

  static CString Trimmed(const TempFolder& folder) {
    std::string path = folder.Path();
    return path.substr(0, path.size() - 1).c_str();
  }
  void Command(int id) { bar->SendMessage(WM_COMMAND, id, 0); }
  // Right-click on a control of the bar: the button forwards it to the bar.
  void RightClick(int id, POINT at) {
    bar->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar->GetDlgItem(id)->m_hWnd), MAKELPARAM(at.x, at.y));
  }
  void LinkBlackboard(int port) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost = "127.0.0.1";
    theApp.m_peerPort.Format("%d", port);
    theApp.m_boardPath = Trimmed(board);
  }
  // The requests since the last call but the session checks, as "<route> <at>".
  Strings Sent() {
    Strings out;
    for (const standin::RecordedRequest& r : fixture.server.Requests()) {
      if (r.path.find("demologin") != std::string::npos || r.Field("at") == "findLessonInfo") continue;
      std::string route = r.path.substr(r.path.rfind('/') + 1);
      out.push_back(route.substr(0, route.find('-')) + " " + r.Field("at"));
    }
    fixture.server.ClearRequests();
    return out;
  }
  standin::RecordedRequest LastSent() {
    std::vector<standin::RecordedRequest> all = fixture.server.Requests();
    for (size_t i = all.size(); i-- > 0;)
      if (all[i].path.find("demologin") == std::string::npos) return all[i];
    return {};
  }
  // Logged in, with nothing running (the session check would restore what the server
  // still runs).
  void FreshTeacher() {
    fixture.server.SetRunningActivity("t01", {});
    SchoolServerFixture::ResetState();
    ASSERT_TRUE(fixture.LogIn());
  }

  SchoolServerFixture fixture;
  TempFolder work, pictures, distribution, board;
  TestBar* bar = nullptr;
};

}  // namespace

TEST_F(BarSendTest, MenuFollowsTheSettingsOnEitherSide) {
  struct Row {
    const char* name;
    const char* sendImageBtn;
    const char* wksSend;
    const char* writePhoto;
    const char* camera;
    bool blackboard;
    bool textFolder;
    Ids expected;  // 0: a separator
  } rows[] = {
      {"defaults: menu 130", nullptr, nullptr, nullptr, nullptr, false, false,
       {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32782, 0}},
      {"menu 130, photo", "3", "off", "ON", "off", false, false,
       {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32783, 32785, 0, 32782, 0}},
      {"menu 132 without photo: no doubled separator", "2", "off", "off", "off", false, false,
       {32793, 0, 32775, 0, 32776, 0, 32782, 0}},
      {"menu 132, photo", "2", "off", "on", "off", false, false, {32793, 0, 32775, 0, 32776, 0, 32785, 0, 32782, 0}},
      // Wine has no video input device: "カメラ起動" is never offered here.
      {"menu 131, everything on", "1", "On", "on", "on", true, true,
       {32793, 0, 32780, 0, 32777, 0, 32783, 0, 32786, 0, 32787, 0, 32788, 32790, 0, 32782, 0}},
      {"sends at once", "0", "on", "on", "on", true, true, {}},
      {"unknown setting", "4", "on", "on", "on", true, true, {}},
  };
  FreshTeacher();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    theApp.WriteProfileString("Config", "SendImageBtn", row.sendImageBtn);
    theApp.WriteProfileString("Config", "WksSend", row.wksSend);
    theApp.WriteProfileString("Config", "WritePhoto", row.writePhoto);
    theApp.WriteProfileString("Config", "Camera", row.camera);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_peerHost = row.blackboard ? "127.0.0.1" : "";
      theApp.m_textMarkPath = row.textFolder ? "C:\\texts\\{<}\\" : "";
    }
    theApp.m_boardPath = row.blackboard ? "C:\\board" : "";
    for (bool right : {false, true}) {
      if (right != (theApp.m_dockRight != 0)) bar->OnFlipSide();
      bar->tracked.clear();
      RightClick(IDOK, {100, 321});
      if (row.expected.empty()) {
        EXPECT_TRUE(bar->tracked.empty());
        continue;
      }
      ASSERT_EQ(1u, bar->tracked.size());
      const TestBar::Tracked& t = bar->tracked[0];
      EXPECT_EQ(row.expected, t.items);
      CRect r;
      bar->GetWindowRect(r);
      EXPECT_EQ(321, t.y);
      EXPECT_TRUE(t.flags & TPM_RIGHTBUTTON);
      if (right) {
        EXPECT_EQ(r.left, t.x);
        EXPECT_TRUE(t.flags & TPM_RIGHTALIGN);
      } else {
        EXPECT_EQ(r.right, t.x);
        EXPECT_FALSE(t.flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN));
      }
    }
  }
  // Only the send button has a menu.
  bar->tracked.clear();
  theApp.WriteProfileString("Config", "SendImageBtn", "3");
  RightClick(IDC_BAR_END, {100, 100});
  EXPECT_TRUE(bar->tracked.empty());
  EXPECT_TRUE(Sent().empty());
}

// What each command asks of the server, with which send parameters, and what it leaves.
TEST_F(BarSendTest, EachCommandSendsItsRequestAndResetsItsFlags) {
  struct Row {
    int command;
    Strings requests;
    const char* paintMode;  // as sent
    bool strokeFlg;         // sent
    int paintModeAfter;
    int activityAfter;
  } rows[] = {
      {32780, {"paintboard start"}, "1", false, 1, 9},
      {32775, {"paintboard start"}, "1", true, 1, 9},
      {32793, {"paintboard start"}, "3", false, 3, 9},
      {32777, {"paintboard start"}, "2", false, 2, 9},
      {32776, {"paintboard start"}, "2", true, 2, 9},
      {32783, {"paintboard start"}, "4", false, 4, 9},
      {32785, {"paintboard start"}, "4", true, 4, 9},
  };
  // The hand-off "meta.txt" names a data file: the screen goes as image type 5.
  TempFolder data;
  data.Write("meta.txt", "x\r\nlesson.rvd\r\n");
  data.Write("lesson.rvd", "NOTE");
  theApp.m_dataFolder = Trimmed(data);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    FreshTeacher();
    Command(row.command);
    const standin::RecordedRequest last = LastSent();
    EXPECT_EQ(row.requests, Sent());
    EXPECT_EQ(row.paintMode, last.Field("paintMode"));
    EXPECT_EQ(row.strokeFlg, last.HasField("strokeFlg"));
    // A picture goes with the screen's commands only.
    const bool picture = row.command == 32780 || row.command == 32775 || row.command == 32793;
    EXPECT_EQ(picture, last.HasField("distributionImgPath"));
    if (picture) {
      EXPECT_EQ("5", last.Field("distributionImgType"));
    }
    const SendParameters after = Parameters();
    EXPECT_EQ(row.paintModeAfter, after.paintMode);
    EXPECT_FALSE(after.strokeFlag);
    EXPECT_EQ(row.activityAfter, theApp.Activity());
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
  }
  EXPECT_EQ(3, CountFiles(pictures.Path() + "*.png"));
  theApp.m_dataFolder.Empty();

  // The worksheet goes into the distribution folder, request 21, and its progress
  // follows until the teacher ends it (request 29); then the flag is off again.
  FreshTeacher();
  BoxDriver driver;
  bool progress = false;
  driver.When(BoxDriver::Is<CSendWorkSheet>(), [&](CWnd* box) {
    progress = true;
    BoxDriver::Click(box, IDOK);
  });
  Command(32786);
  EXPECT_TRUE(progress);
  Strings sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ("homework startDistribution", sent.front());
  EXPECT_EQ("homework endHomework", sent.back());
  EXPECT_EQ(1, CountFiles(distribution.Path() + "dist\\*.png"));
  EXPECT_FALSE(Parameters().worksheetFlag);
}

TEST_F(BarSendTest, SendButtonWithSettingZeroSendsTheScreenAtOnce) {
  FreshTeacher();
  theApp.WriteProfileString("Config", "SendImageBtn", "0");
  Command(IDOK);
  EXPECT_TRUE(bar->tracked.empty());
  EXPECT_EQ(Strings{"paintboard start"}, Sent());
  EXPECT_EQ(1, Parameters().paintMode);
  RightClick(IDOK, {50, 50});
  EXPECT_TRUE(bar->tracked.empty());
}

TEST_F(BarSendTest, DistributionOnlyThatDoesNotStartKeepsThePaintMode) {
  FreshTeacher();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_paintMode = 2;
  }
  standin::Fault down;
  down.kind = standin::Fault::Kind::Status;
  down.status = 500;
  fixture.server.SetFault("slatehouse/demologin-async.action", down);
  Command(32793);
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_EQ(2, Parameters().paintMode);
  EXPECT_EQ(0, CountFiles(pictures.Path() + "*.png"));
}

// A running activity is ended with its end code after the question and the notice; a
// running questionnaire is stopped after its own question.
TEST_F(BarSendTest, RunningActivityEndsFirstWithItsEndCode) {
  struct Row {
    const char* name;
    int command;
    int running;  // 35 text delivery, 29 worksheet, 19 questionnaire only
    const char* question;
    Strings requests;
  } rows[] = {
      {"text delivery, then the screen", 32780, 35, "テキスト配信を中止して終了し、\n\n今の画面を配信しますか?",
       {"social finish", "paintboard start"}},
      {"worksheet, then the photo", 32783, 29, "ワークシート配信を締め切り、\n\n「写真に書く」にしますか?",
       {"homework endHomework", "paintboard start"}},
      {"questionnaire, then the blank sheet", 32777, 19, "アナライザーを終了して\n\n白紙を配信しますか?",
       {"update stop", "paintboard start"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshTeacher();
    if (row.running == 35) {
      char argument[] = "1&distributionTextPath=t.txt";
      theApp.ServerRequest(31, argument);
    } else if (row.running == 29) {
      char name[] = "w.png";
      ASSERT_EQ(1, theApp.ServerRequest(21, name));
    } else {
      // A questionnaire left open without a running activity (the server runs none).
      char choices[] = "4";
      ASSERT_EQ(1, theApp.ServerRequest(11, choices));
      fixture.server.SetRunningActivity("t01", {});
      theApp.SetActivity(0);
    }
    ASSERT_EQ(row.running == 19 ? 0 : row.running, theApp.Activity());
    Sent();
    BoxDriver driver;
    CString asked;
    driver.Then([&](CWnd* box) {
      asked = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
      BoxDriver::Click(box, IDOK);
    });
    // The notice after an end presses its own OK ([Config] AutoOkBtn 1).
    Command(row.command);
    EXPECT_STREQ(row.question, asked.GetString());
    const standin::RecordedRequest last = LastSent();
    EXPECT_EQ(row.requests, Sent());
    if (row.command == 32783) {
      EXPECT_EQ("4", last.Field("paintMode"));
    }
    EXPECT_EQ(9, theApp.Activity());
  }

  // Cancelled, the activity runs on and nothing is sent.
  FreshTeacher();
  char name[] = "a.png";
  ASSERT_EQ(1, theApp.ServerRequest(1, name));
  Sent();
  BoxDriver driver;
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDCANCEL); });
  Command(32780);
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(9, theApp.Activity());
}

// A picture folder that cannot be made: the teacher is told before anything is asked,
// and the running distribution goes on untouched.
TEST_F(BarSendTest, PictureThatCannotBeSavedEndsNothingAndSaysSo) {
  struct Row {
    const char* name;
    int command;
    bool worksheetFolder;  // the worksheet folder is the missing one
    bool doubleClick;      // the button's double click, as the button sends it
  } rows[] = {
      {"通常画像送信", 32780, false, false},
      {"画像ストローク送信", 32775, false, false},
      {"配信のみ", 32793, false, false},
      {"ワークシート送信", 32786, true, false},
      // The area tool saves only after the end question: the bar looks at the folder first.
      {"領域", IDC_BAR_AREA, false, false},
      {"領域, double click: a worksheet", IDC_BAR_AREA, true, true},
  };
  const CString pictureFolder = theApp.m_selectImagePath, distributionRoot = theApp.m_distributionRoot;
  pictures.Write("file", "");
  distribution.Write("file", "");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshTeacher();
    char name[] = "a.png";
    ASSERT_EQ(1, theApp.ServerRequest(1, name));
    Sent();
    SchoolServerFixture::Boxes().clear();
    // Below a file: no folder can be made there.
    const std::string missing = (row.worksheetFolder ? distribution : pictures).Path() + "file\\gone";
    (row.worksheetFolder ? theApp.m_distributionRoot : theApp.m_selectImagePath) = missing.c_str();
    BoxDriver driver;
    bool asked = false;
    driver.Then([&](CWnd* box) {
      asked = true;
      BoxDriver::Click(box, IDCANCEL);
    });
    if (row.doubleClick)
      bar->SendMessage(WM_COMMAND, MAKEWPARAM(row.command, BN_DOUBLECLICKED),
                       reinterpret_cast<LPARAM>(bar->GetDlgItem(row.command)->GetSafeHwnd()));
    else
      Command(row.command);
    theApp.m_selectImagePath = pictureFolder;
    theApp.m_distributionRoot = distributionRoot;
    EXPECT_FALSE(asked);
    const std::string folder = missing + (row.worksheetFolder ? "\\dist" : "");
    EXPECT_EQ(Strings{"画像を保存できません。\n( " + folder + " )\n保存先のフォルダとアクセス権を確認してください。"},
              SchoolServerFixture::Boxes());
    EXPECT_EQ(Strings{}, Sent());
    EXPECT_EQ(9, theApp.Activity());
    EXPECT_FALSE(Parameters().worksheetFlag);
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

// A session check whose reply gave no session, or an end the server refused: nothing
// starts, no activity is set and no "ました" notice follows.
TEST_F(BarSendTest, FailedCheckOrEndStartsNothing) {
  struct Row {
    const char* name;
    int command;
    bool running;  // a picture distribution runs and its end is refused
    Strings requests;
    bool startRefused = false;  // the server answers the start with status 500
  } rows[] = {
      {"screen, no session", 32780, false, {}},
      {"blank sheet, no session", 32777, false, {}},
      {"photo, no session", 32783, false, {}},
      {"screen, end refused", 32780, true, {"paintboard end"}},
      {"blank sheet, end refused", 32777, true, {"paintboard end"}},
      {"screen, start refused", 32780, false, {"paintboard start"}, true},
      {"blank sheet, start refused", 32777, false, {"paintboard start"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshTeacher();
    if (row.running) {
      char name[] = "a.png";
      ASSERT_EQ(1, theApp.ServerRequest(1, name));
    }
    Sent();
    SchoolServerFixture::Boxes().clear();
    standin::Fault fault;
    const bool statusFault = row.running || row.startRefused;
    fault.kind = statusFault ? standin::Fault::Kind::Status : standin::Fault::Kind::RefuseSession;
    fault.status = 500;
    fixture.server.SetFault(statusFault ? "classworkteacher/paintboard-start-async.action"
                                        : "slatehouse/demologin-async.action",
                            fault);
    BoxDriver driver;
    std::vector<CString> asked;
    driver.Whenever(nullptr, [&](CWnd* box) {  // every box that comes, counted
      asked.push_back(BoxDriver::Text(box, IDC_MESSAGE_TEXT));
      BoxDriver::Click(box, IDOK);
    });
    Command(row.command);
    fixture.server.ClearFaults();
    EXPECT_EQ(row.requests, Sent());
    EXPECT_EQ(row.running ? 1u : 0u, asked.size());  // the end question only, no notice
    if (row.running) {
      EXPECT_EQ("接続が切れました。", SchoolServerFixture::Boxes().back());
    } else {
      EXPECT_EQ(0, theApp.Activity());
    }
    if (row.startRefused) {
      ASSERT_FALSE(SchoolServerFixture::Boxes().empty());
      EXPECT_EQ(0u, SchoolServerFixture::Boxes().back().find("サーバへの接続に失敗しました。\n"));
    } else {
      EXPECT_EQ(0, CountFiles(pictures.Path() + "*.png"));
    }
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

TEST_F(BarSendTest, NoTeacherLogsInFirstAndSendsNothing) {
  for (int command : {32780, 32777}) {
    SCOPED_TRACE(command);
    SchoolServerFixture::ResetState();
    BoxDriver driver;
    driver.Then([](CWnd* box) {
      static_cast<CLogin*>(box)->m_teacherCombo.SetCurSel(0);
      BoxDriver::Click(box, IDOK);
    });
    Command(command);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      EXPECT_STREQ("t01", theApp.m_loginId.GetString());
      EXPECT_GE(theApp.m_sessionId.GetLength(), 2);
      EXPECT_EQ(0, theApp.m_activity);
    }
    // The login dialog's list and checks only: no distribution.
    for (const std::string& sent : Sent()) EXPECT_EQ(0u, sent.find("login ")) << sent;
    EXPECT_TRUE(bar->IsWindowVisible());
  }
}

// "電子黒板": the blackboard PC captures its own screen by the command the send
// parameters choose, and its reply becomes this PC's activity and lesson folder.
TEST_F(BarSendTest, BlackboardScreenIsAskedForByTheSendParameters) {
  struct Row {
    int command;
    const char* request;
    std::string reply;
    int activity;
    const char* paintboardId;
    const char* lessonFolder;
  } rows[] = {
      {32780, "501 ", std::string("9,77,0,0,0,lesson1") + '\0', 9, "77", "C:\\share\\subject\\lesson1\\"},
      {32775, "503 ", std::string("9,78,0,0,0,0") + '\0', 9, "78", ""},
      {32793, "504 ", std::string("9,79,0,0,0") + '\0', 9, "79", ""},
      {32786, "502 ", std::string("0,0,0,0,0,0") + '\0', 0, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    FreshTeacher();
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_subjectScreenPath = "C:\\share\\subject\\{<}\\sub";
      theApp.m_lessonFolder = "C:\\old";
    }
    OneShotPeer peer(row.reply);
    LinkBlackboard(peer.m_port);
    BoxDriver driver;
    driver.Then([](CWnd* box) { BoxDriver::Click(box, IDOK); });  // "電子黒板"
    Command(row.command);
    EXPECT_EQ(0u, peer.m_request.find(row.request)) << peer.m_request;
    EXPECT_EQ(Strings{}, Sent());  // this PC sends no picture
    EXPECT_EQ(0, CountFiles(pictures.Path() + "*.png"));
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(row.activity, theApp.m_activity);
    EXPECT_STREQ(row.paintboardId, theApp.m_paintboardId.GetString());
    EXPECT_STREQ(row.lessonFolder, theApp.m_lessonFolder.GetString());
    EXPECT_FALSE(theApp.m_strokeFlag);
    EXPECT_FALSE(theApp.m_worksheetFlag);
  }
  // "この画面": this PC's screen after all; the peer hears only of the new activity.
  FreshTeacher();
  OneShotPeer activityPeer("");
  LinkBlackboard(activityPeer.m_port);
  BoxDriver driver;
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDC_MESSAGE_THIRD); });
  Command(32780);
  EXPECT_EQ(Strings{"paintboard start"}, Sent());
  EXPECT_EQ(1, CountFiles(pictures.Path() + "*.png"));
}

TEST_F(BarSendTest, ScreenForTheBlackboardGoesIntoItsFolderWithoutTheServer) {
  OneShotPeer peer(std::string("OK") + '\0');
  LinkBlackboard(peer.m_port);
  Command(32787);
  EXPECT_EQ(0u, peer.m_request.find("350 ")) << peer.m_request;
  const std::string name = peer.m_request.substr(4, peer.m_request.find('\0') - 4);
  EXPECT_EQ(1, CountFiles(board.Path() + "bd_img\\*.png"));
  EXPECT_NE(std::string::npos, name.find(".png")) << name;
  EXPECT_EQ(0, theApp.m_captureTarget);
  EXPECT_TRUE(fixture.server.Requests().empty());
  EXPECT_TRUE(bar->IsWindowVisible());
}

// A restarted blackboard PC answers "NONE" to all it no longer knows: each command that
// needed it tells the teacher the link is dead, and nothing is taken from the reply.
TEST_F(BarSendTest, BlackboardAnsweringNoneIsADeadLink) {
  struct Row {
    const char* name;
    int command;
    std::vector<int> codes;
  } rows[] = {
      {"電子黒板に送信", 32787, {350}},
      {"通常画像送信 from the blackboard", 32780, {501}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshTeacher();
    RecordingPeer peer([](int) { return std::string("NONE"); });
    LinkBlackboard(peer.Port());
    SchoolServerFixture::Boxes().clear();
    BoxDriver driver;
    driver.Then([](CWnd* box) { BoxDriver::Click(box, IDOK); });  // "電子黒板"
    Command(row.command);
    EXPECT_EQ(row.codes, peer.Codes());
    EXPECT_EQ(Strings{"接続が切れました。"}, SchoolServerFixture::Boxes());
    EXPECT_EQ(0, theApp.Activity());
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_peerHost.Empty();
  }
}

// Toggle mode: while an activity runs the button ends it instead of sending.
TEST_F(BarSendTest, ToggleModeButtonEndsTheRunningActivity) {
  bar->m_toggleBtn = true;
  FreshTeacher();
  char name[] = "a.png";
  ASSERT_EQ(1, theApp.ServerRequest(1, name));
  bar->UpdateButtons();
  auto image = [this] { return reinterpret_cast<HBITMAP>(bar->SendDlgItemMessage(IDOK, BM_GETIMAGE, IMAGE_BITMAP, 0)); };
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpSendEnd].GetHandle(), image());
  Sent();
  BoxDriver driver;
  CString asked;
  driver.Then([&](CWnd* box) {
    asked = BoxDriver::Text(box, IDC_MESSAGE_TEXT);
    BoxDriver::Click(box, IDOK);
  });
  Command(IDOK);
  EXPECT_STREQ("画像配信を締め切りますか?", asked.GetString());
  EXPECT_EQ(Strings{"paintboard end"}, Sent());
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_TRUE(bar->tracked.empty());
  EXPECT_EQ(bar->m_bitmaps[dlgTavLumora::BmpSend].GetHandle(), image());
  // Nothing runs: the button opens the menu.
  Command(IDOK);
  EXPECT_EQ(1u, bar->tracked.size());
}

// AutoSend 0: no login, session or activity step; the screen is only saved, and the
// commands that only talk to the server do nothing.
TEST_F(BarSendTest, WithoutTheServerTheScreenIsOnlySaved) {
  theApp.m_autoSend = 0;
  bar->m_toggleBtn = true;
  theApp.WriteProfileString("Config", "SendImageBtn", "0");
  BoxDriver driver;
  bool boxShown = false;
  driver.Then([&](CWnd* box) {
    boxShown = true;
    BoxDriver::Click(box, IDCANCEL);
  });
  Command(IDOK);
  for (int command : {32777, 32783, 32776}) Command(command);
  EXPECT_FALSE(boxShown);
  EXPECT_EQ(1, CountFiles(pictures.Path() + "*.png"));
  EXPECT_TRUE(fixture.server.Requests().empty());
  EXPECT_TRUE(SchoolServerFixture::Boxes().empty());
  EXPECT_EQ(0, theApp.Activity());
}

// Menus 130 to 132 as the bar opens them, photographed and closed.
TEST_F(BarSendTest, MenusShownFromTheBar) {
  FreshTeacher();
  theApp.WriteProfileString("Config", "WksSend", "on");
  theApp.WriteProfileString("Config", "WritePhoto", "on");
  bar->realMenu = true;
  bar->OnFlipSide();  // docked right: the menu opens to the bar's left
  static std::string s_path;
  static bool s_seen;
  for (const char* button : {"3", "1", "2"}) {
    theApp.WriteProfileString("Config", "SendImageBtn", button);
    s_path = ShotPath((std::string("toolbar_send_menu_") + button + ".png").c_str());
    DeleteFileA(s_path.c_str());
    s_seen = false;
    // The menu runs its own loop: a timer photographs it once it shows and closes it.
    static int s_ticks;
    s_ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND menu = FindWindowA("#32768", nullptr);
      s_seen = menu && IsWindowVisible(menu);
      if (!s_seen && ++s_ticks < 1500) return;  // at most 30 s
      KillTimer(nullptr, id);
      if (menu) SaveWindowShot(menu, s_path.c_str());
      EndMenu();
    });
    CRect r;
    bar->GetWindowRect(r);
    RightClick(IDOK, {r.left + 5, r.top + 120});
    KillTimer(nullptr, timer);
    EXPECT_TRUE(s_seen) << button;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(s_path.c_str())) << s_path;
  }
  bar->UpdateButtons();
  EXPECT_TRUE(SaveWindowShot(bar->m_hWnd, ShotPath("toolbar_send_bar.png").c_str()));
  EXPECT_EQ(Strings{}, Sent());
}
