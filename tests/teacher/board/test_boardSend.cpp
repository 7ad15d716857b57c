// The board's delivery commands against the stand-in school server: the send menus, each
// send's parameters and file, its request and the new lesson it shows, ending the running
// activity from the send button and from "終了" (every activity and answer, failed ends),
// resending to picked students, the save notice and the text commands handed to the bar.
#include "support/BoardFixture.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_window.h"
#include "support/shot_path.h"
#include "picture/image.h"
#include "teacher/app/BoxDriver.h"
#include "teacher/app/SendMenu.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/dlgStrokeController.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/tools/CTextMkShare.h"
#include "teacher/connect/WindowShot.h"
#include "teacher/tools/CSendWorkSheet.h"

namespace {

std::deque<int>& Answers() {
  static std::deque<int> answers;
  return answers;
}

// Records every box and answers with the next scripted button (1 yes/OK, 2 cancel, 3 the
// third button); OK when nothing is scripted.
int ScriptedBox(const char* text, unsigned) {
  Boxes().push_back(text);
  if (Answers().empty()) return IDOK;
  int answer = Answers().front();
  Answers().pop_front();
  return answer;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class BoardSend : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    fixture_ = std::make_unique<SchoolServerFixture>();
    ASSERT_TRUE(fixture_->Started());
    ASSERT_TRUE(fixture_->LogIn());
    g_appBoxHook = ScriptedBox;
    Answers().clear();
    Boxes().clear();
    g_boardSleep = [](unsigned) {};
    pictures_ = temp_.Path() + "caps";
    CreateDirectoryA(pictures_.c_str(), nullptr);
    CreateDirectoryA((temp_.Path() + "work\\log").c_str(), nullptr);
    theApp.m_selectImagePath = pictures_.c_str();
    theApp.m_distributionRoot = (temp_.Path() + "dist").c_str();
    theApp.m_sendImageFormat = ".png";
    theApp.m_autoSend = 1;
    theApp.m_autoNotChanges = 0;
    theApp.m_captureTarget = 0;
    fixture_->server.SetLessonRoot(root_);
  }
  void TearDown() override {
    Board::TearDown();
    fixture_.reset();
    g_boardSleep = nullptr;
    theApp.m_autoSend = 0;
    for (const char* key : {"SendImageBtn", "CollectsMode", "WksSend", "Camera"})
      theApp.WriteProfileString("Config", key, nullptr);
  }

  standin::SchoolServer& Server() { return fixture_->server; }

  // "route at" of each request since the last call, session checks and the text
  // delivery's state query left out; the client's one retry of a cut request counts once.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const standin::RecordedRequest& r : Server().Requests()) {
      if (r.path.find("demologin") != std::string::npos || r.Field("at") == "findLessonInfo") continue;
      std::string route = r.path.substr(r.path.rfind('/') + 1);
      route = route.substr(0, route.find('-'));
      std::string item = route + " " + r.Field("at") + (r.HasField("studentUserId") ? " " + r.Field("studentUserId") : "");
      if (out.empty() || out.back() != item || !cut_) out.push_back(item);
    }
    Server().ClearRequests();
    return out;
  }
  standin::RecordedRequest LastRequest() {
    std::vector<standin::RecordedRequest> all = Server().Requests();
    for (size_t i = all.size(); i-- > 0;)
      if (all[i].path.find("demologin") == std::string::npos) return all[i];
    return {};
  }
  // A running activity started at the server as the tool bar starts it.
  void Start(int activity) {
    char arg[32];
    switch (activity) {
      case 9: strcpy(arg, "x.png"); theApp.ServerRequest(1, arg); break;
      case 19: strcpy(arg, "4"); theApp.ServerRequest(11, arg); theApp.SetActivity(19); break;
      case 29: strcpy(arg, "w.png"); theApp.ServerRequest(21, arg); break;
      case 35: strcpy(arg, "restartStart"); theApp.ServerRequest(30, arg); break;
      case 39: strcpy(arg, "restartShare"); theApp.ServerRequest(30, arg); break;
    }
    ASSERT_EQ(activity, theApp.Activity());
    Server().ClearRequests();
  }
  void Command(UINT id) { board_->SendMessage(WM_COMMAND, id, 0); }
  bool BoardShown() { return board_->m_hWnd && board_->IsWindowVisible(); }

  std::unique_ptr<SchoolServerFixture> fixture_;
  std::string pictures_;
  bool cut_ = false;  // a fault cuts the connection: the client tries once more
};

const char kCutBox[] = "サーバへの接続に失敗しました。";

using Strings = std::vector<std::string>;

// Each menu send: the request's send parameters, the picture in the picture folder, the
// parameters afterwards, and the lesson the board shows then (the server's new one, except
// for a distribution only).
TEST_F(BoardSend, EachSendItsParametersFileRequestAndLesson) {
  struct Case {
    UINT command;
    const char* paintMode;
    bool strokes;
    bool picture;
    int modeAfter;
    bool newLesson;
  } cases[] = {
      {32780, "1", false, true, 1, true},  {32775, "1", true, true, 1, true},
      {32793, "3", false, true, 3, false}, {32777, "2", false, false, 1, true},
      {32776, "2", true, false, 1, true},
  };
  Open();
  int lesson = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Server().SetRunningActivity("t01", {});
    theApp.SetActivity(0);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_paintMode = 5;
      theApp.m_strokeFlag = false;
    }
    CString before = CurrentLessonFolder();
    Command(c.command);
    standin::RecordedRequest r = LastRequest();
    EXPECT_EQ(Strings{"paintboard start"}, Sent());
    EXPECT_EQ(c.paintMode, r.Field("paintMode"));
    EXPECT_EQ(c.strokes, r.HasField("strokeFlg"));
    if (c.picture) {
      EXPECT_TRUE(Exists(pictures_ + "\\" + r.Field("distributionImgPath"))) << r.Field("distributionImgPath");
    } else {
      EXPECT_FALSE(r.HasField("distributionImgPath"));
    }
    ++lesson;
    EXPECT_EQ(9, theApp.Activity());
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ(c.modeAfter, theApp.m_paintMode);
    EXPECT_FALSE(theApp.m_strokeFlag);
    EXPECT_FALSE(theApp.m_worksheetFlag);
    if (c.newLesson)
      EXPECT_EQ(root_ + std::to_string(lesson) + "\\", std::string(theApp.m_lessonFolder));
    else
      EXPECT_EQ(std::string(before), std::string(theApp.m_lessonFolder));
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A send during a running activity first asks, ends it, then sends; a cancel sends
// nothing; a failed end says so, sends nothing more and takes the activity back.
TEST_F(BoardSend, SendEndsTheRunningActivityFirst) {
  Open();
  Start(9);
  Command(32780);
  EXPECT_EQ((Strings{"paintboard end", "paintboard start"}), Sent());
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ("画像配信を締め切り、\n\n今の画面を配信しますか?", Boxes()[0]);
  EXPECT_EQ(0u, Boxes()[1].find("画像配信を締め切りました。\n\n"));

  Boxes().clear();
  Answers() = {2};
  Command(32780);
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(9, theApp.Activity());

  // A refused end (the connection itself stays): the session check gives the activity back.
  Boxes().clear();
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::Status;
  Server().SetFault("classworkteacher/paintboard-start-async.action", refused);
  Command(32777);
  Server().ClearFaults();
  EXPECT_EQ(Strings{"paintboard end"}, Sent());
  ASSERT_EQ(3u, Boxes().size());
  EXPECT_EQ("画像配信を締め切り、\n\n今の画面を配信しますか?", Boxes()[0]);
  EXPECT_EQ(0u, Boxes()[1].find(kCutBox));  // the client's own box
  EXPECT_EQ("接続が切れました。", Boxes()[2]);
  EXPECT_EQ(9, theApp.Activity());  // the server still runs it
}

// "送信" during an activity: its question, and for a text delivery share or end.
TEST_F(BoardSend, SendButtonEndsOrSharesTheActivity) {
  struct Case {
    int activity;
    int answer;
    const char* question;
    Strings sent;
    int after;
  } cases[] = {
      {35, 1, "テキスト配信を締め切り共有モードにしますか?", {"social stop"}, 39},
      {35, 3, "テキスト配信を締め切り共有モードにしますか?", {"social stop", "social finish"}, 0},
      {35, 2, "テキスト配信を締め切り共有モードにしますか?", {}, 35},
      {9, 1, "画像配信を締め切りますか?", {"paintboard end"}, 0},
      {19, 1, "アンケートを締め切りますか?", {"update stop"}, 0},
      {39, 2, "テキスト共有を終了しますか?", {}, 39},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question + std::to_string(c.answer));
    Start(c.activity);
    Boxes().clear();
    Answers() = {c.answer};
    Command(1040);
    EXPECT_EQ(c.sent, Sent());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(c.question, Boxes()[0]);
    EXPECT_EQ(c.after, theApp.Activity());
    Server().SetRunningActivity("t01", {});
    theApp.SetActivity(0);
  }
}

// "終了": the question per activity, what each answer sends, whether the board ends.
TEST_F(BoardSend, EndAsksPerActivityAndAnswer) {
  const char* kPicture = "　　　　　*** 画像配信中です。***\n\n締切って戻りますか?　締切らないで戻りますか?";
  struct Case {
    int activity;
    int answer;
    const char* question;
    Strings sent;
    bool closed;
    int after;
  } cases[] = {
      {9, 1, kPicture, {"paintboard end"}, true, 0},
      {9, 3, kPicture, {}, true, 9},
      {9, 2, kPicture, {}, false, 9},
      {19, 1, "　　　　　*** アンケート中です。***\n\n締切って戻りますか?　締切らないで戻りますか?", {"update stop"}, true, 0},
      {29, 1, "　　　　　*** ワークシート配信中です。***\n\n締切って戻りますか?　締切らないで戻りますか?",
       {"homework endHomework"}, true, 0},
      {35, 1, "　　　　　*** テキスト配信中です。***\n\n共有にして戻りますか?　終了して戻りますか?", {"social finish"}, true, 0},
      {35, 3, "　　　　　*** テキスト配信中です。***\n\n共有にして戻りますか?　終了して戻りますか?", {"social stop"}, true, 39},
      {39, 1, "　　　　　*** テキスト共有中です。***\n\n終了して戻りますか?　終了しないで戻りますか?", {"social finish"}, true, 0},
      {39, 3, "　　　　　*** テキスト共有中です。***\n\n終了して戻りますか?　終了しないで戻りますか?", {}, true, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.activity) + "/" + std::to_string(c.answer));
    Open();
    Start(c.activity);
    Boxes().clear();
    Answers() = {c.answer};
    Command(1041);
    EXPECT_EQ(c.sent, Sent());
    EXPECT_EQ(Strings{c.question}, Boxes());
    EXPECT_EQ(c.closed, !BoardShown());
    EXPECT_EQ(c.after, theApp.Activity());
    Close();
    Server().SetRunningActivity("t01", {});
    theApp.SetActivity(0);
  }
}

// A failed end leaves the board open, says so, and the activity is the server's again.
TEST_F(BoardSend, FailedEndKeepsTheBoardAndTheActivity) {
  Open();
  Start(29);
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::Status;
  Server().SetFault("classworkteacher/homework-distribution-async.action", refused);
  Command(1041);
  Server().ClearFaults();
  EXPECT_EQ(Strings{"homework endHomework"}, Sent());
  ASSERT_EQ(3u, Boxes().size());
  EXPECT_EQ(0u, Boxes()[1].find(kCutBox));
  EXPECT_EQ("接続が切れました。", Boxes()[2]);
  EXPECT_TRUE(BoardShown());
  EXPECT_EQ(29, theApp.Activity());
  EXPECT_NE(std::string::npos, LogSinceStart().find("request 29 failed"));

  // A cut connection logs the teacher out (the client's rule): the board stays open.
  Server().ClearFaults();
  Sent();
  Boxes().clear();
  standin::Fault cut;
  cut.kind = standin::Fault::Kind::CloseNoReply;
  Server().SetFault("classworkteacher/homework-distribution-async.action", cut);
  cut_ = true;
  Command(1041);
  Server().ClearFaults();
  EXPECT_EQ(Strings{"homework endHomework"}, Sent());
  EXPECT_EQ("接続が切れました。", Boxes().back());
  EXPECT_TRUE(BoardShown());
}

// Opened to mirror the peer, "終了" closes at once; no activity or no session: no question.
TEST_F(BoardSend, EndWithoutQuestion) {
  Open();
  Start(9);
  theApp.SetPendingWindowKind(1);
  Command(1041);
  theApp.SetPendingWindowKind(0);
  EXPECT_FALSE(BoardShown());
  Close();
  Server().SetRunningActivity("t01", {});
  theApp.SetActivity(0);
  Open();
  Command(1041);
  EXPECT_FALSE(BoardShown());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Strings{}, Sent());
}

// Resend: one request per picked student in the order of the cells, each unpicked as it
// goes; a broken connection stops at that student; "ON" collects from everybody.
TEST_F(BoardSend, ResendOrderFailureAndCollectMode) {
  // A lesson folder without a number belongs to whatever runs.
  SetLesson(lesson_folder::MakeDemoLesson(root_, "demo", 20, 120, 80, 1));
  Open();
  Start(9);
  auto pick = [&](std::vector<int> positions) {
    for (int i : positions) board_->m_grid.Shown()[static_cast<size_t>(i)]->m_picked = 1;
  };
  auto users = [&]() {
    std::vector<std::string> ids;
    for (const standin::RecordedRequest& r : Server().Requests())
      if (r.Field("at") == "resendStudentImg" && (ids.empty() || ids.back() != r.Field("studentUserId")))
        ids.push_back(r.Field("studentUserId"));
    return ids;
  };
  pick({4, 1, 7});
  Command(1029);
  EXPECT_EQ((Strings{"1002", "1005", "1008"}), users());
  EXPECT_EQ(Strings{"選択した学習者に再送要求しますか?"}, Boxes());
  EXPECT_EQ(0, board_->m_grid.CountPicked());
  EXPECT_TRUE(board_->m_grid.Shown()[4]->m_itemPath.IsEmpty());
  EXPECT_FALSE(board_->m_grid.Shown()[5]->m_itemPath.IsEmpty());

  // The first reply comes slowly; meanwhile the connection breaks for the rest.
  Server().ClearRequests();
  Boxes().clear();
  standin::Fault slow;
  slow.kind = standin::Fault::Kind::Segmented;
  slow.segment = 4;
  slow.pauseMs = 40;
  Server().SetFault("classworkteacher/paintboard-start-async.action", slow);
  std::thread breaker([&] {
    for (int i = 0; i < 500 && users().empty(); ++i) Sleep(10);
    standin::Fault cut;
    cut.kind = standin::Fault::Kind::CloseNoReply;
    Server().SetFault("classworkteacher/paintboard-start-async.action", cut);
  });
  pick({10, 11, 12});
  Command(1029);
  breaker.join();
  Server().ClearFaults();
  EXPECT_EQ((Strings{"1011", "1012"}), users());
  ASSERT_EQ(3u, Boxes().size());
  EXPECT_EQ("選択した学習者に再送要求しますか?", Boxes()[0]);
  EXPECT_EQ(0u, Boxes()[1].find(kCutBox));
  EXPECT_EQ("接続が切れました。", Boxes()[2]);
  EXPECT_TRUE(board_->m_grid.Shown()[10]->m_itemPath.IsEmpty());
  EXPECT_FALSE(board_->m_grid.Shown()[12]->m_itemPath.IsEmpty());
  EXPECT_EQ(0, board_->m_grid.CountPicked());

  struct Case {
    const char* mode;
    Strings boxes;
    Strings sent;
  } cases[] = {
      {"ON", {"全員の未回収データを回収しますか?"}, {"paintboard collectUserData"}},
      {"off", {"未選択です。再送要求する学習者にチェックしてください。"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    theApp.WriteProfileString("Config", "CollectsMode", c.mode);
    Sent();
    Boxes().clear();
    Command(1029);
    EXPECT_EQ(c.boxes, Boxes());
    EXPECT_EQ(c.sent, Sent());
  }
}

// Resend refusals, in the order they are checked.
TEST_F(BoardSend, ResendRefusals) {
  Open();
  Command(1029);
  EXPECT_EQ(Strings{"送信中ではありません。"}, Boxes());
  Start(9);  // paintboard number 1 or so, while "12_demo" is lesson 12
  Boxes().clear();
  Command(1029);
  EXPECT_EQ(Strings{"この一覧は、送信中の一覧ではありません。"}, Boxes());
  theApp.m_autoSend = 0;
  Boxes().clear();
  Command(1029);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Strings{}, Sent());
}

// The send menus the board opens on "送信" as the teacher sees them, by the settings.
struct MenuCase {
  const char* sendImageBtn;
  bool session;
  bool worksheets;
  std::vector<unsigned> items;
};

std::vector<unsigned>* g_menuItems = nullptr;
HHOOK g_menuHook = nullptr;

LRESULT CALLBACK WatchMenu(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_INITMENUPOPUP && g_menuItems)
    *g_menuItems = MenuItemIds(reinterpret_cast<HMENU>(message->wParam));
  return CallNextHookEx(g_menuHook, code, wParam, lParam);
}

TEST_F(BoardSend, SendMenusBySettings) {
  const MenuCase cases[] = {
      {"3", true, false, {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32782, 0, 32792}},
      {"3", true, true, {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32786, 0, 32782, 0, 32792}},
      {"1", true, false, {32793, 0, 32780, 0, 32777, 0, 32782, 0, 32792}},
      {"2", true, false, {32793, 0, 32775, 0, 32776, 0, 32782, 0, 32792}},
      {"3", false, false, {0, 32782, 0, 32792}},  // a leading separator stays
      {"5", true, false, {}},
  };
  Open();
  std::vector<unsigned> items;
  g_menuItems = &items;
  g_menuHook = SetWindowsHookExA(WH_CALLWNDPROC, WatchMenu, nullptr, GetCurrentThreadId());
  bool shot = false;
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(std::string(c.sendImageBtn) + (c.session ? " session" : "") + (c.worksheets ? " worksheets" : ""));
    theApp.WriteProfileString("Config", "SendImageBtn", c.sendImageBtn);
    theApp.WriteProfileString("Config", "WksSend", c.worksheets ? "on" : "off");
    SetSession(c.session ? "S1" : "");
    items.clear();
    static bool s_shot;
    s_shot = !shot;
    // The menu runs its own loop: a timer photographs it once it shows and closes it.
    static int s_ticks;
    s_ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND menu = FindWindowA("#32768", nullptr);
      if (!(menu && IsWindowVisible(menu)) && ++s_ticks < 1500) return;  // at most 30 s
      KillTimer(nullptr, id);
      if (s_shot) SaveWindowShot(GetDesktopWindow(), ShotPath("board_send_menu.png").c_str());
      EndMenu();
    });
    POINT at = {200, 200};
    board_->OnContextMenu(board_->GetDlgItem(1040), CPoint(at.x, at.y));
    KillTimer(nullptr, timer);
    shot = shot || !c.items.empty();
    EXPECT_EQ(c.items, items);
  }
  // Another control has no menu.
  items.clear();
  board_->OnContextMenu(board_->GetDlgItem(1041), CPoint(200, 200));
  EXPECT_TRUE(items.empty());
  UnhookWindowsHookEx(g_menuHook);
  g_menuItems = nullptr;
  EXPECT_TRUE(Exists(ShotPath("board_send_menu.png")));
}

// With [Config] SendImageBtn "0" the send button sends the grid at once, paint mode 1.
TEST_F(BoardSend, SendButtonWithoutMenuSendsAtOnce) {
  theApp.WriteProfileString("Config", "SendImageBtn", "0");
  Open();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_paintMode = 2;
  }
  Command(1040);
  EXPECT_EQ("1", LastRequest().Field("paintMode"));
  EXPECT_EQ(Strings{"paintboard start"}, Sent());
}

// "画面の保存": the picture in the log folder and the notice naming it, for five seconds.
// A folder that takes no picture: the teacher is told which before any question, the
// running distribution goes on and nothing is sent; a screen save says no "保存しました".
TEST_F(BoardSend, PictureThatCannotBeSavedEndsNothingAndSaysSo) {
  Open();
  // Below a file: no folder can be made there.
  temp_.Write("file", "");
  const std::string missing = temp_.Path() + "file\\gone";
  theApp.m_selectImagePath = missing.c_str();
  for (UINT command : {32780u, 32775u, 32793u}) {
    SCOPED_TRACE(command);
    Start(9);
    Boxes().clear();
    Command(command);
    EXPECT_EQ(Strings{"画像を保存できません。\n( " + missing + " )\n保存先のフォルダとアクセス権を確認してください。"},
              Boxes());
    EXPECT_EQ(Strings{}, Sent());
    EXPECT_EQ(9, theApp.Activity());
    EXPECT_TRUE(BoardShown());
  }
  theApp.m_selectImagePath = pictures_.c_str();

  static bool s_noticeShown;
  s_noticeShown = false;
  dlgPresentBoard::s_saveNoticeShown = [](CWnd*) { s_noticeShown = true; };
  const CString workFolder = theApp.m_workFolder;
  theApp.m_workFolder = (missing + "\\").c_str();
  Boxes().clear();
  Command(32792);
  theApp.m_workFolder = workFolder;
  dlgPresentBoard::s_saveNoticeShown = nullptr;
  EXPECT_FALSE(s_noticeShown);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(0u, Boxes()[0].find("画像を保存できません。\n( " + missing + "\\log )")) << Boxes()[0];
}

// A session check whose reply gives no session: the blank sheet starts nothing, sets no
// activity and the board stays on its lesson.
TEST_F(BoardSend, BlankSheetWithoutSessionStartsNothing) {
  Open();
  const CString before = CurrentLessonFolder();
  standin::Fault refuse;
  refuse.kind = standin::Fault::Kind::RefuseSession;
  Server().SetFault("slatehouse/demologin-async.action", refuse);
  Command(32777);
  Server().ClearFaults();
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(Strings{"この先生はログインしていません。\nログインしてください。"}, Boxes());
  EXPECT_EQ(0, theApp.Activity());
  EXPECT_STREQ(before.GetString(), CurrentLessonFolder().GetString());
  EXPECT_TRUE(BoardShown());
}

TEST_F(BoardSend, SaveScreenKeepsThePictureAndSaysWhere) {
  Open();
  static std::string s_text;
  static std::vector<unsigned> s_waits;
  s_text.clear();
  s_waits.clear();
  g_boardSleep = [](unsigned ms) { s_waits.push_back(ms); };
  dlgPresentBoard::s_saveNoticeShown = [](CWnd* notice) {
    char text[256] = {};
    GetDlgItemTextA(notice->m_hWnd, 1201, text, sizeof text);
    s_text = text;
    SaveWindowShot(notice->m_hWnd, ShotPath("board_save_notice.png").c_str());
  };
  Command(32792);
  dlgPresentBoard::s_saveNoticeShown = nullptr;
  EXPECT_EQ("画面キャプチャを保存しました。\n(" + temp_.Path() + "work\\log)", s_text);
  EXPECT_EQ((std::vector<unsigned>{500, 5000}), s_waits);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((temp_.Path() + "work\\log\\*.png").c_str(), &found);
  EXPECT_NE(INVALID_HANDLE_VALUE, find);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(0, theApp.m_captureTarget);
}

// The text commands go to the tool bar; the board stays on its lesson since nothing was
// sent.
TEST_F(BoardSend, TextCommandsGoToTheBar) {
  RecordingWindow main;
  CWnd* savedMain = theApp.m_pMainWnd;
  theApp.m_pMainWnd = &main;
  Open();
  theApp.m_textSendResult = 2;
  CString before = CurrentLessonFolder();
  Command(32788);
  Command(32790);
  theApp.m_pMainWnd = savedMain;
  EXPECT_EQ((std::vector<WPARAM>{32789, 32790}), main.Commands());
  EXPECT_EQ(std::string(before), std::string(CurrentLessonFolder()));
}

}  // namespace

namespace {

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The pixels of a picture file of the stroke colour (within a tolerance).
int StrokePixels(const std::string& path) {
  Image image;
  if (!image.LoadFile(path.c_str(), true, 1)) return -1;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, image.Width(), image.Height());
  HGDIOBJ old = SelectObject(dc, bitmap);
  image.Draw(dc, 0, 0, image.Width(), image.Height());
  int n = 0;
  for (int y = 0; y < image.Height(); y += 2)
    for (int x = 0; x < image.Width(); x += 2) {
      COLORREF c = GetPixel(dc, x, y);
      n += abs(GetRValue(c) - 0xC0) < 40 && abs(GetGValue(c) - 0x40) < 40 && abs(GetBValue(c) - 0x20) < 40;
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return n;
}

}  // namespace

// A send from the selection display: the grid as shown goes out, and the board leaves the
// selection display for the collection (AutoNotChanges 0).
TEST_F(BoardSend, SendFromTheSelectionDisplay) {
  Open();
  for (int i : {0, 1}) board_->m_grid.Shown()[static_cast<size_t>(i)]->m_picked = 1;
  board_->SetSelectionMode(true);
  Pump();
  ASSERT_TRUE(board_->m_grid.IsSelectionDisplay());
  Command(32780);
  standin::RecordedRequest r = LastRequest();
  EXPECT_EQ(Strings{"paintboard start"}, Sent());
  EXPECT_FALSE(board_->m_grid.IsSelectionDisplay());
  std::string picture = pictures_ + "\\" + r.Field("distributionImgPath");
  ASSERT_TRUE(Exists(picture));
  if (UnderWine())
    GTEST_SKIP() << "Wine's screen copy of the grid does not hold what its Direct2D target drew, so the "
                    "replayed strokes are not in the captured picture here";
  EXPECT_GT(StrokePixels(picture), 20);
}

// A worksheet from the board: the picture goes to the worksheet folder, the distribution
// starts, its progress runs until the teacher ends it there, and the flag is down again;
// a cancelled one opens no progress.
TEST_F(BoardSend, WorksheetSendRunsItsProgress) {
  BoxDriver driver;
  Open();
  driver.When(BoxDriver::Is<CSendWorkSheet>(), [](CWnd* box) { BoxDriver::Click(box, IDOK); });  // "配信の終了"
  Command(32786);
  standin::RecordedRequest start;
  for (const standin::RecordedRequest& r : Server().Requests())
    if (r.Field("at") == "startDistribution") start = r;
  Strings sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ("homework startDistribution", sent.front());
  EXPECT_EQ("homework endHomework", sent.back());
  EXPECT_TRUE(Exists(temp_.Path() + "dist\\dist\\" + start.Field("distributionFileName")))
      << start.Field("distributionFileName");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_FALSE(theApp.m_worksheetFlag);
  }
  // A send cancelled at its question starts no worksheet: no progress opens.
  Start(9);
  Answers() = {2};
  bool progressOpened = false;
  auto notTheBoard = [](CWnd* box) { return dynamic_cast<dlgPresentBoard*>(box) == nullptr; };
  driver.When(notTheBoard, [&progressOpened](CWnd* box) {
    progressOpened = dynamic_cast<CSendWorkSheet*>(box) != nullptr;
    if (progressOpened) BoxDriver::Click(box, IDOK);
  });
  Command(32786);
  EXPECT_FALSE(progressOpened);
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(9, theApp.Activity());
}

// "領域" during a text delivery opens the share options (told whether the selection display
// is on) and sends nothing.
TEST_F(BoardSend, AreaDuringATextDeliveryOpensTheShareOptions) {
  Open();
  Start(35);
  static int opened;
  static int selectionFlag;
  opened = 0;
  selectionFlag = -1;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (stack.empty() || stack.back().kind != 21 || !IsWindowVisible(stack.back().hwnd)) return;
    ++opened;
    selectionFlag = static_cast<CTextMkShare*>(stack.back().wnd)->m_fromBoardTextMode;
    PostMessage(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  Command(1039);
  KillTimer(nullptr, timer);
  EXPECT_EQ(1, opened);
  EXPECT_EQ(0, selectionFlag);
  EXPECT_EQ(Strings{}, Boxes());
  EXPECT_EQ(Strings{}, Sent());
  EXPECT_EQ(35, theApp.Activity());
}

// "領域" in the selection display hides the playback bar while the area tool runs; every
// way out that never reaches the tool shows it again.
TEST_F(BoardSend, AreaGivesThePlaybackBarBackOnEveryEarlyReturn) {
  strokeViewerHelper::s_createController = CreateStrokeController;
  Open();
  for (int i : {0, 1}) board_->m_grid.Shown()[static_cast<size_t>(i)]->m_picked = 1;
  board_->SetSelectionMode(true);
  Pump();
  ASSERT_TRUE(board_->m_grid.IsSelectionDisplay());
  ASSERT_NE(nullptr, board_->m_grid.m_controller);
  const HWND bar = board_->m_grid.m_controller->GetHwnd();
  ASSERT_TRUE(IsWindowVisible(bar));
  // The text share options, when they open, are cancelled.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    std::vector<WindowStackEntry> stack = theApp.CopyWindowStack();
    if (!stack.empty() && stack.back().kind == 21 && IsWindowVisible(stack.back().hwnd))
      PostMessage(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
  });
  standin::Fault refused;
  refused.kind = standin::Fault::Kind::Status;
  struct Case {
    const char* name;
    int activity;          // started first (0: none)
    const char* faulted;   // a route that refuses
    std::deque<int> answers;
  } cases[] = {
      {"session check fails", 0, "demologin-async.action", {}},
      {"question cancelled", 9, nullptr, {2}},
      {"end refused", 29, "classworkteacher/homework-distribution-async.action", {1}},
      {"text share options", 35, nullptr, {}},
  };
  for (const Case& c : cases) {
    if (c.activity) Start(c.activity);
    if (c.faulted) Server().SetFault(c.faulted, refused);
    Answers() = c.answers;
    Command(1039);
    Server().ClearFaults();
    Pump();
    EXPECT_TRUE(IsWindowVisible(bar)) << c.name;
    EXPECT_TRUE(board_->m_grid.IsSelectionDisplay()) << c.name;
  }
  KillTimer(nullptr, timer);
  Close();
  strokeViewerHelper::s_createController = nullptr;
}
