// The run scripts' twin draws its stroke viewers through a DC render target: a viewer that is
// a child window shows its frame on the display, read back from the screen. The program's
// own window target is checked the same way on Windows; under Wine its frames on a child
// window never reach the display (which is why the twin exists), and presenting it raises X
// errors that can deadlock Xlib, so there the check says the limit and draws nothing.
#include <windows.h>
#include <d2d1.h>
#include <gtest/gtest.h>

#include "teacher/app/demo/DcWindowTarget.h"
#include "teacher/board/strokeViewerHelper.h"

namespace {

// A viewer whose frame is red over its whole client area.
class RedViewer : public strokeViewerHelper {
 public:
  void DrawLayer(ID2D1RenderTarget* target, int phase) override {
    if (target && phase == 0) target->Clear(D2D1::ColorF(1, 0, 0, 1));
  }
  void CollectSources(std::vector<StrokeReplayCursor*>&) override {}
  void LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>&) override {}
};

bool RunningOnWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The child's centre as the display has it, once the frame is drawn (bounded wait).
COLORREF CentreAfterFrame(RedViewer& viewer) {
  viewer.RenderToWindow();
  COLORREF colour = CLR_INVALID;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 2000;) {
    Pump();
    // Read from the screen: what the display shows, not what the window's DC holds.
    POINT centre = {60, 40};
    ClientToScreen(viewer.m_hWnd, &centre);
    HDC screen = GetDC(nullptr);
    colour = GetPixel(screen, centre.x, centre.y);
    ReleaseDC(nullptr, screen);
    if (colour == RGB(255, 0, 0)) break;
    Sleep(20);
  }
  return colour;
}

class ChildViewer : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  // The parent and the viewer, made once the program's target is chosen (the first paint
  // makes the target).
  void Open() {
    LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(parent.CreateEx(0, cls, "viewer parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr));
    ASSERT_TRUE(viewer.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                RECT{20, 20, 140, 100}, &parent, 20001));
    if (!viewer.m_d2dFactory) GTEST_SKIP() << "no Direct2D here";
    Pump();
  }
  void TearDown() override {
    strokeViewerHelper::s_windowTargetSeam = m_seamBefore;
    if (viewer.m_hWnd) viewer.DestroyWindow();
    if (parent.m_hWnd) parent.DestroyWindow();
  }
  CWnd parent;
  RedViewer viewer;
  ViewerWindowTargetSeam* m_seamBefore = strokeViewerHelper::s_windowTargetSeam;
};

}  // namespace

TEST_F(ChildViewer, DcTargetFrameReachesTheDisplay) {
  DcWindowTarget seam;
  strokeViewerHelper::s_windowTargetSeam = &seam;
  Open();
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(CentreAfterFrame(viewer), RGB(255, 0, 0));
  EXPECT_EQ(viewer.m_hwndTarget, nullptr);  // no window target was made
  // A later frame binds the target to the window again.
  EXPECT_EQ(CentreAfterFrame(viewer), RGB(255, 0, 0));
}

TEST_F(ChildViewer, WindowTargetFrameReachesTheDisplay) {
  if (RunningOnWine()) {
    GTEST_SKIP() << "under Wine a Direct2D window target on a child window does not reach the display, "
                    "and its X errors can deadlock Xlib; the run scripts' twin draws through a DC target";
  }
  strokeViewerHelper::s_windowTargetSeam = nullptr;  // the program's own window target
  Open();
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(CentreAfterFrame(viewer), RGB(255, 0, 0));
  EXPECT_NE(viewer.m_hwndTarget, nullptr);
}
