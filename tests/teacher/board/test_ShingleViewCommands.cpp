// The enlarged view's commands against the stand-in school server and a board-link peer of
// the test's own: the send menu, the questions that end a running activity and what stops
// a command, the capture sent as a picture, to the blackboard PC or as 401/402, the shown
// text copied and distributed, and the file choice handed to the tool bar.
#include "view_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/lesson_folder.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/SendMenu.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/tools/LocalClock.h"

namespace {

using lesson_folder::MakeSolidPng;

const std::string kStrokes = lesson_folder::MakeStrokeFile(3, 0xFF2040C0);

// Answers the next box (message box kind) with a button and keeps its text.
ViewScript::Step Box(int button) {
  // The button is captured by value, since the step runs after Box has returned. The text is kept
  // before the command is posted, as the answer closes the box.
  return {WindowKindMessageBox, [button](CWnd* box) {
            ViewScript::Seen().push_back(static_cast<CMessageBox*>(box)->m_message.GetString());
            box->PostMessage(WM_COMMAND, button, 0);
          }};
}

class Commands : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    server_ = new SchoolServerFixture;
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->LogIn());
    pictures_ = temp_.Path() + "pic";
    CreateDirectoryA(pictures_.c_str(), nullptr);
    theApp.m_selectImagePath = pictures_.c_str();
    theApp.m_distributionRoot = (temp_.Path() + "root").c_str();
    theApp.m_sendImageFormat = ".png";
    // With 1 a saved capture is also distributed, with 0 only kept. m_autoNotChanges 0 lets the
    // view close after a send; 1 keeps it open and shows a notice.
    theApp.m_autoSend = 1;
    theApp.m_autoNotChanges = 0;
    ViewScript::Seen().clear();
  }
  void TearDown() override {
    Close();
    delete server_;
    theApp.m_autoSend = 0;
    theApp.m_captureTarget = 0;
    g_localClock = nullptr;
    // A null value removes the key, so no setting of a test stays behind in the profile.
    for (const char* key : {"SendImageBtn", "WksSend", "Camera"}) theApp.WriteProfileString("Config", key, nullptr);
    ViewTest::TearDown();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMarkPath = "";
    theApp.m_activity = 0;
    theApp.m_textMode = 0;
  }
  // Finds recorded requests whose path contains the action, so "paintboard-start" also matches
  // "paintboard-start-async.action". Without at, the path alone decides, which suits checks that
  // nothing was sent; with it, the request's field at must have that value too.
  std::vector<standin::RecordedRequest> Posted(const char* action, const char* at = nullptr) {
    std::vector<standin::RecordedRequest> out;
    for (const standin::RecordedRequest& r : server_->server.Requests())
      if (r.path.find(action) != std::string::npos && (!at || r.Field("at") == at)) out.push_back(r);
    return out;
  }
  int SavedPictures() {
    int n = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((pictures_ + "\\*.png").c_str(), &data);
    // No match, or no folder, counts as 0. Otherwise FindFirstFile has already delivered the first
    // entry, hence the counting before the first FindNextFile.
    if (find == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(find, &data));
    FindClose(find);
    return n;
  }
  void SetActivity(int activity, const char* paintboardId = "", const char* readingId = "") {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = activity;
    theApp.m_paintboardId = paintboardId;
    theApp.m_socialReadingId = readingId;
  }
  std::string PictureWork() { return AddFile("s000123_20140501.png", MakeSolidPng(233, 136, RGB(200, 40, 40))); }

  SchoolServerFixture* server_ = nullptr;
  std::string pictures_;
};

// --- send menu ---

TEST_F(Commands, SendMenuByTheSettingsAndTheSituation) {
  struct Row {
    const char* name;
    bool loggedIn;
    // Chooses the menu: 3, 1 and 2 give the menus 130, 131 and 132, 5 none. Logged out, 3 gives
    // the short menu of the first row instead.
    const char* sendImageBtn;
    const char* wksSend;
    bool blackboard;
    bool textMarking;
    std::vector<unsigned> items;  // in order, separators left out
  } rows[] = {
      {"logged out", false, "3", "off", false, false, {32782, 32792}},
      {"menu 130", true, "3", "off", false, false, {32793, 32780, 32775, 32777, 32776, 32782}},
      {"menu 131", true, "1", "off", false, false, {32793, 32780, 32777, 32782}},
      {"menu 132", true, "2", "off", false, false, {32793, 32775, 32776, 32782}},
      {"no menu", true, "5", "off", false, false, {}},
      {"worksheet, blackboard, texts", true, "1", "on", true, true,
       {32793, 32780, 32777, 32786, 32787, 32788, 32790, 32782}},
  };
  for (const Row& row : rows) {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_sessionId = row.loggedIn ? "S1" : "";
      theApp.m_peerHost = row.blackboard ? "127.0.0.1" : "";
      theApp.m_textMarkPath = row.textMarking ? "C:\\tm\\{<}\\" : "";
    }
    theApp.m_boardPath = row.blackboard ? "C:\\board" : "";
    theApp.WriteProfileString("Config", "SendImageBtn", row.sendImageBtn);
    theApp.WriteProfileString("Config", "WksSend", row.wksSend);
    SendMenuContext context = SendMenuContextFromApp(theApp);
    context.dropSaveScreen = true;
    HMENU bar = nullptr;
    HMENU popup = LoadSendMenu(ChooseSendMenu(context), &bar);
    std::vector<unsigned> items;
    for (unsigned id : MenuItemIds(popup))
      if (id) items.push_back(id);
    if (bar) DestroyMenu(bar);
    EXPECT_EQ(row.items, items) << row.name;
  }
}

TEST_F(Commands, SendButtonWithSettingZeroDistributesAtOnce) {
  // With 0 the send button opens no menu: one click saves one picture, starts the distribution and
  // closes the view.
  theApp.WriteProfileString("Config", "SendImageBtn", "0");
  NewView(PictureWork());
  ViewScript script({{WindowKindShingleView, [](CWnd* view) { view->PostMessage(WM_COMMAND, 1222, 0); }}});
  EXPECT_EQ(kViewClosed, view_->DoModal());
  ASSERT_EQ(1u, Posted("paintboard-start", "start").size());
  EXPECT_EQ(1, SavedPictures());
  // Back to the board: it heard of it once.
  std::vector<WPARAM> commands = parent_.Commands();
  std::string list;
  for (WPARAM id : commands) list += std::to_string(id) + " ";
  // Counted, not just looked for: sending and closing both lie on this path, and the board must
  // not hear 1046 twice.
  EXPECT_EQ(1, std::count(commands.begin(), commands.end(), 1046u)) << list;
}

// --- picture distribution ---

TEST_F(Commands, StrokeSendFromThePlayerSendsAPlainPicture) {
  std::string work = PictureWork();
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  NewView(work);
  // The work is open as a replay, yet the request carries no strokeFlg and m_strokeFlag stays off:
  // what goes out is the screen as a picture.
  ViewScript script({{WindowKindShingleView, [](CWnd* view) { view->PostMessage(WM_COMMAND, 32775, 0); }}});
  EXPECT_EQ(kViewClosed, view_->DoModal());
  ASSERT_EQ(1u, MadePlayers().size());
  std::vector<standin::RecordedRequest> start = Posted("paintboard-start", "start");
  ASSERT_EQ(1u, start.size());
  EXPECT_FALSE(start[0].HasField("strokeFlg"));
  EXPECT_EQ("1", start[0].Field("paintMode"));
  EXPECT_FALSE(theApp.m_strokeFlag);
  EXPECT_TRUE(parent_.Got(WM_COMMAND, 1046));
}

TEST_F(Commands, NoticeOnlyAfterTheScreenWentOut) {
  // A picture folder that cannot be made (a file is in its way): nothing is saved, so
  // nothing is told and the view stays.
  lesson_folder::WriteBytes(temp_.Path() + "blocker", "x");
  theApp.m_selectImagePath = (temp_.Path() + "blocker\\pic").c_str();
  // With this setting a successful send is followed by a notice, which must not come here.
  theApp.m_autoNotChanges = 1;
  Open(PictureWork());
  view_->OnSendPicture();
  EXPECT_TRUE(ViewScript::Seen().empty());
  EXPECT_TRUE(Posted("paintboard-start", "start").empty());
  EXPECT_FALSE(parent_.Got(WM_COMMAND, 1046));
  EXPECT_EQ(0, view_->m_notifyBoardOnClose);
  EXPECT_TRUE(view_->IsWindowVisible());
}

TEST_F(Commands, StayingOpenShowsTheNotice) {
  theApp.m_autoNotChanges = 1;
  Open(PictureWork());
  ViewScript script({Box(IDOK)});
  view_->OnSendPicture();
  ASSERT_EQ(1u, ViewScript::Seen().size());
  EXPECT_EQ("この画面を配信しました。\n\n「閉じる」で受信待ち画面になります。", ViewScript::Seen()[0]);
  // The board is not told yet: while the view stays open, the message is put off to its closing.
  EXPECT_EQ(1, view_->m_notifyBoardOnClose);
  // The distribution just started is a running activity, and during one the next button is hidden.
  EXPECT_FALSE(view_->GetDlgItem(1225)->IsWindowVisible());
  EXPECT_FALSE(parent_.Got(WM_COMMAND, 1046));
}

// What the commands' notices rest on: the application's save says whether the picture was
// saved and handed on.
TEST_F(Commands, SaveScreenImageTellsWhetherThePictureWentOut) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen's DC: a fresh memory DC holds a one-pixel monochrome bitmap, and a bitmap
  // compatible with it would be monochrome as well.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
  HGDIOBJ old = SelectObject(memory, bitmap);
  lesson_folder::WriteBytes(temp_.Path() + "blocker", "x");
  struct Row {
    const char* name;
    int autoSend;
    bool loggedIn;
    bool serverAnswers;
    bool folderUsable;
    // True when nothing went wrong, which includes auto-send 0, where the picture is only kept.
    // Each false row has one fault alone: no login, no answer or a folder that cannot be made.
    bool result;
  } rows[] = {{"distributed", 1, true, true, true, true},
              {"kept only", 0, true, true, true, true},
              {"not logged in", 1, false, true, true, false},
              {"no answer", 1, true, false, true, false},
              {"not saved", 1, true, true, false, false}};
  for (const Row& row : rows) {
    // Logging in again undoes the emptied session of an earlier row; the faults are cleared at the
    // end of each pass for the same reason.
    if (row.loggedIn) {
      ASSERT_TRUE(server_->LogIn());
    } else {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_sessionId.Empty();
      theApp.m_loginId.Empty();
    }
    theApp.m_autoSend = row.autoSend;
    theApp.m_selectImagePath = row.folderUsable ? pictures_.c_str() : (temp_.Path() + "blocker\\pic").c_str();
    if (!row.serverAnswers)
      server_->server.SetFault("paintboard-start-async.action", standin::Fault{standin::Fault::Kind::CloseNoReply});
    EXPECT_EQ(row.result, theApp.SaveScreenImage(memory, 40, 30, 0, 0)) << row.name;
    server_->server.ClearFaults();
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// --- ending a running activity first ---

TEST_F(Commands, QuestionsNameTheRunningActivity) {
  struct Row {
    int activity;
    // The first part names what is ended. Activity 7 has no such text, so its question begins with
    // the bare comma.
    const char* question;
  } rows[] = {{9, "画像配信を締め切り、\n\n今の画面を配信しますか?"},
              {19, "アンケートを締め切り、\n\n今の画面を配信しますか?"},
              {29, "ワークシート配信を締め切り、\n\n今の画面を配信しますか?"},
              {35, "テキスト配信を中止して終了し、\n\n今の画面を配信しますか?"},
              {39, "テキスト共有を終了し、\n\n今の画面を配信しますか?"},
              {7, "、\n\n今の画面を配信しますか?"}};
  Open(PictureWork());
  for (const Row& row : rows) {
    SetActivity(row.activity);
    ViewScript::Seen().clear();
    // Cancel has to leave everything as it was: the activity still runs, nothing is saved or sent.
    ViewScript script({Box(IDCANCEL)});
    view_->OnSendPicture();
    ASSERT_EQ(1u, ViewScript::Seen().size()) << row.activity;
    EXPECT_EQ(row.question, ViewScript::Seen()[0]);
    EXPECT_EQ(row.activity, theApp.m_activity);
  }
  EXPECT_EQ(0, SavedPictures());
  EXPECT_TRUE(Posted("paintboard-start").empty());
}

TEST_F(Commands, TextDeliveryIsEndedWithThirtyNineBeforeTheScreenGoes) {
  Open(PictureWork());
  SetActivity(35, "", "SR1");
  // OK ends the text delivery, Cancel then refuses the capture. The two steps are separate: the
  // activity is over (0) and "finish" was posted, though no picture follows.
  ViewScript script({Box(IDOK), Box(IDCANCEL)});
  view_->OnSendPicture();
  ASSERT_EQ(2u, ViewScript::Seen().size());
  EXPECT_EQ("テキスト配信を中止して終了しました。\n\nしばらくすると[OK]ボタンが表示されます。\n\n[OK]ボタンを押すと今の画面を配信します。",
            ViewScript::Seen()[1]);
  std::vector<standin::RecordedRequest> finish = Posted("social-reading", "finish");
  ASSERT_EQ(1u, finish.size());
  EXPECT_EQ("SR1", finish[0].Field("socialReadingId"));
  EXPECT_EQ(0, theApp.m_activity);
  // The notice was cancelled: nothing went out.
  EXPECT_EQ(0, SavedPictures());
}

TEST_F(Commands, EndingThatFailsStopsWithTheConnectionNotice) {
  Open(PictureWork());
  SetActivity(9, "PB1");
  // The fault hits the request that ends activity 9. The second box is then the connection notice,
  // and the capture is dropped rather than sent over an activity that may still run.
  server_->server.SetFault("paintboard-start-async.action", standin::Fault{standin::Fault::Kind::CloseNoReply});
  ViewScript script({Box(IDOK), Box(IDOK)});
  view_->OnSendPicture();
  server_->server.ClearFaults();
  ASSERT_EQ(2u, ViewScript::Seen().size());
  EXPECT_EQ("接続が切れました。", ViewScript::Seen()[1]);
  EXPECT_EQ(0, SavedPictures());
  EXPECT_TRUE(Posted("paintboard-start", "start").empty());
}

// --- blackboard ---

TEST_F(Commands, ScreenToTheBlackboardGoesAsThreeFifty) {
  std::string board = temp_.Path() + "board";
  CreateDirectoryA(board.c_str(), nullptr);
  // The picture is handed over through this folder; the peer gets only its name.
  CreateDirectoryA((board + "\\bd_img").c_str(), nullptr);
  theApp.m_boardPath = board.c_str();
  Open(PictureWork());
  std::string request;
  {
    OneShotPeer peer("OK");
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_peerHost = "127.0.0.1";
      theApp.m_peerPort.Format("%d", peer.m_port);
    }
    view_->OnSendToBlackboard();
    // The request is complete only when the peer's thread has ended, so it is read after the wait.
    WaitForSingleObject(peer.m_thread, 5000);
    request = peer.m_request;
  }
  ASSERT_EQ(0u, request.find("350 ")) << request;
  // The name lies between the four characters of "350 " and the NUL: with the NUL at 9, 9 - 4 = 5
  // characters are taken, as in "a.png".
  std::string name = request.substr(4, request.find('\0') - 4);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((board + "\\bd_img\\" + name).c_str())) << name;
  EXPECT_EQ(0, theApp.m_captureTarget);
  EXPECT_TRUE(Posted("paintboard-start").empty());
}

TEST_F(Commands, BlackboardMirrorAndClearCarryThePlayPosition) {
  std::string work = PictureWork();
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  Open(work);
  ASSERT_NE(nullptr, view_->m_player);
  // No reply, or "NONE" from a restarted blackboard PC that no longer knows this PC: the
  // teacher is told the link is gone, and the log keeps it.
  struct Row {
    UINT button;
    const char* code;
    const char* reply;
  } rows[] = {{813, "401 ", "OK"}, {815, "402 ", "OK"},  {813, "401 ", ""},
              {815, "402 ", ""},   {813, "401 ", "NONE"}, {815, "402 ", "NONE"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.button) + " answered \"" + row.reply + "\"");
    const bool served = std::string(row.reply) == "OK";
    // 813 sends the state with the player's present position, 815 with 0.
    const long long position = row.button == 813 ? view_->m_player->GetPlayPosition() : 0;
    char expected[2048] = {};
    theApp.BuildScreenState(expected, sizeof expected, position);
    MarkLog();
    ViewScript::Seen().clear();
    std::string request;
    {
      OneShotPeer peer(row.reply);
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_peerHost = "127.0.0.1";
        theApp.m_peerPort.Format("%d", peer.m_port);
      }
      // An answered command must show no box, so there is no step for one. Otherwise one box is
      // awaited and answered, without which SendMessage would not return.
      ViewScript script(served ? std::vector<ViewScript::Step>{} : std::vector<ViewScript::Step>{Box(IDOK)});
      view_->SendMessage(WM_COMMAND, row.button, 0);
      WaitForSingleObject(peer.m_thread, 5000);
      request = peer.m_request;
      EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(std::string(row.code) + expected, request.substr(0, request.find('\0')));
    EXPECT_EQ(served ? std::vector<std::string>{} : std::vector<std::string>{"接続が切れました。"}, ViewScript::Seen());
    // Exactly one of the two holds: answered, or logged as unanswered. The 3 cuts the blank off
    // the code, "401 " to "401".
    EXPECT_NE(served, LogSinceStart().find("board command " + std::string(row.code, 3) + " got no reply") != std::string::npos);
  }
}

// --- texts ---

void FixedClock(SYSTEMTIME& now) {
  now = {};
  now.wYear = 2014;
  now.wMonth = 5;
  now.wDay = 1;
  now.wHour = 10;
  now.wMinute = 30;
  now.wSecond = 0;
}

class TextCommands : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    folder_ = temp_.Path() + "tm";
    CreateDirectoryA(folder_.c_str(), nullptr);
    // A fixed time makes the copy's name predictable; Commands::TearDown takes the clock away
    // again.
    g_localClock = FixedClock;
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The setting carries {<} behind the folder, yet the copies land in folder_ itself, where the
    // tests read them.
    theApp.m_textMarkPath = (folder_ + "\\{<}\\").c_str();
    theApp.m_textMode = 1;
  }
  // The marks file is the work; the text with the same stem is what gets copied.
  std::string TextWork() {
    lesson_folder::WriteBytes(lesson_ + "s000123_20140501.txt", "SHOWN");
    return AddFile("s000123_20140501.ini", lesson_folder::MarksText({{0, 2, "orange"}}));
  }
  std::string folder_;
};

// The name: the logged-in teacher's user id (255 on the stand-in) in hexadecimal and the
// fixed clock's time.
TEST_F(TextCommands, ShownTextIsCopiedUnderACaptureNameAndDistributed) {
  Open(TextWork());
  ViewScript script({Box(IDOK)});
  view_->OnTextDistribution();
  ASSERT_EQ(1u, ViewScript::Seen().size());
  EXPECT_EQ("表示中のこの文章を送信しますか? ファイルを選択して送信しますか?", ViewScript::Seen()[0]);
  EXPECT_EQ("SHOWN", ReadFileText(folder_ + "\\ff_20140501_103000.txt"));
  std::vector<standin::RecordedRequest> start = Posted("social-reading", "start");
  ASSERT_EQ(1u, start.size());
  // Mode 1 goes with the name of a text, mode 2 in BlankTextNeedsTheServersYes with an empty one.
  // Only the name is sent, as the file itself has been copied into the text folder.
  EXPECT_EQ("1", start[0].Field("distributionMode"));
  EXPECT_EQ("ff_20140501_103000.txt", start[0].Field("distributionTextPath"));
  EXPECT_EQ(35, theApp.m_activity);
  EXPECT_TRUE(parent_.Got(WM_COMMAND, 1046));
}

TEST_F(TextCommands, FailedCopyIsToldInBothTextCommands) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // This folder is never made, so the copy fails after the question was answered with OK: the
    // second box tells it, no start is posted and the activity stays 0.
    theApp.m_textMarkPath = (temp_.Path() + "nowhere\\{<}\\").c_str();
  }
  Open(TextWork());
  for (bool blank : {false, true}) {
    ViewScript::Seen().clear();
    ViewScript script({Box(IDOK), Box(IDOK)});
    if (blank)
      view_->OnBlankTextEdit();
    else
      view_->OnTextDistribution();
    ASSERT_EQ(2u, ViewScript::Seen().size()) << blank;
    EXPECT_EQ("送信に失敗しました\nコルベルサーバーにコピーできませんでした", ViewScript::Seen()[1]);
  }
  EXPECT_TRUE(Posted("social-reading", "start").empty());
  EXPECT_EQ(0, theApp.m_activity);
}

TEST_F(TextCommands, TextFileByTheWorkNameElseTheLessonText) {
  lesson_folder::WriteBytes(lesson_ + "subject.txt", "LESSON");
  lesson_folder::WriteBytes(lesson_ + "s000123_20140501.txt", "OWN");
  lesson_folder::WriteBytes(lesson_ + "sother.txt", "OTHER");
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewSubjectFile = (lesson_ + "subject.txt").c_str();
  }
  struct Row {
    // A name with or without the leading "s" leads to the same own text. If that is missing, the
    // lesson's text steps in. sother.txt lies there as a decoy for other.ini.
    const char* work;
    const char* copied;
  } rows[] = {{"s000123_20140501.ini", "OWN"},
              {"000123_20140501.ini", "OWN"},
              {"s000999_20140501.ini", "LESSON"},  // no text of its own
              {"other.ini", "LESSON"}};           // no "_": never a "*.txt" of the folder
  for (const Row& row : rows) {
    Open(AddFile(row.work, lesson_folder::MarksText({})));
    CString name;
    ASSERT_EQ(0, view_->CopyShownText(name)) << row.work;
    EXPECT_EQ(row.copied, ReadFileText(folder_ + "\\" + name.GetString())) << row.work;
    Close();
  }
}

TEST_F(TextCommands, BlankTextNeedsTheServersYes) {
  {
    // TextCommands sets text mode 1, in which a question would come first.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMode = 0;
  }
  Open(PictureWork());
  // Outside text mode there is no question: a blank text goes at once.
  view_->OnBlankTextEdit();
  std::vector<standin::RecordedRequest> start = Posted("social-reading", "start");
  ASSERT_EQ(1u, start.size());
  EXPECT_EQ("2", start[0].Field("distributionMode"));
  EXPECT_EQ("", start[0].Field("distributionTextPath"));
  EXPECT_TRUE(parent_.Got(WM_COMMAND, 1046));
  // A request the server does not answer (the session ends) or refuses with a bad status:
  // no "テキスト配信しました".
  standin::Fault badStatus{standin::Fault::Kind::Status};
  badStatus.status = 500;
  for (const standin::Fault& fault : {standin::Fault{standin::Fault::Kind::CloseNoReply}, badStatus}) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    Close();
    // A dropped connection ends the session, and the successful send left an activity behind, so
    // each pass starts afresh: logged in, nothing running, text mode 0.
    ASSERT_TRUE(server_->LogIn());
    SetActivity(0);
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMode = 0;
    }
    parent_.m_got.clear();
    Open(PictureWork());
    server_->server.SetFault("social-reading-start-async.action", fault);
    view_->OnBlankTextEdit();
    server_->server.ClearFaults();
    EXPECT_FALSE(parent_.Got(WM_COMMAND, 1046));
    EXPECT_TRUE(ViewScript::Seen().empty());
  }
}

// The tool bar of the test: it handles the file choice the view asks its board for.
class ToolBarStandIn : public CDialog {
 public:
  // The view's template serves only to get a real window; its buttons and layout do not matter
  // here.
  ToolBarStandIn() : CDialog(kShingleViewTemplate, nullptr) {}
  void OnChooseTextFile() { ++m_chosen; }
  int m_chosen = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ToolBarStandIn, CDialog)
  ON_COMMAND(32789, OnChooseTextFile)
END_MESSAGE_MAP()

TEST_F(Commands, FileChoiceReachesTheToolBarThroughTheBoard) {
  ToolBarStandIn toolBar;
  ASSERT_TRUE(toolBar.Create(kShingleViewTemplate, nullptr));
  // The chain is view, board, tool bar: each window has the next as its parent. The board is a
  // plain CDialog without a handler for 32789, so the count of 1 shows that the command went on to
  // the tool bar.
  CDialog board(kShingleViewTemplate, &toolBar);
  ASSERT_TRUE(board.Create(kShingleViewTemplate, &toolBar));
  NewView(PictureWork());
  view_->m_pParentWnd = &board;
  ASSERT_TRUE(view_->Create(kShingleViewTemplate, &board));
  view_->OnTextDistribution();
  EXPECT_EQ(1, toolBar.m_chosen);
  // Taken down from the inside out, each window before the one it hangs on.
  Close();
  board.DestroyWindow();
  toolBar.DestroyWindow();
}

}  // namespace
