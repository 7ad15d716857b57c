// Dialogs from resource templates: the modal loop and its results, OK/Cancel by command
// and by key, PreTranslateMessage ahead of the dialog manager, idle messages,
// ContinueModal, owner disabling and nesting, modeless creation, in-memory templates,
// data exchange, commands a dialog passes on to its owner. Every modal run is ended by the test itself; a fallback timer ends a
// run that went wrong with -99.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/classlib.h"

namespace {

// The sample template has to contain the edit control and the check box below, because
// DoDataExchange accesses both.
const UINT IDD_SAMPLE = 101;
const int IDC_NAME = 1001;
const int IDC_AGREE = 1002;
// The tests start their own timers with ids 1 and 2; this id must stay apart from them, or OnTimer
// would end the run.
const UINT_PTR kFallbackTimer = 99;
const INT_PTR kFallbackResult = -99;

class TestDialog : public CDialog {
 public:
  explicit TestDialog(CWnd* parent = nullptr, UINT id = IDD_SAMPLE) : CDialog(id, parent) {}

  // The hooks are optional: an empty one is skipped and the dialog behaves as its base class does.
  std::function<void(TestDialog&)> onInit;
  std::function<void(TestDialog&, UINT_PTR)> onTimer;
  std::function<BOOL(TestDialog&, MSG*)> preTranslate;  // TRUE swallows the message
  std::function<LRESULT(TestDialog&, LPARAM)> onKickIdle;
  bool stop = false;  // ContinueModal() turns false
  // Some tests compare the log in full or by position, so a new entry in a handler changes their
  // expected values.
  std::vector<std::string> log;
  CString m_name;
  int m_agree = 0;

  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }

 protected:
  // The base class runs first, so the hook finds the controls already filled from the members. The
  // fallback timer is set before the hook, which may then post messages, start timers or end the
  // dialog.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log.push_back("init");
    SetTimer(kFallbackTimer, 5000);
    if (onInit) onInit(*this);
    return TRUE;
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }
  // Once stop is set the base class is no longer asked, and the modal loop ends without a call to
  // EndDialog.
  BOOL ContinueModal() override { return !stop && CDialog::ContinueModal(); }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // Logs key presses but not the other messages passing through, such as timers, whose number
    // would make the log unpredictable.
    if (pMsg->message == WM_KEYDOWN) log.push_back("pretranslate");
    if (preTranslate && preTranslate(*this, pMsg)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
  }
  // One function serves both directions: pDX decides whether the members go to the controls or
  // come back from them.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Check(pDX, IDC_AGREE, m_agree);
  }
  void OnTimer(UINT_PTR id) {
    // Makes each timer fire once. A hook may run a nested modal dialog, whose loop would otherwise
    // deliver the same timer again and enter the hook a second time.
    KillTimer(id);
    if (id == kFallbackTimer)
      EndDialog(kFallbackResult);
    else if (onTimer)
      onTimer(*this, id);
  }
  // lParam carries the idle count; a nonzero result asks for another idle message, so without a
  // hook one is enough.
  LRESULT OnKickIdle(WPARAM, LPARAM count) { return onKickIdle ? onKickIdle(*this, count) : 0; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST(Dialog, DoModalReturnsWhatEndDialogWasGiven) {
  // 0 and -7 must come back as they are and not be taken for a failure. The last value needs more
  // than 32 bits, so in a 64-bit build it shows whether the result is cut to an int on its way.
  const INT_PTR results[] = {IDOK, 0, -7, 12345, static_cast<INT_PTR>(0x123456789LL)};
  for (INT_PTR result : results) {
    TestDialog dlg;
    CString caption;
    // The caption is read here because the window no longer exists when DoModal returns. The timer
    // makes EndDialog run from inside the modal loop, not during initialisation.
    dlg.onInit = [&](TestDialog& d) {
      d.GetWindowText(caption);
      d.SetTimer(1, 10);
    };
    dlg.onTimer = [&](TestDialog& d, UINT_PTR) { d.EndDialog(result); };
    EXPECT_EQ(dlg.DoModal(), result);
    EXPECT_STREQ(caption, _T("テスト用ダイアログ"));
    EXPECT_EQ(dlg.log.front(), "init");
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
}

// The keys are posted to the edit control as raw messages, so it is the dialog manager that has to
// turn Esc and Enter into IDCANCEL and IDOK. WM_CLOSE must end in OnCancel as well.
TEST(Dialog, OkAndCancelByCommandKeyAndClose) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool toEdit;  // post to the focused edit control instead of the dialog
    INT_PTR result;
    const char* handler;
  } cases[] = {
      {"IDOK", WM_COMMAND, IDOK, false, IDOK, "ok"},
      {"IDCANCEL", WM_COMMAND, IDCANCEL, false, IDCANCEL, "cancel"},
      {"Esc", WM_KEYDOWN, VK_ESCAPE, true, IDCANCEL, "cancel"},
      {"Enter", WM_KEYDOWN, VK_RETURN, true, IDOK, "ok"},
      {"close", WM_CLOSE, 0, false, IDCANCEL, "cancel"},
  };
  for (const Case& c : cases) {
    TestDialog dlg;
    // Posting leaves the message in the queue until the modal loop fetches it; sent directly, it
    // would skip PreTranslateMessage.
    dlg.onInit = [&](TestDialog& d) {
      HWND target = c.toEdit ? d.Item(IDC_NAME) : d.m_hWnd;
      ::SetFocus(d.Item(IDC_NAME));
      ::PostMessage(target, c.message, c.wParam, 0);
    };
    EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
    EXPECT_EQ(dlg.log.back(), c.handler) << c.name;
    if (c.message == WM_KEYDOWN) {
      // Entry 0 is "init", so the key passed PreTranslateMessage before OnOK or OnCancel was
      // reached.
      EXPECT_EQ(dlg.log[1], "pretranslate") << c.name;
    }
  }
}

TEST(Dialog, PreTranslateMessageRunsBeforeTheDialogManager) {
  TestDialog dlg;
  dlg.preTranslate = [](TestDialog&, MSG* pMsg) {
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE;
  };
  dlg.onInit = [](TestDialog& d) {
    ::PostMessage(d.Item(IDC_NAME), WM_KEYDOWN, VK_ESCAPE, 0);
    // Leaves Esc 200 ms to be fetched first. Had it got through to the dialog manager, the result
    // would be IDCANCEL and the log would contain "cancel".
    d.SetTimer(1, 200);
  };
  dlg.onTimer = [](TestDialog& d, UINT_PTR) { d.EndDialog(55); };
  EXPECT_EQ(dlg.DoModal(), 55);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "pretranslate"}));
}

TEST(Dialog, KickIdleArrivesWhileTheQueueIsEmpty) {
  TestDialog dlg;
  std::vector<LPARAM> counts;
  dlg.onKickIdle = [&](TestDialog& d, LPARAM count) -> LRESULT {
    counts.push_back(count);
    // The first four calls ask for more and the fifth ends the dialog, so the test does not depend
    // on other messages to wake the loop.
    if (counts.size() < 5) return TRUE;  // more idle work wanted
    d.EndDialog(9);
    return FALSE;
  };
  EXPECT_EQ(dlg.DoModal(), 9);
  ASSERT_GE(counts.size(), 5u);
  EXPECT_EQ(counts[0], 0);
  // The count goes up by one per idle message and may start again at 0 when another message comes
  // in between, as in 0, 1, 0, 1, 2.
  for (size_t i = 1; i < counts.size(); ++i)
    EXPECT_TRUE(counts[i] == counts[i - 1] + 1 || counts[i] == 0) << i;
}

TEST(Dialog, ContinueModalFalseEndsTheLoop) {
  TestDialog dlg;
  dlg.onInit = [](TestDialog& d) { d.SetTimer(1, 10); };
  // Sets the flag and nothing else. The loop has to notice it by itself, and as no result was
  // given DoModal returns -1.
  dlg.onTimer = [](TestDialog& d, UINT_PTR) { d.stop = true; };
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, EndDialogInsideOnInitDialogEndsAtOnce) {
  TestDialog dlg;
  // The result is set before the loop has handled a message; DoModal must keep it and not wait for
  // input.
  dlg.onInit = [](TestDialog& d) { d.EndDialog(4); };
  EXPECT_EQ(dlg.DoModal(), 4);
}

TEST(Dialog, NestedModalDialogsDisableTheirOwners) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, TEXT("owner"), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                             nullptr, nullptr));
  TestDialog outer(&owner);
  // Each flag starts with the opposite of its expected value, so a hook that did not run makes the
  // test fail.
  bool ownerEnabledDuringOuter = true, outerEnabledDuringInner = true, outerEnabledAfter = false;
  INT_PTR innerResult = 0;
  outer.onInit = [&](TestDialog& d) {
    ownerEnabledDuringOuter = owner.IsWindowEnabled() != FALSE;
    d.SetTimer(1, 10);
  };
  // The inner dialog runs its own loop inside this timer handler, so DoModal returns here before
  // the outer dialog ends. The outer one must be enabled again by then.
  outer.onTimer = [&](TestDialog& d, UINT_PTR) {
    TestDialog inner(&d);
    inner.onInit = [&](TestDialog& i) {
      outerEnabledDuringInner = d.IsWindowEnabled() != FALSE;
      i.SetTimer(2, 10);
    };
    inner.onTimer = [](TestDialog& i, UINT_PTR) { i.EndDialog(2); };
    innerResult = inner.DoModal();
    outerEnabledAfter = d.IsWindowEnabled() != FALSE;
    d.EndDialog(1);
  };
  EXPECT_EQ(outer.DoModal(), 1);
  EXPECT_EQ(innerResult, 2);
  EXPECT_FALSE(ownerEnabledDuringOuter);
  EXPECT_FALSE(outerEnabledDuringInner);
  EXPECT_TRUE(outerEnabledAfter);
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();
}

TEST(Dialog, ModelessDialogsFromIdAndName) {
  TestDialog byId;
  ASSERT_TRUE(byId.Create(IDD_SAMPLE, nullptr));
  // OnInitDialog has run by the time Create returns; no message loop is needed for it.
  EXPECT_EQ(byId.log, (std::vector<std::string>{"init"}));
  EXPECT_FALSE(byId.IsWindowVisible());  // the template has no WS_VISIBLE
  // The dialog must be visible first, or the check that EndDialog hides it would prove nothing.
  byId.ShowWindow(SW_SHOW);
  byId.EndDialog(IDOK);  // modeless: only hides
  EXPECT_NE(byId.m_hWnd, nullptr);
  EXPECT_FALSE(byId.IsWindowVisible());
  byId.DestroyWindow();
  EXPECT_EQ(byId.m_hWnd, nullptr);

  TestDialog byName;
  ASSERT_TRUE(byName.Create(_T("SAMPLENAMED"), nullptr));
  CString caption;
  byName.GetWindowText(caption);
  EXPECT_STREQ(caption, _T("名前付き"));
  byName.DestroyWindow();

  // No template has this id: Create reports FALSE and DoModal -1, without a window.
  TestDialog missing(nullptr, 555);
  EXPECT_FALSE(missing.Create(555, nullptr));
  EXPECT_EQ(missing.DoModal(), -1);
}

TEST(Dialog, ModalRunFromATemplateCopyAndDataExchange) {
  TestDialog dlg;
  std::vector<BYTE> bytes;
  ASSERT_TRUE(dlg.LoadTemplate(bytes));
  ASSERT_GT(bytes.size(), sizeof(DLGTEMPLATE));
  // The name is put aside and cleared so that DoModal has nothing but the template in memory to
  // work from. It is restored after the run.
  LPCTSTR name = dlg.m_lpszTemplateName;
  ASSERT_TRUE(dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data())));
  dlg.m_lpszTemplateName = nullptr;

  dlg.m_name = _T("abc");
  dlg.m_agree = 1;
  CString shown;
  UINT checkedShown = 0;
  // The values make a full round: "abc" and 1 go from the members to the controls and are read
  // here, then "xyz" and unchecked are set, and OK brings them back into the members.
  dlg.onInit = [&](TestDialog& d) {
    d.GetDlgItemText(IDC_NAME, shown);
    checkedShown = d.IsDlgButtonChecked(IDC_AGREE);
    d.SetDlgItemText(IDC_NAME, _T("xyz"));
    d.CheckDlgButton(IDC_AGREE, BST_UNCHECKED);
    // Posted, so OK is handled in the modal loop after initialisation is complete.
    d.PostMessage(WM_COMMAND, IDOK);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  dlg.m_lpszTemplateName = name;
  EXPECT_STREQ(shown, _T("abc"));
  EXPECT_EQ(checkedShown, static_cast<UINT>(BST_CHECKED));
  EXPECT_STREQ(dlg.m_name, _T("xyz"));
  EXPECT_EQ(dlg.m_agree, 0);
}

// A dialog that keeps the commands it handles: 4711 always, 4712 when it is the child.
class CommandDialog : public CDialog {
 public:
  // Owner and child write to the same vector, which belongs to the test and must outlive both
  // dialogs. The name tells which of them handled the command.
  explicit CommandDialog(std::vector<std::string>* got, const char* name) : m_got(got), m_name(name) {}
  void OnFirst() { m_got->push_back(m_name + " 4711"); }
  void OnSecond() { m_got->push_back(m_name + " 4712"); }
  std::vector<std::string>* m_got;
  std::string m_name;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandDialog, CDialog)
  ON_COMMAND(4711, OnFirst)
END_MESSAGE_MAP()

class ChildDialog : public CommandDialog {
 public:
  using CommandDialog::CommandDialog;
  DECLARE_MESSAGE_MAP()
};

// The map names CDialog as its base, not CommandDialog. The child inherits OnFirst as a function
// but not the entry for 4711, so that command has to travel to the owner.
BEGIN_MESSAGE_MAP(ChildDialog, CDialog)
  ON_COMMAND(4712, OnSecond)
END_MESSAGE_MAP()

TEST(Dialog, UnhandledCommandGoesToTheOwnerUnlessAControlSentIt) {
  std::vector<std::string> got;
  CommandDialog owner(&got, "owner");
  ASSERT_TRUE(owner.Create(IDD_SAMPLE, nullptr));
  ChildDialog child(&got, "child");
  ASSERT_TRUE(child.Create(IDD_SAMPLE, &owner));
  // The route to the owner depends on this window relation, so the test stops here if it is
  // missing.
  ASSERT_EQ(owner.m_hWnd, ::GetWindow(child.m_hWnd, GW_OWNER));
  struct Row {
    WPARAM wParam;
    bool fromControl;
    const char* handledBy;  // empty: nobody
  } rows[] = {
      {4711, false, "owner 4711"},                       // another screen's command
      {4712, false, "child 4712"},                       // the dialog's own first
      {MAKEWPARAM(4711, BN_CLICKED), true, ""},          // a control's click stays home
      {4713, false, ""},                                 // nobody's
  };
  for (const Row& row : rows) {
    got.clear();
    // A nonzero lParam marks a command as coming from a control. With 0 it counts as a menu or
    // accelerator command, which may be passed on.
    LPARAM control = row.fromControl ? reinterpret_cast<LPARAM>(::GetDlgItem(child.m_hWnd, IDOK)) : 0;
    ::SendMessage(child.m_hWnd, WM_COMMAND, row.wParam, control);
    if (*row.handledBy) {
      ASSERT_EQ(1u, got.size()) << row.wParam;
      EXPECT_EQ(row.handledBy, got[0]);
    } else {
      EXPECT_TRUE(got.empty()) << row.wParam;
    }
  }
  // The child goes first, since destroying an owner window also destroys the windows it owns.
  child.DestroyWindow();
  owner.DestroyWindow();
}

// Radio groups exchanged as the index of the checked radio.
class RadioDialog : public CDialog {
 public:
  // The template must provide the radios 1101, 1102 and 1104 as one group and 1201 and 1202 as
  // another.
  RadioDialog() : CDialog(103u) {}
  int m_first = 0;
  int m_second = 0;
  std::function<void(RadioDialog&)> onInit;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    // The id is that of the first radio in the group; the others are found from there, and the
    // index counts from 0.
    DDX_Radio(pDX, 1101, m_first);
    DDX_Radio(pDX, 1201, m_second);
  }
};

TEST(Dialog, RadioGroupsExchangeTheIndexOfTheCheckedRadio) {
  // Index 2 in the first group lands on 1104, not 1103. An index of 5 is beyond the second group,
  // so nothing is checked and -1 comes back. In the last row the dialog opens on 1102, the press
  // moves the check to 1104, and 1 becomes 2.
  struct Case {
    int first, second;         // given to the dialog
    std::vector<int> checked;  // radios checked on opening
    int press;                 // radio the user checks, 0 none
    int firstBack, secondBack;
  } cases[] = {
      {0, 1, {1101, 1202}, 0, 0, 1},
      {2, 0, {1104, 1201}, 0, 2, 0},  // the button is not counted
      {-1, 5, {}, 0, -1, -1},         // nothing checked, nothing read
      {1, 0, {1102, 1201}, 1104, 2, 0},
  };
  for (const Case& c : cases) {
    RadioDialog dlg;
    dlg.m_first = c.first;
    dlg.m_second = c.second;
    std::vector<int> checked;
    dlg.onInit = [&](RadioDialog& d) {
      for (int id : {1101, 1102, 1104, 1201, 1202})
        if (d.IsDlgButtonChecked(id) == BST_CHECKED) checked.push_back(id);
      // Checks one radio and clears the rest of the range 1101 to 1104; the second group is not
      // touched.
      if (c.press) d.CheckRadioButton(1101, 1104, c.press);
      d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(c.checked, checked) << c.first << "/" << c.second;
    EXPECT_EQ(c.firstBack, dlg.m_first);
    EXPECT_EQ(c.secondBack, dlg.m_second);
  }
}

}  // namespace

// ---- colour dialog ----

namespace {

// Presses a button of the system colour dialog that owner opens, once it shows.
struct ColourDialogPress {
  // A timer callback has no parameter for the caller's data, so owner, button and found window are
  // shared through function-local statics. RunColourDialog must set them before each run.
  static HWND& Owner() {
    static HWND owner;
    return owner;
  }
  static WPARAM& Button() {
    static WPARAM button;
    return button;
  }
  static HWND& Seen() {
    static HWND seen;
    return seen;
  }
  // Runs from the colour dialog's own message loop, because DoModal does not return while the
  // dialog is open. Each tick looks through the windows of this thread until the dialog is found,
  // then stops the timer.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          char cls[16] = {};
          GetClassNameA(w, cls, sizeof cls);
          // #32770 is the window class of standard dialogs. The owner window has that class too,
          // so visibility and ownership tell the colour dialog apart; TRUE goes on to the next
          // window.
          if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(w) || GetWindow(w, GW_OWNER) != Owner()) return TRUE;
          Seen() = w;
          PostMessageA(w, WM_COMMAND, Button(), 0);
          return FALSE;
        },
        0);
    if (Seen()) KillTimer(nullptr, id);
  }
};

INT_PTR RunColourDialog(CColorDialog& dialog, HWND owner, WPARAM button) {
  ColourDialogPress::Owner() = owner;
  ColourDialogPress::Button() = button;
  ColourDialogPress::Seen() = nullptr;
  // Without a window the system picks the timer id, so the returned value has to be kept for
  // KillTimer.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, ColourDialogPress::Tick);
  INT_PTR result = dialog.DoModal();
  // Covers a run that ended before Tick found the dialog; otherwise the timer would already be
  // gone and the call does nothing.
  KillTimer(nullptr, timer);
  EXPECT_NE(nullptr, ColourDialogPress::Seen());
  return result;
}

}  // namespace

TEST(ColorDialog, OkGivesTheStartColourAndCancelSaysSo) {
  TestDialog owner;
  // A real owner window is needed, because Tick recognises the dialog by its owner handle.
  ASSERT_TRUE(owner.Create(IDD_SAMPLE));
  CColorDialog chosen(RGB(0x12, 0x34, 0x56), CC_RGBINIT | CC_FULLOPEN, &owner);
  EXPECT_EQ(IDOK, RunColourDialog(chosen, owner.m_hWnd, IDOK));
  // OK was pressed without a choice being made, so the colour given at the start must come back
  // unchanged.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), chosen.GetColor());
  CColorDialog cancelled(RGB(1, 2, 3), CC_RGBINIT, &owner);
  EXPECT_EQ(IDCANCEL, RunColourDialog(cancelled, owner.m_hWnd, IDCANCEL));
  owner.DestroyWindow();
}
