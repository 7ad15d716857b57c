// The drawing overlay of the text-marking context: made when the selection display
// starts, laid over the grid, almost invisible, with a colour-keyed surface on which its
// layer's strokes show; the board's tools, the side switch and a display change act on
// it, and it goes with the display and with the board, leaving its pen settings behind.
// Transparency to the eye and the mouse is the window manager's: not asserted under Wine.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_window.h"
#include "support/shot_path.h"
#include "drawing_pump.h"
#include "teacher/board/CHtmlPicupDraw.h"
#include "teacher/connect/SchoolServerFixture.h"
#include "teacher/connect/WindowShot.h"

namespace {

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TitleOf(HWND window) {
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  if (EqualRect(&a, &b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.left << "," << a.top << "," << a.right << "," << a.bottom << " vs "
                                       << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

int KindCount(int kind) {
  int n = 0;
  for (const WindowStackEntry& e : theApp.CopyWindowStack()) n += e.kind == kind;
  return n;
}

bool Inked(DrawingLayer* layer, int x, int y) { return GetPixel(layer->m_maskDC, x, y) != RGB(0, 0, 0); }

class Overlay : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    for (const char* key : {"PenLarge", "PenColor", "eraser"}) theApp.WriteProfileString("system", key, nullptr);
    server_ = std::make_unique<SchoolServerFixture>();
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->LogIn());
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_windowStack.clear();
    }
    theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  void TearDown() override {
    Board::TearDown();
    server_.reset();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_textMode = 0;
    theApp.m_windowStack.clear();
    for (const char* key : {"PenLarge", "PenColor", "eraser"}) theApp.WriteProfileString("system", key, nullptr);
  }
  // The board in its selection display of four picks.
  // The board opened on the picture lesson is then in the text-marking context, as the
  // grid only asks for it when the selection display starts.
  CHtmlPicupDraw* Enter() {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_textMode = 1;
    }
    if (board_->m_grid.m_cells.size() < 6) return nullptr;
    for (int i : {2, 3, 4, 5}) board_->m_grid.m_cells[i]->m_picked = 1;
    board_->SetSelectionMode(true);
    PumpTranslated(5);
    return board_->m_grid.m_overlay;
  }
  void Command(int id) { SendMessage(board_->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  std::unique_ptr<SchoolServerFixture> server_;
};

TEST_F(Overlay, MadeOnEnteringOverTheGridWithAKeyedSurfaceOfItsOwnClass) {
  Open();
  EXPECT_EQ(board_->m_grid.m_overlay, nullptr);  // not before the selection display
  CHtmlPicupDraw* overlay = Enter();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(IsWindow(overlay->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(overlay->m_hWnd));
  EXPECT_EQ(GetWindow(overlay->m_hWnd, GW_OWNER), board_->m_hWnd);
  EXPECT_EQ(KindCount(WindowKindPicupDraw), 1);
  EXPECT_TRUE(SameRect(WindowRect(overlay->m_hWnd), WindowRect(board_->m_grid.m_hWnd)));
  BYTE alpha = 0;
  DWORD flags = 0;
  COLORREF key = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(overlay->m_hWnd, &key, &alpha, &flags));
  EXPECT_TRUE(flags & LWA_ALPHA);
  EXPECT_EQ(alpha, 1);

  ASSERT_NE(overlay->m_surface, nullptr);
  HWND surface = overlay->m_surface->m_hWnd;
  ASSERT_TRUE(IsWindow(surface));
  EXPECT_EQ(ClassOf(surface), "CTextMkDraw");
  EXPECT_EQ(TitleOf(surface), "TEXTMKVIEW");
  EXPECT_EQ(GetClassLongPtrA(surface, GCL_STYLE), 0u);  // no double clicks: two presses reach the layer
  EXPECT_EQ(GetClassLongPtrA(surface, GCLP_HCURSOR), 0u);
  EXPECT_EQ(GetClassLongPtrA(surface, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(GetClassLongPtrA(surface, GCLP_HICON), 0u);
  EXPECT_EQ(GetWindowLongA(surface, GWL_STYLE) & (WS_POPUP | WS_VISIBLE | WS_CHILD), WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongA(surface, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(GetLayeredWindowAttributes(surface, &key, &alpha, &flags));
  EXPECT_TRUE(flags & LWA_COLORKEY);
  EXPECT_EQ(key, RGB(255, 255, 255));
  EXPECT_EQ(GetWindow(surface, GW_OWNER), overlay->m_hWnd);
  EXPECT_TRUE(SameRect(WindowRect(surface), WindowRect(overlay->m_hWnd)));

  // The overlay's layer is the one drawn with: bound to the overlay, the pen chosen; the
  // grid's own layer is not made.
  DrawingLayer* layer = board_->m_grid.OverlayLayer();
  ASSERT_EQ(layer, &overlay->m_surface->m_drawingLayer);
  EXPECT_TRUE(layer->IsCreated());
  EXPECT_EQ(layer->m_window, overlay->m_hWnd);
  EXPECT_EQ(layer->m_tool, DrawingLayer::kPen);
  EXPECT_EQ(board_->m_grid.CurrentTool(), DrawingLayer::kPen);
  EXPECT_FALSE(board_->m_drawingLayer.IsCreated());
}

TEST_F(Overlay, StrokesGoToTheOverlaysLayerAndShowOnTheSurface) {
  Open();
  CHtmlPicupDraw* overlay = Enter();
  ASSERT_TRUE(overlay && overlay->m_surface);
  DrawingLayer* layer = overlay->Layer();
  layer->m_penWidth = 9;
  PostStroke(overlay->m_hWnd, {{60, 60}, {200, 60}, {200, 160}});
  EXPECT_TRUE(Inked(layer, 130, 60));
  EXPECT_TRUE(Inked(layer, 200, 110));
  EXPECT_FALSE(Inked(layer, 130, 110));
  EXPECT_FALSE(layer->m_drawing);
  // The grid under the overlay sees none of it.
  EXPECT_FALSE(board_->m_drawingLayer.IsCreated());
  // Over a stroke the surface catches the mouse: its messages reach the layer as the
  // overlay's, at the same client point.
  PostStroke(overlay->m_surface->m_hWnd, {{300, 60}, {300, 120}});
  EXPECT_TRUE(Inked(layer, 300, 90));
  // The surface paints the layer's ink over white.
  HWND surface = overlay->m_surface->m_hWnd;
  RedrawWindow(surface, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(surface);
  COLORREF ink = GetPixel(dc, 130, 60), blank = GetPixel(dc, 130, 110);
  ReleaseDC(surface, dc);
  if (ink != CLR_INVALID) {
    EXPECT_EQ(ink, RGB(255, 0, 0));
    EXPECT_EQ(blank, RGB(255, 255, 255));
  }
  PumpTranslated(5);
  RECT r = WindowRect(board_->m_hWnd);
  HDC screen = GetDC(nullptr);
  POINT at = {130, 60};
  ClientToScreen(overlay->m_hWnd, &at);
  COLORREF seen = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  SaveWindowShot(board_->m_hWnd, ShotPath("overlay_stroke.png").c_str());
  printf("screenshot: %s/overlay_stroke.png (%ld x %ld); the stroke %s on the screen\n", SCREENSHOT_DIR,
         r.right - r.left, r.bottom - r.top, seen == RGB(255, 0, 0) ? "shows" : "does not show under this display");
}

TEST_F(Overlay, ToolsAndClearActOnTheOverlayAndThePointerHidesIt) {
  Open();
  CHtmlPicupDraw* overlay = Enter();
  ASSERT_TRUE(overlay && overlay->m_surface);
  DrawingLayer* layer = overlay->Layer();
  Command(1044);
  EXPECT_EQ(layer->m_tool, DrawingLayer::kEraser);
  EXPECT_EQ(layer->m_cursor, DrawingCursor(365));
  EXPECT_EQ(board_->m_drawingLayer.m_tool, DrawingLayer::kEraser);
  Command(1042);
  EXPECT_EQ(layer->m_tool, DrawingLayer::kPointer);
  EXPECT_FALSE(IsWindowVisible(overlay->m_hWnd));  // the cells' views get the mouse
  Command(1043);
  EXPECT_EQ(layer->m_tool, DrawingLayer::kPen);
  EXPECT_TRUE(IsWindowVisible(overlay->m_hWnd));
  PostStroke(overlay->m_hWnd, {{80, 80}, {120, 80}});
  ASSERT_TRUE(Inked(layer, 100, 80));
  Command(1042);
  Command(1045);  // a clear while hidden leaves it hidden
  EXPECT_FALSE(Inked(layer, 100, 80));
  EXPECT_FALSE(IsWindowVisible(overlay->m_hWnd));
  // Labels of a quiz go on the overlay's layer too.
  EXPECT_EQ(board_->m_grid.LabelVisibleCells(2, 4), 4);
  RECT cell;
  ASSERT_TRUE(board_->m_grid.GetCellRect(0, &cell));
  int inked = 0;
  for (int y = cell.top; y < (cell.top + cell.bottom) / 2; ++y)
    for (int x = cell.left; x < (cell.left + cell.right) / 2; ++x) inked += Inked(layer, x, y);
  EXPECT_GT(inked, 10);
}

TEST_F(Overlay, FollowsTheGridOnTheSideSwitchAndIsMadeAgainOnADisplayChange) {
  theApp.m_btnPosition = 3;
  theApp.m_dockRight = 1;
  Open();
  CHtmlPicupDraw* overlay = Enter();
  ASSERT_TRUE(overlay && overlay->m_surface);
  RECT before = WindowRect(board_->m_grid.m_hWnd);
  SendMessage(board_->m_hWnd, WM_COMMAND, 1022, 0);
  PumpTranslated(3);
  RECT grid = WindowRect(board_->m_grid.m_hWnd);
  ASSERT_FALSE(SameRect(before, grid));
  EXPECT_TRUE(SameRect(WindowRect(overlay->m_hWnd), grid));
  EXPECT_TRUE(SameRect(WindowRect(overlay->m_surface->m_hWnd), grid));

  HWND old = overlay->m_hWnd, oldSurface = overlay->m_surface->m_hWnd;
  SendMessage(board_->m_hWnd, WM_DISPLAYCHANGE, 32,
              MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  PumpTranslated(3);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_FALSE(IsWindow(oldSurface));
  overlay = board_->m_grid.m_overlay;
  ASSERT_TRUE(overlay && IsWindow(overlay->m_hWnd) && overlay->m_surface);
  EXPECT_EQ(GetWindow(overlay->m_hWnd, GW_OWNER), board_->m_hWnd);
  EXPECT_TRUE(SameRect(WindowRect(overlay->m_hWnd), WindowRect(board_->m_grid.m_hWnd)));
  EXPECT_EQ(KindCount(WindowKindPicupDraw), 1);
}

TEST_F(Overlay, GoesWithTheDisplayAndWithTheBoardKeepingThePenChosenOnIt) {
  Open();
  CHtmlPicupDraw* overlay = Enter();
  ASSERT_TRUE(overlay && overlay->m_surface);
  HWND window = overlay->m_hWnd, surface = overlay->m_surface->m_hWnd;
  board_->SetSelectionMode(false);
  EXPECT_EQ(board_->m_grid.m_overlay, nullptr);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(surface));
  EXPECT_EQ(KindCount(WindowKindPicupDraw), 0);

  // Closed while drawing on it: the board takes the overlay along, and a width chosen on
  // the overlay is what the settings keep.
  overlay = Enter();
  ASSERT_TRUE(overlay && overlay->m_surface);
  window = overlay->m_hWnd;
  surface = overlay->m_surface->m_hWnd;
  overlay->Layer()->m_penWidth = 20;
  overlay->Layer()->m_eraserSize = 27;
  Close();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(surface));
  EXPECT_EQ(KindCount(WindowKindPicupDraw), 0);
  EXPECT_EQ(theApp.GetProfileInt("system", "PenLarge", 0), 20u);
  EXPECT_EQ(theApp.GetProfileInt("system", "eraser", 0), 27u);
}

// Without the board's view to lie over, the overlay has no surface and does nothing.
TEST_F(Overlay, WithoutABoardViewThereIsNoSurfaceAndNothingHappens) {
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "plain", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr));
  auto* overlay = new CHtmlPicupDraw;
  ASSERT_TRUE(overlay->Create(IDD_HTMLPICUPDRAW, &plain));
  EXPECT_EQ(overlay->m_surface, nullptr);
  EXPECT_EQ(overlay->Layer(), nullptr);
  PostStroke(overlay->m_hWnd, {{10, 10}, {50, 50}});
  SendMessage(overlay->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(overlay->m_hWnd),
              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  overlay->MoveWindow(10, 10, 200, 100);
  SendMessage(overlay->m_hWnd, WM_PAINT, 0, 0);
  // The grid counts such an overlay's tool as the pointer.
  ctrlPresentThumbnail grid;
  grid.m_overlay = overlay;
  EXPECT_EQ(grid.CurrentTool(), DrawingLayer::kPointer);
  EXPECT_EQ(grid.ActiveLayer(), nullptr);
  EXPECT_EQ(grid.LabelVisibleCells(1, 4), 0);
  grid.ClearDrawing();
  grid.SetPenTool();
  EXPECT_EQ(grid.m_drawingLayer.m_tool, DrawingLayer::kPen);
  grid.DestroyOverlay();
  EXPECT_EQ(grid.m_overlay, nullptr);
  EXPECT_EQ(KindCount(WindowKindPicupDraw), 0);
  plain.DestroyWindow();
}

}  // namespace
