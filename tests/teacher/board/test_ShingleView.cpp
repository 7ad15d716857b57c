// The enlarged view: which of its four cases a work opens in, what the stroke player is
// handed, the share-mark page's address, the button layouts, the marks and the zoom on
// its pixels, and what its closing and a display change tell the opener.
#include "view_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/lesson_folder.h"
#include "teacher/board/ShareMarkView.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/wndStrokePlayer.h"
#include "print_shot.h"
#include "teacher/board/dlgStrokeController.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"

namespace {

using lesson_folder::MakeSolidPng;
using lesson_folder::MakeWorkPng;

// Each channel is compared on its own, as an int, so a darker first colour gives a negative
// difference for abs instead of a wrapped byte. With the default 40, pure red and pure blue stay
// far apart while slight changes from scaling still match.
bool Near(COLORREF a, COLORREF b, int tolerance = 40) {
  return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// SCREENSHOT_DIR has to be a string literal, as it is joined to its neighbours. Z: is the drive on
// which Wine shows the host's root directory, so a host path works once its slashes are turned
// round.
std::string ShotPath(const char* name) {
  std::string dir = "Z:" SCREENSHOT_DIR "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  lesson_folder::MakeFolders(dir);
  return dir + name;
}

void SetTextMode(int mode) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMode = mode;
}

// The area is in per cents of the canvas, not in pixels: {0, 0, 50, 50} is its top-left quarter.
// One lock covers the three fields, so they change together.
void SetZoom(bool on, RECT area, int displayMode = 1) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_areaZoomed = on;
  theApp.m_zoomedArea = area;
  theApp.m_boardDisplayMode = displayMode;
}

// The canvas of the view's picture and text cases: 933 x 546 fitted into the client.
RECT Canvas(HWND view) {
  RECT c;
  GetClientRect(view, &c);
  // The smaller ratio wins, so the whole canvas fits, and the rest is shared by both sides. A 1000
  // x 600 client gives min(1.099, 1.072), hence g = 1000, h = 585 and y0 = 15 / 2 = 7: the canvas
  // is {0, 7, 1000, 592}.
  double f = std::min(c.bottom / 546.0, c.right / 933.0);
  int g = static_cast<int>(933 * f + 0.5), h = static_cast<int>(546 * f + 0.5);
  int x0 = (c.right - g) / 2, y0 = (c.bottom - h) / 2;
  return {x0, y0, x0 + g, y0 + h};
}

const std::string kStrokes = lesson_folder::MakeStrokeFile(3, 0xFF2040C0);

// --- cases ---

struct CaseRow {
  const char* name;
  bool strokeFile;
  bool zoomed;
  int textMode;
  bool player;       // replay case
  bool pictures;     // picture case
  bool text;         // text case
};

class ViewCases : public ViewTest, public ::testing::WithParamInterface<CaseRow> {};

// Files, text mode and zoom are set before Open, because the view settles on its case while it
// opens. The checks look at what each case leaves behind.
TEST_P(ViewCases, OpensInItsCase) {
  const CaseRow& row = GetParam();
  std::string work = AddFile(row.textMode ? "s000123_20140501.ini" : "s000123_20140501.png",
                             row.textMode ? lesson_folder::MarksText({{0, 2, "orange"}})
                                          : MakeSolidPng(466, 273, RGB(200, 0, 0)));
  if (row.strokeFile) lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  // Written for the picture rows too: there m_text has to stay empty although a text lies at hand,
  // so the mode decides and not the file.
  lesson_folder::WriteBytes(lesson_ + "s000123_20140501.txt", "あいう");
  SetTextMode(row.textMode);
  SetZoom(row.zoomed, {0, 0, 50, 50});
  Open(work);
  EXPECT_EQ(row.player, view_->m_player != nullptr) << row.name;
  EXPECT_EQ(row.player ? 1u : 0u, MadePlayers().size()) << row.name;
  EXPECT_EQ(row.pictures, view_->m_workImage.HasPicture()) << row.name;
  EXPECT_EQ(row.text, !view_->m_text.empty()) << row.name;
  EXPECT_EQ(row.text, view_->m_marks.size() == 1) << row.name;
  EXPECT_EQ(nullptr, view_->m_shareMarkView) << row.name;
  EXPECT_EQ(work, theApp.m_viewedWork.GetString());
}

// The first two rows differ in the zoom alone: a zoomed work shows its picture although strokes
// exist. The last shows that strokes and a text do not shut each other out.
INSTANTIATE_TEST_SUITE_P(
    View, ViewCases,
    ::testing::Values(CaseRow{"replay", true, false, 0, true, false, false},
                      CaseRow{"zoomed work with strokes: picture", true, true, 0, false, true, false},
                      CaseRow{"picture", false, false, 0, false, true, false},
                      CaseRow{"text", false, false, 1, false, false, true},
                      CaseRow{"text with strokes: player and text", true, false, 1, true, false, true}));

TEST_F(ViewTest, ReplayHandsThePlayerItsInputs) {
  std::string work = AddFile("s000123_20140501.png", MakeSolidPng(466, 273, RGB(200, 0, 0)));
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  // The background goes by the work's name with one more "s" in front. Only its path is checked
  // here, so PNG bytes under a .jpg name do.
  lesson_folder::WriteBytes(lesson_ + "ss000123_20140501.jpg", MakeSolidPng(10, 10, RGB(0, 0, 200)));
  Open(work, RGB(0x11, 0x22, 0x33));
  ASSERT_EQ(1u, MadePlayers().size());
  const StrokePlayerInputs& in = MadePlayers()[0];
  EXPECT_EQ(work, in.foregroundFile.GetString());
  EXPECT_EQ(lesson_ + "ss000123_20140501.jpg", in.backgroundFile.GetString());
  // A COLORREF keeps red in its low byte, so RGB(0x11, 0x22, 0x33) is 0x332211; the player wants
  // red on top and gets 0x112233.
  EXPECT_EQ(0x112233u, in.backgroundRgb);
  EXPECT_EQ(466, in.canvasWidth);
  EXPECT_EQ(273, in.canvasHeight);
  // The same object, not a copy: the player is pointed at the view's strokes, which therefore have
  // to outlive its use of them.
  EXPECT_EQ(&view_->m_strokes, in.strokes);
  EXPECT_EQ(3u, view_->m_strokes.GetStrokeCount());
  RECT client, player;
  view_->GetClientRect(&client);
  view_->m_player->GetClientRect(&player);
  EXPECT_EQ(client.right, player.right);
  EXPECT_EQ(kStrokePlayerId, static_cast<UINT>(GetDlgCtrlID(view_->m_player->m_hWnd)));
}

// The player clears to the work's colour; a work without one lies on white, as in the
// picture case, so that black ink stays visible.
TEST_F(ViewTest, ReplayBackgroundIsTheWorksColourOrWhite) {
  std::string work = AddFile("s000123_20140501.png", MakeSolidPng(466, 273, RGB(200, 0, 0)));
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  struct Case {
    // The colour handed to Open. Black has a row of its own, because its value 0 must not be taken
    // for a missing colour: that one is kCellNoColour and turns into white.
    COLORREF colour;
    COLORREF rgb;
  } cases[] = {{RGB(0x11, 0x22, 0x33), 0x112233u}, {kCellNoColour, 0xFFFFFFu}, {RGB(0, 0, 0), 0u}};
  for (const Case& c : cases) {
    // The list grows with each player made, so it is emptied for the count of 1 below to concern
    // this row only.
    MadePlayers().clear();
    Open(work, c.colour);
    ASSERT_EQ(1u, MadePlayers().size()) << std::hex << c.colour;
    EXPECT_EQ(c.rgb, MadePlayers()[0].backgroundRgb) << std::hex << c.colour;
    Close();
  }
}

// The program's own player replays the strokes over the picture, its bar at hand.
TEST_F(ViewTest, ProgramPlayerReplaysWithItsBar) {
  // Both creators have to be swapped in before Open, during which the player is made.
  g_createStrokePlayer = CreateStrokePlayer;
  strokeViewerHelper::s_createController = CreateStrokeController;
  std::string work = AddFile("s000123_20140502.png", MakeSolidPng(466, 273, RGB(255, 255, 255)));
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  Open(work);
  ASSERT_NE(nullptr, view_->m_player);
  EXPECT_NE(nullptr, dynamic_cast<wndStrokePlayer*>(view_->m_player));
  EXPECT_TRUE(view_->m_player->HasStrokes());
  view_->m_player->SeekToStroke(2);
  view_->m_player->UpdateController(true);
  PumpView();
  EXPECT_EQ(2, view_->m_player->GetPlayPosition());
  // Direct2D frames miss Wine's display: each window draws itself into the picture.
  EXPECT_TRUE(SavePrintedShot(view_->m_hWnd, ShotPath("view_replaying.png")));
  Close();
  strokeViewerHelper::s_createController = nullptr;
}

TEST_F(ViewTest, ReplayWithoutOwnBackgroundTakesTheLessonPicture) {
  // No background file of its own lies beside this work, so the player's background falls back to
  // m_viewSubjectFile.
  std::string work = AddFile("0412_1.png", MakeSolidPng(40, 20, RGB(200, 0, 0)));
  lesson_folder::WriteBytes(lesson_folder::Stem(work) + ".stk", kStrokes);
  std::string subject = lesson_ + "subject.png";
  lesson_folder::WriteBytes(subject, MakeSolidPng(40, 20, RGB(0, 0, 200)));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewSubjectFile = subject.c_str();
  }
  Open(work);
  ASSERT_EQ(1u, MadePlayers().size());
  EXPECT_EQ(subject, MadePlayers()[0].backgroundFile.GetString());
}

TEST_F(ViewTest, ShareMarkPageAsksForTheStudentOfTheFileName) {
  SchoolServerFixture server;
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.LogIn());
  SetTextMode(1);
  g_appBoxHook = nullptr;
  std::string work = AddFile("s000123_20140501.txt", "あいう");
  MarkLog();
  Open(work);
  ASSERT_NE(nullptr, view_->m_shareMarkView);
  EXPECT_EQ(123, view_->m_studentId);
  EXPECT_EQ(12, view_->m_classworkId);
  standin::RecordedRequest got;
  // The page sends its request in its own time, so messages are pumped until it is seen; an empty
  // got.method means not yet. After 300 rounds the loop gives up and the checks below fail on an
  // empty query instead of hanging.
  for (int i = 0; i < 300 && got.method.empty(); ++i) {
    PumpView(1);
    for (const standin::RecordedRequest& r : server.server.Requests())
      if (r.method == "GET" && r.query.find("getSocialReadingShareMarkText") != std::string::npos) got = r;
  }
  // The & on both sides makes the number exact: 1234, or a longer parameter name ending in
  // studentId, would not match.
  EXPECT_NE(std::string::npos, got.query.find("&studentId=123&")) << got.target;
  EXPECT_NE(std::string::npos, got.query.find("classworkId=12&")) << got.target;
  CString session;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    session = theApp.m_sessionId;
  }
  EXPECT_EQ(session.GetString(), got.sessionPart);
  // The address is logged with its session masked.
  std::string log = LogSinceStart();
  EXPECT_NE(std::string::npos, log.find("lesson-reclog.action;jsessionid=****"));
  EXPECT_EQ(std::string::npos, log.find(session.GetString()));
  Close();
}

// Reading stops at the first character that is no digit, so "0000123_2014" gives 123. A number too
// large for an int ends at 2147483647 instead of wrapping. "s7.png" shows that a missing
// underscore does not by itself mean 0.
TEST(ViewStudentId, FromTheFileNameUpToItsLastUnderscore) {
  struct Row {
    const char* path;
    int id;
  } rows[] = {{"C:\\l\\U000123\\s000123_20140501.txt", 123},
              {"s000123_2014_0501.txt", 123},  // up to the last "_": "0000123_2014"
              {"000045_1.png", 45},
              {"s99999999999_1.png", 2147483647},
              {"nounderscore.png", 0},
              {"s7.png", 7},
              {"", 0}};
  for (const Row& row : rows) EXPECT_EQ(row.id, StudentIdOf(row.path)) << row.path;
}

// --- buttons ---

TEST(ViewButtons, LayoutsByButtonPosition) {
  const int W = 1000, H = 600, w = 60, h = 24;
  struct Row {
    // In these rows 0 and 7 lie along the top, 2 along the bottom, 1 and 3 at the sides, where a
    // button is h wide and w high. Row {3, 1226} comes to left 1000 - 24 = 976, top 300 - 180 =
    // 120, bottom 180. At 1 the pair 813 and 815 still lies flat.
    int position;
    int id;
    RECT rect;
  } rows[] = {
      {0, 1, {0, 0, w, h}},
      {0, 1221, {W - w, 0, W, h}},
      {0, 1222, {W - 3 * w, 0, W - 2 * w, h}},
      {0, 1226, {W - 5 * w, 0, W - 4 * w, h}},
      {0, 1225, {4 * w, 0, 5 * w, h}},
      {0, 813, {W / 2 - w, 0, W / 2, h}},
      {0, 815, {W / 2, 0, W / 2 + w, h}},
      {7, 1039, {3 * w, 0, 4 * w, h}},
      {2, 1224, {2 * w, H - h, 3 * w, H}},
      {2, 815, {W / 2, H - h, W / 2 + w, H}},
      {1, 1, {0, H / 2, h, H / 2 + w}},
      {1, 1224, {0, H / 2 - w, h, H / 2}},
      {3, 1226, {W - h, H / 2 - 3 * w, W, H / 2 - 2 * w}},
      {3, 1221, {W - h, H / 2, W, H / 2 + w}},
      {1, 813, {0, 0, w, h}},
      {1, 815, {w, 0, 2 * w, h}},
  };
  for (const Row& row : rows) {
    // Without this flag an id that is missing from the layout would pass unnoticed, as no
    // rectangle would be compared.
    bool found = false;
    for (const ViewButtonPlace& place : LayOutViewButtons(row.position, W, H, w, h)) {
      if (place.id != row.id) continue;
      found = true;
      EXPECT_TRUE(EqualRect(&place.rect, &row.rect))
          << "position " << row.position << " id " << row.id << ": " << place.rect.left << "," << place.rect.top
          << "," << place.rect.right << "," << place.rect.bottom;
    }
    EXPECT_TRUE(found) << row.id;
  }
  EXPECT_EQ(10u, LayOutViewButtons(0, W, H, w, h).size());
}

TEST_F(ViewTest, ButtonsStandOnTheirSideAlongBothEdges) {
  theApp.m_btnPosition = 1;
  Open(AddFile("s000123_1.png", MakeSolidPng(40, 20, RGB(200, 0, 0))));
  RECT client, left, right;
  view_->GetClientRect(&client);
  view_->GetDlgItem(IDOK)->GetWindowRect(&left);
  view_->GetDlgItem(1221)->GetWindowRect(&right);
  view_->ScreenToClient(&left);
  view_->ScreenToClient(&right);
  EXPECT_GT(left.bottom - left.top, left.right - left.left);
  EXPECT_EQ(0, left.left);
  EXPECT_EQ(client.bottom / 2, left.top);
  EXPECT_EQ(client.right, right.right);
  // Not linked to a blackboard PC: no blackboard buttons.
  EXPECT_FALSE(view_->GetDlgItem(813)->IsWindowVisible());
  EXPECT_FALSE(view_->GetDlgItem(815)->IsWindowVisible());
}

// --- pixels ---

TEST_F(ViewTest, TextMarksColourTheirCharacters) {
  SetTextMode(1);
  // A mark is start, length and colour. Each line below has five squares and a line feed, six
  // characters, so the lines start at 0, 6 and 12; the fourth, at 18, stays unmarked.
  std::string work = AddFile("s000123_20140501.ini",
                             lesson_folder::MarksText({{0, 5, "orange"}, {6, 5, "#0000FF"}, {12, 5, "#FF0000"}}));
  lesson_folder::WriteBytes(lesson_ + "s000123_20140501.txt",
                            lesson_folder::ToUtf8("■■■■■\n■■■■■\n■■■■■\n■■■■■"));
  Open(work);
  ASSERT_EQ(3u, view_->m_marks.size());
  RECT c;
  view_->GetClientRect(&c);
  struct Row {
    COLORREF mark, text;
  } rows[] = {{RGB(255, 165, 0), RGB(0, 0, 0)}, {RGB(0, 0, 255), RGB(255, 255, 255)}, {RGB(255, 0, 0), RGB(255, 255, 255)}};
  HDC dc = GetDC(view_->m_hWnd);
  for (const Row& row : rows) {
    // Each mark is one line: the rectangle its colour covers holds its text colour and
    // not the other one.
    RECT box = {c.right, c.bottom, -1, -1};
    // The box starts inside out, so the first hit sets all four edges; without a hit left stays
    // above right and the ASSERT_LT stops the test. The mark is matched exactly, the text within
    // 60.
    for (int y = 0; y < c.bottom; y += 1)
      for (int x = 0; x < c.right / 2; x += 1)
        if (GetPixel(dc, x, y) == row.mark) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x);
          box.bottom = std::max<LONG>(box.bottom, y);
        }
    ASSERT_LT(box.left, box.right);
    int textPixels = 0, otherPixels = 0;
    const COLORREF other = row.text == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    for (int y = box.top; y <= box.bottom; ++y)
      for (int x = box.left; x <= box.right; ++x) {
        COLORREF p = GetPixel(dc, x, y);
        textPixels += Near(p, row.text, 60);
        otherPixels += Near(p, other, 60);
      }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(0, otherPixels);
  }
  // The fourth line has no mark: black on white.
  ReleaseDC(view_->m_hWnd, dc);
  EXPECT_TRUE(SaveWindowShot(view_->m_hWnd, ShotPath("view_text_marks.png").c_str()));
}

TEST_F(ViewTest, ZoomAreaShowsItsPartOfTheWork) {
  // The work's right half is transparent over a blue background.
  lesson_folder::WriteBytes(lesson_ + "back.png", MakeSolidPng(933, 546, RGB(0, 0, 220)));
  std::string work = AddFile("s000123_1.png", MakeWorkPng(933, 546, RGB(220, 0, 0), 466, 0, 467, 546));
  NewView(work);
  view_->m_backgroundPath = (lesson_ + "back.png").c_str();
  ASSERT_TRUE(view_->Create(kShingleViewTemplate, &parent_));
  view_->ShowWindow(SW_SHOW);
  PumpView();
  RECT canvas = Canvas(view_->m_hWnd);
  // Not zoomed, this point lies in the work's opaque red left half. Zoomed to the bottom-right
  // quarter, the same pixel shows a spot of the transparent half and has to turn blue.
  EXPECT_TRUE(Near(RGB(220, 0, 0), ClientPixel(canvas.left + 100, canvas.top + 100)));
  SetZoom(true, {50, 50, 100, 100});
  // The new zoom shows only after a repaint; UpdateWindow has it done at once, before the pixels
  // are read.
  view_->Invalidate();
  view_->UpdateWindow();
  EXPECT_TRUE(Near(RGB(0, 0, 220), ClientPixel(canvas.left + 100, canvas.top + 100)));
  EXPECT_TRUE(Near(RGB(0, 0, 220), ClientPixel(canvas.right - 10, canvas.bottom - 10)));
  EXPECT_TRUE(SaveWindowShot(view_->m_hWnd, ShotPath("view_zoomed_picture.png").c_str()));
}

TEST_F(ViewTest, ZoomInDisplayModeTwoCentresTheBackground) {
  // A background half the canvas wide is centred: the zoomed top-left quarter shows the
  // margin on its left and the background's left part on its right.
  lesson_folder::WriteBytes(lesson_ + "back.png", MakeSolidPng(466, 546, RGB(0, 180, 0)));
  std::string work = AddFile("s000123_1.png", MakeWorkPng(933, 546, RGB(220, 0, 0), 0, 0, 933, 546));
  // The work is transparent all over, so only the background is seen. On the 933-wide canvas the
  // 466-wide picture leaves about 233 free on each side. The quarter shows 0 to 466 of that, so
  // margin and picture each take half, and the two samples hit the middle of each.
  SetZoom(true, {0, 0, 50, 50}, 2);
  NewView(work);
  view_->m_backgroundPath = (lesson_ + "back.png").c_str();
  view_->m_backgroundColour = RGB(255, 255, 200);
  ASSERT_TRUE(view_->Create(kShingleViewTemplate, &parent_));
  view_->ShowWindow(SW_SHOW);
  PumpView();
  RECT canvas = Canvas(view_->m_hWnd);
  const int g = canvas.right - canvas.left, h = canvas.bottom - canvas.top;
  EXPECT_TRUE(Near(RGB(255, 255, 200), ClientPixel(canvas.left + g / 4, canvas.top + h / 2)));
  EXPECT_TRUE(Near(RGB(0, 180, 0), ClientPixel(canvas.left + g * 3 / 4, canvas.top + h / 2)));
  // Nothing of it passes the canvas's right edge.
  RECT c;
  view_->GetClientRect(&c);
  // When the client is no wider than the canvas there is no strip beyond the edge to look at.
  if (canvas.right + 3 < c.right) {
    EXPECT_TRUE(Near(RGB(255, 255, 200), ClientPixel(canvas.right + 3, canvas.top + h / 2)));
  }
  EXPECT_TRUE(SaveWindowShot(view_->m_hWnd, ShotPath("view_zoomed_display_mode2.png").c_str()));
}

// ZoomViewPart turns an area in per cents into a part of the picture (s...) and its place in the
// canvas (d...). False means that there is nothing to draw: no usable area, picture or scale, or
// less than one picture pixel, as 1 per cent of 10 is only 0.1.
TEST(ViewZoom, PartsOfAPictureInTheCanvas) {
  struct Row {
    const char* name;
    ZoomArea area;
    int iw, ih;
    double s;
    // Centred, a 466-wide picture starts at (933 - 466) / 2 = 233 of the canvas. The left half of
    // the canvas, enlarged twice, thus shows the margin up to 466 and then 234 picture columns on
    // 468 pixels.
    bool centred;
    bool ok;
    // The last row's width times 100 is far past a 32-bit int, so its per cents have to be worked
    // out in a wider type.
    DrawPart part;
  } rows[] = {
      {"whole picture at half size", {0, 0, 100, 100}, 1866, 1092, 0.5, false, true, {0, 0, 1866, 1092, 0, 0, 933, 546}},
      {"top-right quarter", {50, 0, 50, 50}, 1866, 1092, 0.5, false, true, {933, 0, 933, 546, 0, 0, 933, 546}},
      {"area widened to the canvas's shape", {0, 0, 50, 100}, 933, 546, 1.0, false, true, {0, 0, 933, 546, 0, 0, 933, 546}},
      {"clipped at the picture's edge", {80, 80, 20, 20}, 933, 546, 1.0, false, true, {746, 436, 186, 109, 0, 0, 932, 546}},
      {"centred: margin on the left", {0, 0, 50, 50}, 466, 546, 1.0, true, true, {0, 0, 234, 273, 466, 0, 468, 546}},
      {"centred: inside the picture", {50, 0, 50, 50}, 466, 546, 1.0, true, true, {233, 0, 233, 273, 0, 0, 466, 546}},
      {"unusable area", {0, 0, 0, 50}, 933, 546, 1.0, false, false, {}},
      {"left past 99", {100, 0, 10, 10}, 933, 546, 1.0, false, false, {}},
      {"no picture", {0, 0, 50, 50}, 0, 546, 1.0, false, false, {}},
      {"no scale", {0, 0, 50, 50}, 933, 546, 0.0, false, false, {}},
      {"a sliver: nothing of a pixel", {99, 0, 1, 1}, 10, 10, 93.3, false, false, {}},
      {"a picture past the int range of per cents", {0, 0, 100, 100}, 2000000000, 1000000000, 4.665e-7, false, true,
       {0, 0, 2000000000, 1000000000, 0, 0, 933, 467}},
  };
  for (const Row& row : rows) {
    DrawPart part;
    bool ok = ZoomViewPart(row.area, 933, 546, row.iw, row.ih, row.s, row.centred, &part);
    EXPECT_EQ(row.ok, ok) << row.name;
    if (!ok || !row.ok) continue;
    EXPECT_EQ(row.part.sx, part.sx) << row.name;
    EXPECT_EQ(row.part.sy, part.sy) << row.name;
    EXPECT_EQ(row.part.sw, part.sw) << row.name;
    EXPECT_EQ(row.part.sh, part.sh) << row.name;
    EXPECT_EQ(row.part.dx, part.dx) << row.name;
    // The target size may be off by about two pixels at this canvas width, as rounding to whole
    // picture pixels is enlarged with them.
    EXPECT_NEAR(row.part.dw, part.dw, row.part.dw / 500 + 1) << row.name;
    EXPECT_NEAR(row.part.dh, part.dh, row.part.dh / 500 + 1) << row.name;
  }
}

// --- closing ---

TEST_F(ViewTest, DisplayChangeReopens) {
  NewView(AddFile("s000123_1.png", MakeSolidPng(40, 20, RGB(200, 0, 0))));
  // Posted, not sent, so that the step returns before the view handles the change and ends its
  // modal loop.
  ViewScript script({{WindowKindShingleView, [](CWnd* view) { view->PostMessage(WM_DISPLAYCHANGE, 24, 0); }}});
  EXPECT_EQ(kViewReopen, view_->DoModal());
  EXPECT_TRUE(script.Done());
  // Closed: the shown work is forgotten.
  EXPECT_TRUE(theApp.m_viewedWork.IsEmpty());
}

TEST_F(ViewTest, ClosingWithAnActivityTellsTheBoard) {
  struct Row {
    int activity, textMode;
    // Whether the parent gets command 1046: in the rows that is so when an activity runs, whatever
    // the text mode.
    bool board;
    // Closing sets the text mode from the activity: 35 and 39 leave 1, 9 leaves 0 even when it was
    // 1 before.
    int textModeAfter;
  } rows[] = {{0, 0, false, 0}, {9, 0, true, 0}, {9, 1, true, 0}, {35, 0, true, 1}, {39, 1, true, 1}};
  for (const Row& row : rows) {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_activity = row.activity;
      theApp.m_textMode = row.textMode;
    }
    parent_.m_got.clear();
    NewView(AddFile("s000123_1.png", MakeSolidPng(40, 20, RGB(200, 0, 0))));
    ViewScript script({{WindowKindShingleView, [](CWnd* view) {
                          // "次" is hidden while an activity runs.
                          ViewScript::Seen().push_back(view->GetDlgItem(1225)->IsWindowVisible() ? "next" : "");
                          view->PostMessage(WM_COMMAND, 1221, 0);
                        }}});
    ViewScript::Seen().clear();
    EXPECT_EQ(kViewClosed, view_->DoModal());
    EXPECT_EQ(row.board, parent_.Got(WM_COMMAND, 1046)) << row.activity;
    ASSERT_EQ(1u, ViewScript::Seen().size());
    EXPECT_EQ(row.activity == 0 ? "next" : "", ViewScript::Seen()[0]) << row.activity;
    EXPECT_EQ(row.textModeAfter, theApp.m_textMode) << row.activity;
    Close();
  }
  // theApp outlives the test, so the last row's activity and text mode are taken back for the
  // tests that follow.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_activity = 0;
  theApp.m_textMode = 0;
}

TEST_F(ViewTest, NextEndsWithTwo) {
  NewView(AddFile("s000123_1.png", MakeSolidPng(40, 20, RGB(200, 0, 0))));
  ViewScript script({{WindowKindShingleView, [](CWnd* view) { view->PostMessage(WM_COMMAND, 1226, 0); }}});
  EXPECT_EQ(kViewNext, view_->DoModal());
  EXPECT_FALSE(parent_.Got(WM_COMMAND, 1046));
}

}  // namespace
