// The real paintboard screen (dialog 203 from the program's resources) against the stand-in
// school server, run modally on the virtual display and driven by the messages Windows
// sends it: mouse messages (pen and touch arrive promoted to them), the wheel, gesture
// records through the gesture entry, the idle kicks of the modal loop, the server's forced
// send, the shutdown. Load paths, sends as the server receives them, the failure end with 3,
// and the recovery file across closing, shutdown and reopening.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "../ui/box_test_support.h"
#include "paintboard_test_support.h"
#include "standin/schoolserver/SchoolServer.h"
#include "stroke/StrokeSet.h"
#include "student/app/PaintboardTask.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerPaintboard.h"
#include "student/app/dlgPaintboard.h"
#include "student/app/resource.h"

using standin::Fault;
using standin::RecordedRequest;
using standin::SchoolServer;

namespace {

// Private to this harness: Board::WindowProc takes it before the dialog sees it, so the screen's
// own handling is not involved in running steps.
constexpr UINT kStepMessage = WM_APP + 0x378;
// Compared with wParam in WindowProc, so timers with another id still reach the dialog.
constexpr UINT_PTR kStepTimer = 0x5EB;

// Each read of this clock moves it on, so a replay advances by itself on idle calls.
uint64_t g_spin = 1ull << 40;
// Adds before returning: after a reset to 1ull << 40 the first read gives 2^40 + 15 and the second
// 2^40 + 30. Tests that install this clock reset g_spin first, so their times don't depend on the
// tests that ran before.
uint64_t SpinningNow() { return g_spin += 15; }

// The screen with steps run inside its own modal loop, one after the other; a step that
// answers false is tried again 50 ms later (at most 100 times). The failure box records
// its text instead of waiting for a person.
class Board : public dlgPaintboard {
 public:
  using Step = std::function<bool()>;
  // Filled before Run, which blocks in DoModal while the steps execute; that is why the lambdas
  // can capture the test's locals, and the Board itself, by reference.
  std::vector<Step> steps;
  // Texts passed to ShowFailure, in order, to be checked after the screen has ended.
  std::vector<std::wstring> failures;

  // Controller, Drawing and Canvas form a chain that hands a null on instead of dereferencing it.
  // Steps use the results unchecked because they start after AfterBuild.
  d2dControllerPaintboard* Controller() const { return GetPaintboardController(); }
  d2dScenePaintboard* Drawing() const { return Controller() ? Controller()->GetDrawingScene() : nullptr; }
  d2dControlPaintboard* Canvas() const { return Drawing() ? Drawing()->GetCanvas() : nullptr; }
  // SendMessageW returns after the window has handled the message, so a step can check the effect
  // on its next line without waiting.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return ::SendMessageW(m_hWnd, message, wParam, lParam); }

  // A stroke as the mouse messages of a pen: down, moves, up (client points).
  void Stroke(const std::vector<POINT>& points) {
    // Needs at least one point. The first becomes the down, the later ones moves, and the up
    // repeats the last place, so three points send five fewer-than-obvious messages to count
    // carefully: down, two moves, up, four in total.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(points.front().x, points.front().y));
    for (size_t i = 1; i < points.size(); ++i) Send(WM_MOUSEMOVE, MK_LBUTTON, ui_test::At(points[i].x, points[i].y));
    Send(WM_LBUTTONUP, 0, ui_test::At(points.back().x, points.back().y));
  }
  // A tap on a control of the active scene.
  void Click(int id) {
    // Looked up once, in the scene active before the press, so down and up hit the same place even
    // if the press changes something. The id belongs to that scene: 1 opens the picture view from
    // the drawing and closes it from the picture view.
    const POINT at = box_test::CentreOf(Controller()->GetActiveSceneObject(), id);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, ui_test::At(at.x, at.y));
    Send(WM_LBUTTONUP, 0, ui_test::At(at.x, at.y));
  }
  // The client point of a canvas point (fitted, zoom 1).
  POINT At(float x, float y) const {
    // Inverse of the canvas mapping without a scroll term, hence the limit to zoom 1. Adding 0.5
    // before the cast rounds positive values to the nearest pixel: with left 10 and s 1.2, x = 100
    // gives 130.5 and so pixel 130.
    const D2D1_RECT_F r = Canvas()->GetDisplayedRect();
    const float s = Canvas()->GetFitScale() * Canvas()->GetZoom();
    return {static_cast<LONG>(r.left + x * s + 0.5f), static_cast<LONG>(r.top + y * s + 0.5f)};
  }
  // Ends the screen as a navigation of the main browser does.
  void Navigate() {
    // Clearing the mode sends no message by itself; the posted WM_NULL wakes a waiting modal loop
    // so that it gets to look at the changed mode.
    theTabletApp.ScreenMode = 0;
    PostMessage(WM_NULL, 0, 0);
  }

 protected:
  // Replaces the box, which would otherwise hold DoModal until somebody answered it.
  void ShowFailure(const std::wstring& text) override { failures.push_back(text); }
  // Posted rather than run here, so the first step starts from the message loop after this call
  // has returned.
  void AfterBuild() override { PostMessage(kStepMessage, 0, 0); }
  // A Windows timer repeats until it is killed. Killing it before the step makes it fire once per
  // wait, and RunStep sets it again if the step still answers false.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kStepMessage || (message == WM_TIMER && wParam == kStepTimer)) {
      if (message == WM_TIMER) KillTimer(kStepTimer);
      RunStep();
      return 0;
    }
    return dlgPaintboard::WindowProc(message, wParam, lParam);
  }

 private:
  // Runs one step per message and returns to the loop in between, so posted messages and idle
  // kicks are handled between steps. The index moves on after the step has answered true; a late
  // step message past the end does nothing.
  void RunStep() {
    if (m_next >= steps.size()) return;
    if (steps[m_next]()) {
      ++m_next;
      m_tries = 0;
      // The next step comes through the queue instead of a loop here, which gives the screen a
      // chance to process what this step caused.
      PostMessage(kStepMessage, 0, 0);
    } else if (++m_tries > 100) {
      // Reached on the 101st false answer, after 100 waits of 50 ms, so about five seconds. Moving
      // m_next to the end stops the remaining steps, and Navigate ends the modal loop so that the
      // test program doesn't hang.
      ADD_FAILURE() << "step " << m_next << " waited in vain";
      m_next = steps.size();
      Navigate();
    } else {
      SetTimer(kStepTimer, 50, nullptr);
    }
  }
  // Index of the step to run next; equal to steps.size() when there is nothing left.
  size_t m_next = 0;
  // False answers of the current step, set back to 0 when it succeeds, so a slow step doesn't use
  // up the patience for the next one.
  int m_tries = 0;
};

std::wstring W(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return text;
}

// A path whose attributes can't be read counts as absent; a folder would count as present.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Every shown control of a scene lies inside the work area on the screen (half a pixel of
// rounding allowed).
void ExpectControlsOnTheScreen(HWND window, d2dSceneSuper* scene, const char* what) {
  // Control rectangles are in client coordinates and the work area is in screen coordinates; the
  // client origin mapped to the screen is the offset that makes them comparable.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  // Without this an empty scene would pass, as the loop would check nothing. A failed ASSERT
  // leaves this helper, not the calling step.
  ASSERT_GT(scene->GetControlCount(), 0u) << what;
  for (size_t i = 0; i < scene->GetControlCount(); ++i) {
    d2dControlSuper* control = scene->GetControl(i);
    if (!control->IsVisible()) continue;
    const D2D1_RECT_F r = control->GetRect();
    EXPECT_GE(origin.x + r.left, work.left - 0.5f) << what << ", control " << control->GetId();
    EXPECT_GE(origin.y + r.top, work.top - 0.5f) << what << ", control " << control->GetId();
    EXPECT_LE(origin.x + r.right, work.right + 0.5f) << what << ", control " << control->GetId();
    EXPECT_LE(origin.y + r.bottom, work.bottom + 0.5f) << what << ", control " << control->GetId();
  }
}

// The length is passed along because stroke data may contain zero bytes. A parse failure is
// reported but the set is still returned, so callers assert the stroke count before reading
// strokes.
libstroke::StrokeSet ParseStrokes(const std::string& bytes) {
  libstroke::StrokeSet set;
  EXPECT_TRUE(set.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return set;
}

// Runs real screens against a server started anew for each test. The application object and the
// temp folder outlive a test, so SetUp puts the settings back and deletes recovery files; within
// one test those files stay on purpose, since several tests reopen a task.
class PaintboardDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Downloads and recovery files go to a folder of this test program alone.
    s_folder = ui_test::TempDir() + L"\\";
    // Windows looks at TMP first and then TEMP when asked for the temp path. Both are set, for
    // this process alone, before a screen runs.
    SetEnvironmentVariableW(L"TMP", s_folder.c_str());
    SetEnvironmentVariableW(L"TEMP", s_folder.c_str());
  }
  // s_folder ends in a backslash so that names can be appended directly; it is cut off here and in
  // SetUp, where the folder itself is meant.
  static void TearDownTestSuite() { ui_test::RemoveDir(s_folder.substr(0, s_folder.size() - 1)); }

  void SetUp() override {
    // A failed start ends SetUp, and gtest then doesn't run the test body. The base URL is read
    // after the start, when the server is up.
    ASSERT_TRUE(server.Start(0));
    theTabletApp.SetBaseUrl(W(server.BaseUrl()).c_str());
    profile = s_folder + L"config.ini";
    // One test writes a style into this file; deleting it keeps that setting out of the next test.
    DeleteFileW(profile.c_str());
    theTabletApp.UseProfileFile(profile.c_str());
    // These flags live in the global application object and some tests change them, so they are
    // set here rather than restored by the tests that touched them.
    theTabletApp.m_maximize = false;
    theTabletApp.m_titleBar = false;
    theTabletApp.m_hakushiGousei = false;
    theTabletApp.m_pictSendPng = false;
    theTabletApp.m_backgroundFill = false;
    // The application now holds a pointer to a member of this fixture, so TearDown must withdraw
    // it before the fixture is destroyed.
    SetDefaultPaintboardPrompts(&prompts);
    // The prefix compared below is 9 characters long and must match the names RecoveryFile builds.
    // A leftover file would put an earlier test's drawing on the screen.
    for (const std::wstring& name : ui_test::FilesIn(s_folder.substr(0, s_folder.size() - 1)))
      if (name.compare(0, 9, L"pallv_pb_") == 0) DeleteFileW((s_folder + name).c_str());
  }
  void TearDown() override {
    SetDefaultPaintboardPrompts(nullptr);
    server.Stop();
    theTabletApp.ScreenMode = 0;
  }

  // ScreenMode must be set to 1 again before each run, as Navigate leaves it at 0. The call
  // returns when the screen has ended: the tests expect 1 after a send, 3 after a failed load and
  // -1 after a navigation.
  INT_PTR Run(Board& board, const wchar_t* query) {
    EXPECT_TRUE(board.ParseQuery(query)) << query;
    theTabletApp.ScreenMode = 1;
    return board.DoModal();
  }
  // The actions are told apart by the form field "at", not by the path. Copies are returned, so
  // the result stays usable after ClearRequests.
  std::vector<RecordedRequest> Posts(const std::string& at) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : server.Requests())
      if (r.method == "POST" && r.Field("at") == at) found.push_back(r);
    return found;
  }
  // Compares the end of the path, so callers needn't know what precedes it. The length is checked
  // first because the unsigned subtraction would wrap for a path shorter than pathEnd.
  int Gets(const std::string& pathEnd) const {
    int n = 0;
    for (const RecordedRequest& r : server.Requests())
      if (r.method == "GET" && r.path.size() >= pathEnd.size() &&
          r.path.compare(r.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
        ++n;
    return n;
  }
  // One file per task id, in the folder that TMP and TEMP point to.
  std::wstring RecoveryFile(const wchar_t* taskId) const { return s_folder + L"pallv_pb_" + taskId + L".rcv"; }

  // Shared by the whole suite and ending in a backslash.
  static inline std::wstring s_folder;
  SchoolServer server;
  // Stands in for the question boxes and the file chooser: tests set answers and chosen beforehand
  // and read from asked what was put to the user.
  pb_test::FakePrompts prompts;
  // Settings file of the application for the current test; written to before Run when a test needs
  // a certain style.
  std::wstring profile;
};

}  // namespace

TEST_F(PaintboardDialog, QueryReadsTheTaskAndOnlyAnotherTaskReplacesTheOpenOne) {
  // A size that is not two positive numbers joined by x falls back to 957 by 522: "1024",
  // "1024x768px" and "0x768" all do. "stroke=true" doesn't switch stroke mode on, and type 3
  // becomes 0. A missing or empty encid makes ParseQuery answer false, yet the other values are
  // still taken over.
  struct {
    const wchar_t* query;
    bool named;
    LONG width, height;
    bool stroke;
    int type;
    bool download;
    int extension;
  } cases[] = {
      {L"?encid=A&size=1024x768&stroke=1&type=2&dbi=0&ex=1&deadline=x", true, 1024, 768, true, 2, false, 1},
      {L"?encId=B&size=1024&stroke=true&type=3", true, 957, 522, false, 0, true, 0},
      {L"?encid=C&size=1024x768px&dbi=1", true, 957, 522, false, 0, true, 0},
      {L"?encid=D&size=0x768&type=1", true, 957, 522, false, 1, true, 0},
      {L"?type=1&stroke=1", false, 957, 522, true, 1, true, 0},
      {L"?encid=&stroke=1", false, 957, 522, true, 0, true, 0},
  };
  for (const auto& c : cases) {
    Board board;
    board.ParseQuery(L"?encid=old&size=10x10&stroke=1&type=2&dbi=0&ex=1");  // every value is reset
    EXPECT_EQ(c.named, board.ParseQuery(c.query)) << c.query;
    EXPECT_EQ(c.width, board.m_canvasSize.cx) << c.query;
    EXPECT_EQ(c.height, board.m_canvasSize.cy) << c.query;
    EXPECT_EQ(c.stroke, board.m_strokeMode) << c.query;
    EXPECT_EQ(c.type, board.m_taskType) << c.query;
    EXPECT_EQ(c.download, board.m_download) << c.query;
    EXPECT_EQ(c.extension, board.m_extension) << c.query;
    EXPECT_FALSE(board.IsOtherEncId(L"?encid=zzz")) << "closed: no other task";
  }

  Board board;
  // IsOtherEncId answers false on a closed screen, so the real comparison is asked from within a
  // running one. The same id with another type is still the same task, and a query without an
  // encid names no other task.
  board.steps = {[&] {
    EXPECT_FALSE(board.IsOtherEncId(L"?encid=A1&type=1"));
    EXPECT_TRUE(board.IsOtherEncId(L"?encid=B"));
    EXPECT_TRUE(board.IsOtherEncId(L"?ENCID=a1"));  // the key in any case, the value exactly
    EXPECT_FALSE(board.IsOtherEncId(L"?type=1"));
    board.Navigate();
    return true;
  }};
  Run(board, L"?encid=A1");
}

TEST_F(PaintboardDialog, LoadPathsFollowTypeDownloadAndExtension) {
  // Type 1 downloads the picture for the view button but doesn't put it behind the drawing; type 2
  // does and offers the background button instead. With dbi=0, or an id for which the server has
  // no picture, the request is still made but no file is fetched. With ex=1 the extension action
  // supplies the picture.
  struct {
    const wchar_t* query;
    const char* action;
    int pictureFetches;
    bool backgroundIsPicture, viewButton, backgroundButton, pictureMode;
  } cases[] = {
      {L"?encid=L0", "getDistributionImg", 1, true, true, false, false},
      {L"?encid=L1&type=1", "getDistributionImg", 1, false, true, false, false},
      {L"?encid=L2&type=2", "getDistributionImg", 1, true, false, true, true},
      {L"?encid=L3&dbi=0", "getDistributionImg", 0, false, false, false, false},
      {L"?encid=nopicL4&type=1", "getDistributionImg", 0, false, false, false, false},
      {L"?encid=L5&ex=1&type=1", "getExbExt", 1, false, true, false, false},
  };
  for (const auto& c : cases) {
    // The server serves all cases of the loop, so the counts below are right for one case only if
    // the record starts empty.
    server.ClearRequests();
    Board board;
    // Declared outside the step so that the path is still known after Run, when the file must be
    // gone.
    std::wstring local;
    board.steps = {[&] {
      d2dControlPaintboard* canvas = board.Canvas();
      local = board.Controller()->GetLocalPicturePath();
      EXPECT_EQ(c.pictureFetches > 0, !local.empty()) << c.query;
      if (!local.empty()) { EXPECT_TRUE(FileExists(local)) << c.query; }
      EXPECT_EQ(c.backgroundIsPicture, !canvas->GetBackgroundPicturePath().empty()) << c.query;
      if (c.backgroundIsPicture) { EXPECT_EQ(local, canvas->GetBackgroundPicturePath()) << c.query; }
      EXPECT_EQ(c.viewButton, board.Drawing()->GetButton(1)->IsVisible()) << c.query;
      EXPECT_EQ(c.backgroundButton, board.Drawing()->GetButton(6)->IsVisible()) << c.query;
      EXPECT_EQ(c.pictureMode, board.Drawing()->IsPictureMode()) << c.query;
      EXPECT_EQ(0, board.Controller()->GetActiveScene());
      // The view button shows the picture only when there is one to show.
      board.Click(1);
      EXPECT_EQ(c.viewButton ? 1 : 0, board.Controller()->GetActiveScene()) << c.query;
      board.Navigate();
      return true;
    }};
    // Run returns after the screen has closed, which is why the requests and the deleted download
    // are checked from here on and not in the step.
    EXPECT_EQ(-1, Run(board, c.query)) << c.query;  // ended by the navigation
    EXPECT_EQ(1u, Posts(c.action).size()) << c.query;
    EXPECT_EQ(c.pictureFetches, Gets("/files/distribution.png")) << c.query;
    if (!local.empty()) { EXPECT_FALSE(FileExists(local)) << "the download goes with the screen: " << c.query; }
  }
}

TEST_F(PaintboardDialog, StrokesAreSentReadBackAndRestoredOnReopening) {
  g_spin = 1ull << 40;
  Board board;
  board.steps = {[&] {
    // Installed before the first stroke, so that the points take their times from the test clock.
    board.Canvas()->SetTickSource(&SpinningNow);
    board.Stroke({board.At(100, 100), board.At(150, 120), board.At(200, 160)});
    board.Click(12);  // red
    board.Click(2);   // thin
    board.Stroke({board.At(300, 300), board.At(320, 310)});
    EXPECT_EQ(2u, board.Canvas()->Strokes().GetStrokeCount());
    // Set before the click: the question is asked and answered inside the SendMessage of the
    // click, so there is no later moment to supply it.
    prompts.answers = {1};
    board.Click(17);  // send; the screen ends within the send
    return true;
  }};
  EXPECT_EQ(1, Run(board, L"?encid=S1&stroke=1"));
  ASSERT_EQ(1u, prompts.asked.size());
  EXPECT_EQ(L"送信します。良いですか？", prompts.asked[0].text);
  const std::vector<RecordedRequest> sends = Posts("sendStudentStkData");
  ASSERT_EQ(1u, sends.size());
  EXPECT_NE(std::string::npos, sends[0].body.find("name=\"studentStrokeData\"; filename=\"paint.stroke\""));
  EXPECT_FALSE(sends[0].HasField("bkColor"));  // the distributed picture is the background
  libstroke::StrokeSet sent = ParseStrokes(sends[0].Field("studentStrokeData"));
  ASSERT_EQ(2u, sent.GetStrokeCount());
  EXPECT_EQ(0xFF000000u, sent.GetStroke(0).colour);  // black, 0xAABBGGRR
  EXPECT_EQ(7.0f, sent.GetStroke(0).width);
  // Stored with red in the lowest byte: red FB, green 41 and blue 41 become FF (alpha), 41, 41, FB
  // from high to low.
  EXPECT_EQ(0xFF4141FBu, sent.GetStroke(1).colour);  // 0xFB4141
  EXPECT_EQ(3.0f, sent.GetStroke(1).width);
  EXPECT_EQ(libstroke::kStrokePen, sent.GetStroke(1).kind);
  EXPECT_EQ(4u, sent.GetStroke(0).points.size());  // down, two moves, up
  // At rounds to whole client pixels, an error of up to 0.5 / s in canvas units, so the recorded
  // point can't be expected to be exactly 100.
  EXPECT_NEAR(100.0f, sent.GetStroke(0).points[0].x, 1.5f);
  EXPECT_TRUE(FileExists(RecoveryFile(L"S1")));  // written before the screen ended

  // Opening the task again restores the sent drawing from the recovery file.
  Board again;
  // No request for the earlier work is needed here: without ex=1 the strokes can come back from
  // the file alone. A restored drawing counts as modified.
  again.steps = {[&] {
    EXPECT_EQ(2u, again.Canvas()->Strokes().GetStrokeCount());
    EXPECT_TRUE(again.Canvas()->IsModified());
    EXPECT_TRUE(pb_test::InkedLayerPixels(again.Canvas()) > 0);
    again.Navigate();
    return true;
  }};
  Run(again, L"?encid=S1&stroke=1");
  EXPECT_TRUE(FileExists(RecoveryFile(L"S1")));

  // Without the recovery file, the extension task fetches the work from the server.
  DeleteFileW(RecoveryFile(L"S1").c_str());
  // Clears the record of requests, not the work the server has received; the fetch below depends
  // on the send made by the first screen.
  server.ClearRequests();
  Board extended;
  extended.steps = {[&] {
    EXPECT_EQ(2u, extended.Canvas()->Strokes().GetStrokeCount());
    EXPECT_TRUE(extended.Canvas()->IsModified());
    extended.Navigate();
    return true;
  }};
  Run(extended, L"?encid=S1&stroke=1&ex=1");
  EXPECT_EQ(1, Gets("/files/paint.stk"));
}

TEST_F(PaintboardDialog, TypeTwoContinuationWithoutAPictureKeepsTheEarlierDrawing) {
  // Earlier strokes of a type-2 task for which the server has no picture at all.
  libstroke::StrokeSet earlier;
  // Built like a drawn stroke, with the up point repeating the last move.
  libstroke::Stroke* line = earlier.AddStroke(0xFF000000, 7.0f, libstroke::kStrokePen);
  line->AddPoint(libstroke::kPointDown, 50, 50);
  line->AddPoint(libstroke::kPointMove, 300, 200);
  line->AddPoint(libstroke::kPointUp, 300, 200);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(earlier.Serialize(bytes));
  CString confirm, error;
  // Puts the strokes on the server through the client code, without a screen, so no recovery file
  // exists and the continuation has to load them from the server.
  ASSERT_TRUE(SendStudentPaintData(L"nopicT2", true, bytes.data(), bytes.size(), nullptr, 0, nullptr, &confirm, &error));
  Board board;
  board.steps = {[&] {
    EXPECT_EQ(1u, board.Canvas()->Strokes().GetStrokeCount());
    // (175, 125) is the middle of the line from (50, 50) to (300, 200), so ink there shows that
    // the strokes were drawn as well as loaded.
    EXPECT_TRUE(pb_test::Ink(pb_test::LayerPixel(board.Canvas(), 175, 125), 0x000000));
    EXPECT_FALSE(board.Drawing()->HasChosenBackground());  // the student still chooses one
    board.Navigate();
    return true;
  }};
  Run(board, L"?encid=nopicT2&type=2&stroke=1&ex=1");
  // Two requests are expected: one for the earlier work and one for the distributed picture, which
  // this server doesn't have. The empty answer to the second must not wipe out the first.
  EXPECT_EQ(1u, Posts("getExbExt").size());
  EXPECT_EQ(1u, Posts("getDistributionImg").size());
}

TEST_F(PaintboardDialog, ForcedSendOfAnEmptyDrawingSendsThePlaceholderWithoutAsking) {
  Board board;
  board.steps = {[&] {
    // Posted, so the step returns first and the send then runs from the modal loop.
    board.PostMessage(WM_COMMAND, ID_FORCE_SEND, 0);  // as the main window posts it
    return true;
  }};
  EXPECT_EQ(1, Run(board, L"?encid=E1&stroke=1"));
  EXPECT_TRUE(prompts.asked.empty());
  const std::vector<RecordedRequest> sends = Posts("sendStudentStkData");
  ASSERT_EQ(1u, sends.size());
  const std::vector<uint8_t> placeholder = PlaceholderStrokeData();
  // Built from iterators, so that zero bytes in the placeholder are compared too instead of ending
  // the string.
  EXPECT_EQ(std::string(placeholder.begin(), placeholder.end()), sends[0].Field("studentStrokeData"));
  // Pins the length, so a change to the placeholder's layout shows up here even though the
  // comparison above would follow it.
  EXPECT_EQ(82u, placeholder.size());
}

TEST_F(PaintboardDialog, PictureSendsCarryTheDrawingAndTheChosenBackground) {
  // P1 has no chosen background and sends a colour. P2 and P3 choose the same file and differ in
  // pictSendPng, which decides between PNG and JPEG for the background; the drawing itself is a
  // PNG in all three.
  struct {
    const wchar_t* query;
    bool pictSendPng;
    bool chooseBackground;
  } cases[] = {
      {L"?encid=P1&type=1", false, false},
      {L"?encid=P2&type=2", true, true},
      {L"?encid=P3&type=2", false, true},
  };
  const std::wstring chosen = s_folder + L"chosen.png";
  ui_test::WriteFileBytes(chosen, ui_test::SolidPng(200, 100, 0x3366CC));
  for (const auto& c : cases) {
    server.ClearRequests();
    theTabletApp.m_pictSendPng = c.pictSendPng;
    prompts.asked.clear();
    prompts.chosen = chosen;
    Board board;
    board.steps = {[&] {
      if (c.chooseBackground) {
        board.Click(17);  // no background chosen yet: the chooser comes instead of the question
        EXPECT_TRUE(prompts.asked.empty());
        EXPECT_EQ(chosen, board.Canvas()->GetBackgroundPicturePath());
      }
      board.Stroke({board.At(40, 40), board.At(90, 60)});
      // Given after the chooser click, for the question that the second click on the same button
      // brings up.
      prompts.answers = {1};
      board.Click(17);
      return true;
    }};
    EXPECT_EQ(1, Run(board, c.query)) << c.query;
    const std::vector<RecordedRequest> sends = Posts("sendStudentPaintData");
    ASSERT_EQ(1u, sends.size()) << c.query;
    const std::string png = sends[0].Field("studentPaintData");
    EXPECT_EQ("\x89PNG", png.substr(0, 4)) << c.query;
    ComPtr<IWICBitmap> drawing;
    // Decoded to prove that the bytes are a whole picture. Its size is the canvas, 957 by 522, not
    // the 200 by 100 of the background.
    ASSERT_TRUE(theResourceFactory.LoadWicBitmapFromMemory(png.data(), png.size(), &drawing));
    UINT w = 0, h = 0;
    drawing->GetSize(&w, &h);
    EXPECT_EQ(957u, w);
    EXPECT_EQ(522u, h);
    const std::string background = sends[0].Field("studentBgImage");
    if (c.chooseBackground) {
      EXPECT_NE(std::string::npos, sends[0].body.find("name=\"studentBgImage\"; filename=\"pictimg.png\""));
      // Checks the file signature: four bytes for PNG, three for JPEG. The explicit length keeps
      // the comparison to exactly those three bytes.
      EXPECT_EQ(c.pictSendPng ? std::string("\x89PNG") : std::string("\xFF\xD8\xFF", 3),
                background.substr(0, c.pictSendPng ? 4 : 3))
          << c.query;
      EXPECT_FALSE(sends[0].HasField("bkColor")) << "a background picture leaves the colour out";
    } else {
      EXPECT_FALSE(sends[0].HasField("studentBgImage"));
      EXPECT_EQ("#FFFFFF", sends[0].Field("bkColor"));
    }
  }

  // The type-2 work comes back with its own background named "pictimg.png".
  DeleteFileW(RecoveryFile(L"P2").c_str());
  Board extended;
  extended.steps = {[&] {
    const std::wstring path = extended.Canvas()->GetBackgroundPicturePath();
    // "pictimg.png" has 11 characters. The size test keeps the subtraction from wrapping on a
    // shorter path, which is then compared whole and fails cleanly.
    EXPECT_EQ(L"pictimg.png", path.substr(path.size() >= 11 ? path.size() - 11 : 0));
    EXPECT_TRUE(extended.Canvas()->HasChosenBackground());
    EXPECT_GT(pb_test::InkedLayerPixels(extended.Canvas()), 0);  // the drawing, from paint.png
    extended.Navigate();
    return true;
  }};
  Run(extended, L"?encid=P2&type=2&ex=1");
  EXPECT_EQ(1, Gets("/P2/pictimg.png"));
  EXPECT_EQ(1, Gets("/files/paint.png"));
}

TEST_F(PaintboardDialog, FailingLoadEndsWithThreeAndTheRequestsText) {
  Fault status500;
  status500.kind = Fault::Kind::Status;
  status500.status = 500;
  // Copies the kind from status500, so the number is the one thing left to change.
  Fault status404 = status500;
  status404.status = 404;
  Fault status503 = status500;
  status503.status = 503;
  // F1 fails at the first request, F2 at the picture download after the request has succeeded, F3
  // at the extension request. The text must name the cause belonging to the status that was
  // returned.
  struct {
    const wchar_t* query;
    const char* route;
    Fault fault;
    const wchar_t* text;
  } cases[] = {
      {L"?encid=F1", "slatehouse/classworkstudent/paintboard-async.action", status500,
       L"処理に失敗しました。\n\n『原因不明のサーバーエラーが発生しました。』"},
      {L"?encid=F2&type=1", "slatehouse/files/distribution.png", status404,
       L"処理に失敗しました。\n\n『要求された URL が見つかりません。』"},
      {L"?encid=F3&ex=1&stroke=1", "slatehouse/classworkstudent/paintboard-async.action", status503,
       L"処理に失敗しました。\n\n『サーバー容量の限界です。』"},
  };
  for (const auto& c : cases) {
    // Faults stay set until cleared; one left from the previous case could fail this load in the
    // wrong place.
    server.ClearFaults();
    server.SetFault(c.route, c.fault);
    Board board;
    // Must not run at all. If it does, it reports that and navigates away, so the test fails
    // instead of waiting for a person.
    board.steps = {[&] {
      ADD_FAILURE() << "the screen opened";
      board.Navigate();
      return true;
    }};
    EXPECT_EQ(3, Run(board, c.query)) << c.query;
    ASSERT_EQ(1u, board.failures.size()) << c.query;
    EXPECT_EQ(c.text, board.failures[0]);
  }
}

TEST_F(PaintboardDialog, RecoveryFileAtShutdownAndCloseReplacesOtherTasksFiles) {
  Board board;
  board.steps = {[&] {
    board.Stroke({board.At(200, 200), board.At(260, 230)});
    // A shutdown never destroys the window: the file is written at WM_ENDSESSION.
    board.Send(WM_QUERYENDSESSION, 0, 0);
    EXPECT_FALSE(FileExists(RecoveryFile(L"R1")));
    // The query before it merely asks whether the session may end, and another program can still
    // refuse. TRUE says that it really ends, so this is the message at which the file must appear.
    board.Send(WM_ENDSESSION, TRUE, 0);
    const std::string bytes = ui_test::ReadFileBytes(RecoveryFile(L"R1"));
    // The length 16 is given because the last byte is a zero, which a plain literal conversion
    // would drop, leaving 15.
    EXPECT_EQ(std::string("PALLAVINE-PBRCV\0", 16), bytes.substr(0, 16));
    EXPECT_NE(std::string::npos, bytes.find("PBDATA"));
    board.Stroke({board.At(300, 100), board.At(320, 150)});
    board.Navigate();  // closing writes the file again, now with both strokes
    return true;
  }};
  Run(board, L"?encid=R1&stroke=1");
  // Planted after the first screen has closed, so it is the reopening that has to remove it.
  ui_test::WriteFileBytes(RecoveryFile(L"other"), "PALLAVINE-PBRCV");

  Board again;
  again.steps = {[&] {
    EXPECT_EQ(2u, again.Canvas()->Strokes().GetStrokeCount());
    EXPECT_FALSE(FileExists(RecoveryFile(L"other")));
    EXPECT_TRUE(FileExists(RecoveryFile(L"R1")));  // kept until its replacement is written
    again.Navigate();
    return true;
  }};
  Run(again, L"?encid=R1&stroke=1");
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(PaintboardDialog, AClearedDrawingStaysClearedAfterClosingAndReopening) {
  const std::wstring chosen = s_folder + L"cleared_back.png";
  ui_test::WriteFileBytes(chosen, ui_test::SolidPng(200, 100, 0x3366CC));
  // Covers stroke and picture tasks, with a chosen, a distributed and a plain background, because
  // the recovered state differs: clearing must remove the drawing in all of them while a chosen
  // background stays.
  struct {
    const wchar_t* taskId;
    const wchar_t* query;
    bool chooseBackground;
  } cases[] = {
      {L"C1", L"?encid=C1&stroke=1", false},
      {L"C2", L"?encid=C2", false},                  // a picture task
      {L"C3", L"?encid=C3&type=2&stroke=1", true},   // a chosen background picture
      {L"C4", L"?encid=C4&type=2", true},
      {L"C5", L"?encid=C5&type=2&stroke=1", false},  // drawn on the distributed picture, none chosen
      {L"C6", L"?encid=C6&type=2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.query);
    prompts.asked.clear();
    prompts.chosen = chosen;
    // Three screens per case: the first draws and closes, the second finds the drawing and clears
    // it, the third must find it still cleared. They share nothing but what was kept on closing.
    Board first;
    first.steps = {[&] {
      if (c.chooseBackground) first.Click(6);
      first.Stroke({first.At(100, 100), first.At(200, 150), first.At(300, 120)});
      first.Navigate();
      return true;
    }};
    Run(first, c.query);

    Board drawn;
    drawn.steps = {[&] {
      EXPECT_GT(pb_test::InkedLayerPixels(drawn.Canvas()), 0) << "the drawing comes back";
      prompts.answers = {1};
      drawn.Click(5);  // "消去", answered "はい"
      EXPECT_EQ(0, pb_test::InkedLayerPixels(drawn.Canvas()));
      drawn.Navigate();
      return true;
    }};
    Run(drawn, c.query);
    // An absent file would not do: the task would then reopen as if it had no saved state of its
    // own.
    EXPECT_TRUE(FileExists(RecoveryFile(c.taskId))) << "the cleared state is kept as a file of its own";

    Board cleared;
    cleared.steps = {[&] {
      EXPECT_EQ(0, pb_test::InkedLayerPixels(cleared.Canvas())) << "the cleared drawing came back";
      EXPECT_EQ(0u, cleared.Canvas()->Strokes().GetStrokeCount());
      // True on both sides for a chosen background, which survives the clearing, and false on both
      // for the other cases.
      EXPECT_EQ(c.chooseBackground, cleared.Canvas()->GetBackgroundPicturePath() == chosen);
      cleared.Navigate();
      return true;
    }};
    Run(cleared, c.query);
    // Only the clear question: an empty drawing is no broken file.
    EXPECT_EQ(1u, prompts.asked.size());
    if (!prompts.asked.empty()) { EXPECT_EQ(L"消去確認", prompts.asked[0].title); }
  }
}

TEST_F(PaintboardDialog, ReplayRunsOnTheModalLoopsIdleKicks) {
  g_spin = 1ull << 41;
  Board board;
  // The first step starts the replay, the second answers false until it has stopped, and the third
  // checks the result. The 50 ms waits of the second leave the modal loop idle, which is when the
  // replay advances.
  board.steps = {
      [&] {
        board.Canvas()->SetTickSource(&SpinningNow);
        board.Stroke({board.At(100, 100), board.At(140, 100), board.At(180, 100)});
        board.Stroke({board.At(100, 200), board.At(180, 220)});
        board.Click(7);
        EXPECT_EQ(d2dScenePaintboard::ReplayPlaying, board.Drawing()->GetReplayState());
        // The kick's answer keeps the loop idling (and so replaying) with no message coming.
        EXPECT_EQ(1, board.Send(WM_KICKIDLE, MSGF_DIALOGBOX, 0));
        return true;
      },
      [&] { return board.Drawing()->GetReplayState() == d2dScenePaintboard::ReplayStopped; },
      [&] {
        EXPECT_EQ(0, board.Send(WM_KICKIDLE, MSGF_DIALOGBOX, 0));  // nothing more to do
        // Both points lie between recorded ones: (140, 210) is the middle of the line from (100,
        // 200) to (180, 220), so ink there means the replay drew the strokes again to the end.
        EXPECT_TRUE(pb_test::Ink(pb_test::LayerPixel(board.Canvas(), 140, 100), 0x000000));
        EXPECT_TRUE(pb_test::Ink(pb_test::LayerPixel(board.Canvas(), 140, 210), 0x000000));
        EXPECT_TRUE(board.Drawing()->GetButton(17)->IsEnabled());  // the buttons are back
        board.Navigate();
        return true;
      },
  };
  Run(board, L"?encid=RP&stroke=1");
}

TEST_F(PaintboardDialog, WindowMessagesGesturesPlacementAndScreenshots) {
  // Written before Run so that the setting is there when the screen is opened.
  WritePrivateProfileStringW(L"config", L"style", L"1", profile.c_str());
  Board board;
  // The first step just waits for the window to be shown; positions and screenshots mean something
  // from then on.
  board.steps = {
      [&] { return board.IsWindowVisible() != FALSE; },
      [&] {
        RECT work, rect;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        board.GetWindowRect(&rect);
        // The template has no caption: nothing is moved above the screen.
        EXPECT_EQ(work.top, rect.top);
        EXPECT_EQ(work.bottom, rect.bottom);
        EXPECT_EQ(work.left, rect.left);
        ExpectControlsOnTheScreen(board.m_hWnd, board.Drawing(), "drawing");
        // Moves the window out of place so that the display change has something to correct. The
        // 800 by 600 in the message is not what the window must follow: the expected edges are
        // those of the system's work area.
        board.MoveWindow(10, 10, 300, 200);
        board.Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
        board.GetWindowRect(&rect);
        EXPECT_EQ(work.top, rect.top);  // only the new work area
        EXPECT_EQ(work.bottom, rect.bottom);
        EXPECT_EQ(DLGC_WANTARROWS, board.Send(WM_GETDLGCODE, 0, 0));
        // Press and hold stays on outside the canvas (a right click by pen), off on it.
        POINT onCanvas = board.At(400, 200), onPanel = box_test::CentreOf(board.Drawing(), 5);
        board.ClientToScreen(&onCanvas);
        board.ClientToScreen(&onPanel);
        // The two answers differ in the lowest bit alone, which is TABLET_DISABLE_PRESSANDHOLD:
        // set over the canvas, clear over the panel. The message carries screen coordinates, hence
        // the conversions above.
        EXPECT_EQ(0x10319, board.Send(WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, MAKELPARAM(onCanvas.x, onCanvas.y)));
        EXPECT_EQ(0x10318, board.Send(WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, MAKELPARAM(onPanel.x, onPanel.y)));
        // A pointer message is the default procedure's (which promotes it on Windows).
        board.Send(0x0246 /* WM_POINTERDOWN */, 1, MAKELPARAM(onCanvas.x, onCanvas.y));
        EXPECT_EQ(0u, board.Canvas()->Strokes().GetStrokeCount());
        return true;
      },
      [&] {
        board.Stroke({board.At(120, 120), board.At(250, 180), board.At(380, 140), board.At(500, 260)});
        board.Click(11);  // blue
        board.Stroke({board.At(600, 100), board.At(700, 300), board.At(820, 150)});
        board.Click(8);  // the eraser cuts the first line
        // Crosses the first line at its corner (250, 180). The point (185, 150) checked below is
        // the middle of that line's first segment, 65 units from the eraser's path and so
        // untouched.
        board.Stroke({board.At(250, 120), board.At(250, 240)});
        EXPECT_EQ(0, pb_test::LayerPixel(board.Canvas(), 250, 180).a);  // the hole
        EXPECT_TRUE(pb_test::Ink(pb_test::LayerPixel(board.Canvas(), 185, 150), 0x000000));
        EXPECT_EQ(libstroke::kStrokeEraser, board.Canvas()->Strokes().GetStroke(2).kind);
        EXPECT_TRUE(box_test::SaveWindowPng(board.m_hWnd, L"paintboard_dialog_style1.png"));
        // Wheel and zoom gesture reach the canvas through the window.
        POINT centre = board.At(478, 261);
        board.ClientToScreen(&centre);
        // Two notches of -120 add 0.2 each, taking the zoom from 1.0 to 1.4. The cast to WORD
        // keeps the sign in the upper half of wParam.
        board.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(centre.x, centre.y));
        EXPECT_NEAR(1.4f, board.Canvas()->GetZoom(), 0.01f);
        GESTUREINFO info = {sizeof info};
        info.dwID = GID_ZOOM;
        // The first record sets the finger distance that later ones are measured against: from 100
        // to 200 doubles the zoom at the start of the gesture, 1.4 to 2.8.
        info.dwFlags = GF_BEGIN;
        info.ptsLocation = {static_cast<short>(centre.x), static_cast<short>(centre.y)};
        info.ullArguments = 100;
        EXPECT_TRUE(board.OnGesture(info));
        info.dwFlags = 0;
        info.ullArguments = 200;
        board.OnGesture(info);
        EXPECT_NEAR(2.8f, board.Canvas()->GetZoom(), 0.01f);
        // The picture view and back.
        board.Click(1);
        EXPECT_EQ(1, board.Controller()->GetActiveScene());
        ExpectControlsOnTheScreen(board.m_hWnd, board.Controller()->GetPictureScene(), "picture view");
        EXPECT_EQ(L"閉じる", board.Controller()->GetPictureScene()->GetCloseButton()->GetText());
        EXPECT_TRUE(box_test::SaveWindowPng(board.m_hWnd, L"paintboard_dialog_picture_view.png"));
        board.Click(1);  // "閉じる"
        EXPECT_EQ(0, board.Controller()->GetActiveScene());
        board.Navigate();
        return true;
      },
  };
  Run(board, L"?encid=W1&stroke=1");

  // Style 2 with a type-1 task whose background fill is allowed, the caption kept on the screen.
  WritePrivateProfileStringW(L"config", L"style", L"2", profile.c_str());
  // Set after the first screen has ended and before the second is built; SetUp of the next test
  // puts both flags back.
  theTabletApp.m_backgroundFill = true;
  theTabletApp.m_titleBar = true;
  Board styled;
  styled.steps = {
      [&] { return styled.IsWindowVisible() != FALSE; },
      [&] {
        RECT work, rect;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        styled.GetWindowRect(&rect);
        EXPECT_EQ(work.top, rect.top);
        EXPECT_EQ(2, styled.Controller()->GetConfig().style);
        ExpectControlsOnTheScreen(styled.m_hWnd, styled.Drawing(), "drawing with the title bar");
        // The load test expects this button hidden for type 1 with the fill switched off, so its
        // showing here is due to m_backgroundFill.
        EXPECT_TRUE(styled.Drawing()->GetButton(6)->IsVisible());
        styled.Click(13);  // yellow
        prompts.answers = {1};
        // Uses the pen colour picked just before, so the order of the clicks matters; the answer
        // is for the question this click asks. Button 16 then returns to black, so the stroke
        // shows against the yellow.
        styled.Click(6);  // fill the background with it
        styled.Click(16);
        styled.Stroke({styled.At(100, 400), styled.At(300, 300), styled.At(500, 420), styled.At(800, 350)});
        EXPECT_TRUE(box_test::SaveWindowPng(styled.m_hWnd, L"paintboard_dialog_style2.png"));
        styled.Navigate();
        return true;
      },
  };
  Run(styled, L"?encid=W2&type=1");
}
