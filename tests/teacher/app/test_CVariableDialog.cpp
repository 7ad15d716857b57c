// The modal run of CVariableDialog scales its template's font; its shared WM_DESTROY
// handler keeps the window stack's first entry.
#include <gtest/gtest.h>

#include <windows.h>

#include "teacher/app/CVariableDialog.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "tests/teacher/app/BoxDriver.h"

namespace {

// Notes its font and client size when it opens, pushes itself on the window stack and
// ends at once.
class ProbeDialog : public CVariableDialog {
 public:
  ProbeDialog() : CVariableDialog(100u) {}
  BOOL OnInitDialog() override {
    CVariableDialog::OnInitDialog();
    GetObjectA(GetFontHandle(), sizeof font, &font);
    GetClientRect(&client);
    theApp.PushWindow(this, WindowKindPrint);
    stackWhileOpen = theApp.CopyWindowStack().size();
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }
  LOGFONTA font = {};
  RECT client = {};
  size_t stackWhileOpen = 0;

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeDialog, CVariableDialog)
  CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy)
END_MESSAGE_MAP()

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(CVariableDialog, ModalRunScalesTheTemplateFontAndKeepsTheTemplateId) {
  int saved = WindowRatePercent;
  struct Run {
    int rate;
    LONG fontHeight;
    LONG clientWidth;
  } runs[] = {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
  for (Run& run : runs) {
    WindowRatePercent = run.rate;
    ProbeDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK) << run.rate;
    EXPECT_EQ(dialog.m_lpszTemplateName, MAKEINTRESOURCE(100)) << "template id restored";
    run.fontHeight = labs(dialog.font.lfHeight);
    run.clientWidth = dialog.client.right;
  }
  WindowRatePercent = saved;
  ASSERT_GT(runs[0].fontHeight, 0);
  // Point sizes 9 * scale / 100 with the scale corrected by the screen's dpi; the font
  // height follows the point size, and the dialog's size follows the font.
  int dpi = ScreenDpi();
  for (const Run& run : runs) {
    int points = 9 * DialogScalePercent(run.rate, 0, dpi) / 100;
    LONG expected = MulDiv(points, dpi, 72);
    EXPECT_NEAR(run.fontHeight, expected, 1) << run.rate;
  }
  EXPECT_GT(runs[1].clientWidth, runs[0].clientWidth * 3 / 2);
  EXPECT_GT(runs[2].clientWidth, runs[1].clientWidth * 5 / 4);
}

TEST(CVariableDialog, SharedDestroyHandlerPopsItsEntryButNeverTheFirst) {
  CWnd bar;
  {
    // Only the tool bar on the stack.
    theApp.m_windowStack.clear();
    theApp.PushWindow(&bar, WindowKindToolBar);
  }
  ProbeDialog dialog;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.stackWhileOpen, 2u);
  ASSERT_EQ(theApp.CopyWindowStack().size(), 1u);
  EXPECT_EQ(theApp.CopyWindowStack()[0].wnd, &bar);

  // A screen destroyed while only the first entry is there leaves it.
  class NoPush : public ProbeDialog {
   public:
    BOOL OnInitDialog() override {
      CVariableDialog::OnInitDialog();
      PostMessage(WM_COMMAND, IDOK);
      return TRUE;
    }
  } lone;
  ASSERT_EQ(lone.DoModal(), IDOK);
  ASSERT_EQ(theApp.CopyWindowStack().size(), 1u);
  theApp.m_windowStack.clear();
}

// Posts the closing of screens' command 8 when it opens, then OK: a dialog that ends on 8
// returns cancel, one that stays open is still there to take the OK.
class CloseProbe : public CVariableDialog {
 public:
  explicit CloseProbe(bool endsOnClose) : CVariableDialog(100u), m_endsOnClose(endsOnClose) {}
  BOOL OnInitDialog() override {
    CVariableDialog::OnInitDialog();
    PostMessage(WM_COMMAND, IDCLOSE);
    PostMessage(WM_COMMAND, IDOK);
    return TRUE;
  }

 protected:
  bool EndsOnCloseCommand() const override { return m_endsOnClose; }

 private:
  bool m_endsOnClose;
};

TEST(CVariableDialog, CommandEightEndsTheDialogUnlessItStaysOpen) {
  struct Case {
    bool endsOnClose;
    INT_PTR result;
  } cases[] = {{true, IDCANCEL}, {false, IDOK}};
  for (const Case& c : cases) {
    CloseProbe dialog(c.endsOnClose);
    EXPECT_EQ(c.result, dialog.DoModal()) << c.endsOnClose;
  }
}

// A modeless screen with the shared keep-in-front timer handler.
class FrontProbe : public CVariableDialog {
 public:
  FrontProbe() : CVariableDialog(100u) {}

 protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FrontProbe, CVariableDialog)
  ON_KEEP_FOREGROUND_TIMER()
END_MESSAGE_MAP()

TEST(CVariableDialog, KeepForegroundTimerBringsTheScreenBackOnlyFromOthers) {
  FrontProbe screen;
  ASSERT_TRUE(screen.Create(MAKEINTRESOURCE(100), nullptr));
  screen.ShowWindow(SW_SHOW);
  // A window of another thread, and a box the screen owns (made when its case comes: Wine
  // keeps an owner with a shown owned window from becoming topmost).
  ForeignWindow foreign(300, 300);
  ASSERT_NE(nullptr, foreign.Handle());
  HWND ownBox = nullptr;
  auto topmost = [&] { return (GetWindowLongA(screen.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  struct Case {
    const char* name;
    HWND front;  // null: the screen's own box
    UINT_PTR timer;
    bool brought;
  } cases[] = {
      {"another window in front", foreign.Handle(), CVariableDialog::kForegroundTimer, true},
      {"another timer", foreign.Handle(), 2002, false},
      {"itself in front", screen.m_hWnd, CVariableDialog::kForegroundTimer, false},
      {"its own box in front", nullptr, CVariableDialog::kForegroundTimer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_FALSE(topmost());
    if (!c.front && !ownBox)
      ownBox = CreateWindowExA(0, "STATIC", "box", WS_POPUP | WS_VISIBLE, 400, 400, 80, 40, screen.m_hWnd, nullptr,
                               nullptr, nullptr);
    const HWND want = c.front ? c.front : ownBox;
    // The foreground passes between threads asynchronously: ask and wait a little.
    HWND front = nullptr;
    for (int tries = 0; tries < 20 && (front = GetForegroundWindow()) != want; ++tries) {
      SetForegroundWindow(want);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      Sleep(50);
    }
    if (front != want) GTEST_SKIP() << "the window system did not hand the foreground over";
    screen.SendMessage(WM_TIMER, c.timer);
    EXPECT_EQ(c.brought, topmost());
    if (c.brought) { EXPECT_EQ(screen.m_hWnd, GetActiveWindow()); }
    if (!c.front) { EXPECT_EQ(ownBox, GetActiveWindow()) << "the box keeps its keys"; }
  }
  DestroyWindow(ownBox);
  screen.DestroyWindow();
}

}  // namespace
