// Message maps: commands, ranges, control notifications, notify codes, private and
// registered messages, unpacked window messages, base-class fallback, window lifetime,
// and commands a dialog leaves unhandled reaching the application object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/classlib.h"

#include <commctrl.h>

namespace {

// The system hands out this number at run time, so it cannot be a constant; the map entry below
// refers to the variable instead.
const UINT g_regMsg = ::RegisterWindowMessage(TEXT("ClasslibTestRegisteredMessage"));

class RecordingWnd : public CWnd {
 public:
  // Most handlers append one entry here. Tests clear it before sending, since creation already
  // leaves "create" in it, and then compare what was added.
  std::vector<std::string> log;
  CPoint lastPoint{0, 0};
  int lastCx = -1, lastCy = -1;
  bool ncDestroyed = false;

  BOOL CreateHidden() {
    return CreateEx(0, nullptr, TEXT("test"), WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
  }

 protected:
  int OnCreate(LPCREATESTRUCT cs) {
    log.push_back("create");
    // The base result is passed on because WM_CREATE's answer decides whether the window survives:
    // -1 would make the creation fail.
    return CWnd::OnCreate(cs);
  }
  void OnDestroy() {
    log.push_back("destroy");
    CWnd::OnDestroy();
  }
  // Runs once the handle is gone. It only sets a flag and must not delete the object, as the tests
  // keep their windows on the stack.
  void PostNcDestroy() override { ncDestroyed = true; }
  void OnCmd100() { log.push_back("cmd100"); }
  void OnCmd101() { log.push_back("base101"); }
  // One handler serves every id from 200 to 210, so it is told which one came.
  void OnRange(UINT id) { log.push_back("range" + std::to_string(id)); }
  void OnClicked() { log.push_back("clicked"); }
  void OnEditChange() { log.push_back("editchange"); }
  // The answer to WM_NOTIFY travels through the result pointer, not a return value; the sender
  // gets the 77.
  void OnNotifyClick(NMHDR* hdr, LRESULT* result) {
    log.push_back("notify" + std::to_string(hdr->idFrom));
    *result = 77;
  }
  LRESULT OnMyMsg(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
  LRESULT OnRegistered(WPARAM, LPARAM) { return 1234; }
  void OnTimer(UINT_PTR id) {
    log.push_back("timer" + std::to_string(id));
    // Stops the timer at its first tick; otherwise it would go on firing.
    KillTimer(id);
  }
  void OnSize(UINT, int cx, int cy) {
    lastCx = cx;
    lastCy = cy;
  }
  void OnLButtonDown(UINT, CPoint point) { lastPoint = point; }
  BOOL OnMouseWheel(UINT, short zDelta, CPoint) {
    log.push_back("wheel" + std::to_string(zDelta));
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

// The second name is the base class whose map is searched when no entry here matches.
BEGIN_MESSAGE_MAP(RecordingWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(100, OnCmd100)
  ON_COMMAND(101, OnCmd101)
  ON_COMMAND_RANGE(200, 210, OnRange)
  ON_BN_CLICKED(300, OnClicked)
  ON_CONTROL(EN_CHANGE, 301, OnEditChange)
  ON_NOTIFY(NM_CLICK, 400, OnNotifyClick)
  ON_MESSAGE(WM_APP + 1, OnMyMsg)
  ON_REGISTERED_MESSAGE(g_regMsg, OnRegistered)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

class DerivedWnd : public RecordingWnd {
 protected:
  // Has a name of its own, so it does not hide OnCmd100. The map entry, not a C++ override, makes
  // it win for command 100.
  void OnCmd100Derived() { log.push_back("derived100"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, RecordingWnd)
  ON_COMMAND(100, OnCmd100Derived)
END_MESSAGE_MAP()

template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs = 5000) {
  // The condition is tested before the clock, so a condition that already holds succeeds even with
  // a limit of 0. With an empty queue the wait lasts at most 20 ms, so both are looked at again
  // even when no message comes.
  DWORD start = ::GetTickCount();
  MSG msg;
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  return true;
}

TEST(MessageMap, CommandsRangesAndControlNotificationsReachTheirHandlers) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  // A non-zero lParam marks WM_COMMAND as coming from a control, and the high word of wParam is
  // then its notification code. With lParam 0 the message is a menu or accelerator command.
  const LPARAM ctl = reinterpret_cast<LPARAM>(wnd.m_hWnd);  // any control handle
  struct Case {
    WPARAM wParam;
    LPARAM lParam;
    const char* expected;  // nullptr: no handler runs
  } cases[] = {
      {MAKEWPARAM(100, 0), 0, "cmd100"},
      {MAKEWPARAM(100, 1), 0, "cmd100"},  // accelerator
      {MAKEWPARAM(200, 0), 0, "range200"},
      {MAKEWPARAM(210, 0), 0, "range210"},
      {MAKEWPARAM(211, 0), 0, nullptr},
      {MAKEWPARAM(199, 0), 0, nullptr},
      {MAKEWPARAM(300, BN_CLICKED), ctl, "clicked"},
      {MAKEWPARAM(300, BN_DOUBLECLICKED), ctl, nullptr},
      {MAKEWPARAM(301, EN_CHANGE), ctl, "editchange"},
      {MAKEWPARAM(301, EN_UPDATE), ctl, nullptr},
      {MAKEWPARAM(205, EN_CHANGE), ctl, nullptr},  // ranges take commands only
  };
  for (const Case& c : cases) {
    wnd.log.clear();
    wnd.SendMessage(WM_COMMAND, c.wParam, c.lParam);
    if (c.expected) {
      // Exactly one entry: a command must not run two handlers, and the line below needs an
      // element to read.
      ASSERT_EQ(wnd.log.size(), 1u) << LOWORD(c.wParam);
      EXPECT_EQ(wnd.log[0], c.expected);
    } else {
      EXPECT_TRUE(wnd.log.empty()) << LOWORD(c.wParam) << " " << HIWORD(c.wParam);
    }
  }
  wnd.DestroyWindow();
}

TEST(MessageMap, MessagesReturnTheirHandlersResults) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  EXPECT_EQ(wnd.SendMessage(WM_APP + 1, 40, 2), 42);
  EXPECT_EQ(wnd.SendMessage(g_regMsg, 0, 0), 1234);
  EXPECT_EQ(wnd.SendMessage(WM_APP + 2, 40, 2), 0);  // no entry: default procedure

  NMHDR hdr = {wnd.m_hWnd, 400, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 400, reinterpret_cast<LPARAM>(&hdr)), 77);
  // From here one field at a time is off: first the id (401), then the code (NM_DBLCLK). Either is
  // enough to miss the entry, and the result is 0 instead of 77.
  hdr.idFrom = 401;
  wnd.log.clear();
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 401, reinterpret_cast<LPARAM>(&hdr)), 0);
  hdr.idFrom = 400;
  hdr.code = static_cast<UINT>(NM_DBLCLK);
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 400, reinterpret_cast<LPARAM>(&hdr)), 0);
  EXPECT_TRUE(wnd.log.empty());
  wnd.DestroyWindow();
}

TEST(MessageMap, WindowMessageArgumentsAreUnpacked) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
  EXPECT_EQ(wnd.lastCx, 120);
  EXPECT_EQ(wnd.lastCy, 80);
  // Coordinates are signed 16-bit halves: -5 is sent as 0xFFFB and would come out as 65531 if it
  // were widened without its sign.
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 7));
  EXPECT_EQ(wnd.lastPoint.x, -5);
  EXPECT_EQ(wnd.lastPoint.y, 7);
  wnd.log.clear();
  // The wheel distance is the signed high word of wParam, so -120 travels as 0xFF88.
  wnd.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  ASSERT_EQ(wnd.log.size(), 1u);
  EXPECT_EQ(wnd.log[0], "wheel-120");

  wnd.log.clear();
  ASSERT_EQ(wnd.SetTimer(7, 1), 7u);
  // WM_TIMER comes through the message queue, so the handler runs only while messages are pumped.
  ASSERT_TRUE(PumpUntil([&] { return !wnd.log.empty(); }));
  EXPECT_EQ(wnd.log[0], "timer7");
  wnd.DestroyWindow();
}

TEST(MessageMap, DerivedEntryWinsAndBaseEntriesStillApply) {
  DerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  wnd.log.clear();
  // 100 is in both maps and runs only the derived handler; 101 and 203 are found in the base map,
  // 203 through its range.
  wnd.SendMessage(WM_COMMAND, 100, 0);
  wnd.SendMessage(WM_COMMAND, 101, 0);
  wnd.SendMessage(WM_COMMAND, 203, 0);
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived100", "base101", "range203"}));
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CWnd)));
  wnd.DestroyWindow();
}

TEST(MessageMap, WindowLifetimeFollowsTheHandle) {
  RecordingWnd wnd;
  ASSERT_TRUE(wnd.CreateHidden());
  // Kept aside because m_hWnd is null after the destruction, while the last check still needs the
  // old value as a lookup key.
  HWND hWnd = wnd.m_hWnd;
  EXPECT_EQ(wnd.log.front(), "create");
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
  EXPECT_EQ(static_cast<HWND>(wnd), hWnd);

  ASSERT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.log.back(), "destroy");
  EXPECT_TRUE(wnd.ncDestroyed);
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(MessageMap, SubclassedWindowKeepsItsOwnBehaviour) {
  RecordingWnd parent;
  ASSERT_TRUE(parent.CreateHidden());
  // For a child window the menu argument carries the control id, here the 500 that GetDlgItem and
  // SubclassDlgItem look for.
  HWND hEdit = ::CreateWindowEx(0, TEXT("EDIT"), TEXT("abc"), WS_CHILD, 0, 0, 50, 20, parent.m_hWnd,
                                reinterpret_cast<HMENU>(500), nullptr, nullptr);
  ASSERT_NE(hEdit, nullptr);
  CWnd* temp = parent.GetDlgItem(500);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), nullptr);  // only a temporary wrapper

  RecordingWnd edit;
  ASSERT_TRUE(edit.SubclassDlgItem(500, &parent));
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), &edit);
  // Holds the window procedure that was in place before; messages without a map entry are passed
  // to it.
  EXPECT_NE(edit.m_pfnSuper, nullptr);
  CString text;
  edit.SetWindowText(TEXT("xyz"));  // the edit control's own procedure still stores it
  edit.GetWindowText(text);
  EXPECT_STREQ(text, TEXT("xyz"));
  // 1 + 2 from OnMyMsg shows that the edit control's messages now pass through RecordingWnd's map.
  EXPECT_EQ(edit.SendMessage(WM_APP + 1, 1, 2), 3);
  // Gives the control its old procedure back and lets go of the handle before the parent, and the
  // edit control with it, is destroyed.
  EXPECT_EQ(edit.UnsubclassWindow(), hEdit);
  EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), nullptr);
  parent.DestroyWindow();
}

// ---- commands a dialog does not handle reach the application object ----

class CommandApp : public CWinApp {
 public:
  std::vector<UINT> commands;

 protected:
  void OnOpen() { commands.push_back(1008); }
  void OnClose3() { commands.push_back(3); }
  // The dialog handles 500 as well. This entry exists so that a command wrongly passed on after
  // the dialog took it would show up in the list.
  void OnDialogOwn() { commands.push_back(500); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandApp, CWinApp)
  ON_COMMAND(1008, OnOpen)
  ON_COMMAND(3, OnClose3)
  ON_COMMAND(500, OnDialogOwn)
END_MESSAGE_MAP()

class CommandDialog : public CDialog {
 public:
  std::vector<UINT> commands;

 protected:
  void OnOwn() { commands.push_back(500); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandDialog, CDialog)
  ON_COMMAND(500, OnOwn)
END_MESSAGE_MAP()

// An empty popup dialog template in memory.
std::vector<WORD> EmptyTemplate() {
  // The structure fills 9 words. The 3 zero words after it stand for no menu, the default dialog
  // class and an empty title; the zeroed item count means no controls.
  std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(words.data());
  tmpl->style = WS_POPUP | WS_CAPTION;
  tmpl->cx = 100;
  tmpl->cy = 50;
  return words;
}

TEST(MessageMap, UnhandledDialogCommandsGoOnToTheApplication) {
  // Constructing the object is what makes it the current application and thread, so it has to come
  // before the dialog sends its commands.
  CommandApp app;
  ASSERT_EQ(AfxGetApp(), &app);
  ASSERT_EQ(AfxGetThread(), &app);
  std::vector<WORD> tmpl = EmptyTemplate();
  CommandDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data()), nullptr));
  app.m_pMainWnd = &dlg;

  dlg.SendMessage(WM_COMMAND, 1008, 0);
  dlg.SendMessage(WM_COMMAND, 3, 0);
  dlg.SendMessage(WM_COMMAND, 500, 0);                      // the dialog's own
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1008, EN_CHANGE),  // a notification, not a command
                  reinterpret_cast<LPARAM>(dlg.m_hWnd));
  dlg.SendMessage(WM_COMMAND, 9999, 0);                     // nobody's
  // 1008 appears once although it was sent twice: the second time it carried EN_CHANGE and a
  // control handle, which ON_COMMAND does not match.
  EXPECT_EQ(app.commands, (std::vector<UINT>{1008, 3}));
  EXPECT_EQ(dlg.commands, (std::vector<UINT>{500}));

  dlg.DestroyWindow();
  EXPECT_EQ(app.m_pMainWnd, nullptr);  // the destroyed main window is forgotten
}

}  // namespace
