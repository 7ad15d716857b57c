// The alarm set-up: what it preselects from the teacher's saved line and the lists, how
// the clock labels follow the minutes, the bell and colour choices' rules, and what it
// writes back.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "classlib/sync.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/tools/LocalClock.h"
#include "teacher/tools/dlgSetAlarm.h"
#include "tests/teacher/app/BoxDriver.h"
#include "tests/teacher/connect/WindowShot.h"
#include "tests/teacher/tools/tools_test_support.h"

namespace {

// The time that the dialog sees. It stands still until a test calls SetClock, so labels can be
// compared as exact text.
SYSTEMTIME g_now = {};
void FixedClock(SYSTEMTIME& now) { now = g_now; }
// Clearing the whole structure first leaves seconds and milliseconds at zero. The date is the same
// for every test; only hour and minute vary.
void SetClock(int hour, int minute) {
  g_now = {};
  g_now.wYear = 2026;
  g_now.wMonth = 12;
  g_now.wDay = 17;
  g_now.wHour = static_cast<WORD>(hour);
  g_now.wMinute = static_cast<WORD>(minute);
}

std::string Profile() { return theApp.m_pszProfileName; }

std::string SavedLine(const char* key) {
  char value[256] = {};
  GetPrivateProfileStringA("Alarm", key, "<none>", value, sizeof value, Profile().c_str());
  return value;
}

// The login id is shared state guarded by m_stateLock; the lock is taken on construction and
// released at the end of the function.
void SetLogin(const char* loginId) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_loginId = loginId;
}

// "timer.wav" beside the program, or none.
void SetBellSound(bool present) {
  CString wav = theApp.m_programFolder + "\\timer.wav";
  if (present) {
    // Creates an empty file, as these tests depend only on its presence. The handle is closed at
    // once because the file is opened without sharing and could not be deleted while it is held.
    HANDLE file = CreateFileA(wav, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
  } else {
    DeleteFileA(wav);
  }
}

// Gives the text of the selected list entry, not what stands in the edit field, and an empty
// string when nothing is selected.
CString Selected(CWnd* box, int id) {
  CComboBox* list = static_cast<CComboBox*>(box->GetDlgItem(id));
  CString text;
  int index = list->GetCurSel();
  if (index >= 0) list->GetLBText(index, text);
  return text;
}

bool Enabled(CWnd* box, int id) { return box->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
bool Checked(CWnd* box, int id) { return box->IsDlgButtonChecked(id) == BST_CHECKED; }

// Types into the minutes box as the teacher does, key by key over the whole text.
void TypeMinutes(CWnd* box, const char* text) {
  // The edit field is a child window of the combo box and has to get the keys itself. With all
  // text selected the first key replaces it and the rest append, so "45" passes through "4" on the
  // way.
  HWND edit = ::GetWindow(box->GetDlgItem(dlgSetAlarm::IDC_ALARM_MINUTES)->m_hWnd, GW_CHILD);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  for (const char* c = text; *c; ++c) ::SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

class AlarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_localClock = &FixedClock;
    // A null key removes the whole [Alarm] section, so lines saved by earlier runs can't be
    // preselected.
    WritePrivateProfileStringA("Alarm", nullptr, nullptr, Profile().c_str());
    theApp.m_windowStack.clear();
  }
  void TearDown() override {
    g_localClock = nullptr;
    SetLogin("");
    SetBellSound(false);
    WritePrivateProfileStringA("Alarm", nullptr, nullptr, Profile().c_str());
    theApp.m_windowStack.clear();
  }
};

// Each row opens the dialog on a saved line, notes what it preselects, acts on it, then checks the
// labels and the line written back.
TEST_F(AlarmTest, PreselectsFromTheSavedLineFollowsTheMinutesAndWritesBackOnStart) {
  using A = dlgSetAlarm;
  struct Case {
    const char* name;
    const char* login;  // "" none
    // The fields are minutes, bell 1, bell 2, end bell, transparent, colour 1 and colour 2.
    // "10,2,3,1,0,1,1" is ten minutes, bells at 2 and 3 minutes before, end bell on, opaque, both
    // colours ticked.
    const char* saved;  // the teacher's [Alarm] line beforehand, null none
    bool bellSound;     // "timer.wav" beside the program
    // shown when it opens (clock at 23:30)
    const char* minutes;
    const char* bell1;
    const char* bell2;
    const char* endBell;
    // A colour box is usable only if its bell is set and the background is opaque. A saved colour
    // without a bell is dropped: "1,0,0,1,0,1,0" is written back as "1,0,0,1,0,0,0".
    bool transparent, colour1, colour1Usable, colour2, colour2Usable, bellsUsable;
    // then: typed minutes (null none), a click on "背景を透過する", the clock moved to
    // 23:40 and one tick
    const char* typed;
    bool clickTransparent;
    bool tick;
    const char* nowLabel;
    const char* endLabel;
    int press;
    const char* written;  // the line under the key afterwards ("<none>": nothing)
    // This and the next field are compared only after IDOK, so the values in the cancelled row
    // play no part.
    int resultMinutes;
    bool resultOpaque;
  } cases[] = {
      {"first start", "t01", nullptr, true, "  3 分", "なし", "なし", "off", true, false, false, false, false, true,
       nullptr, false, false, "23:30", "23:33", IDOK, "3,0,0,0,1,0,0", 3, false},
      {"saved minutes win over the starred entry; no bell, no colour", "t01", "1,0,0,1,0,1,0", true, "  1 分",
       "なし", "なし", "on", false, false, false, false, false, true, nullptr, false, false, "23:30", "23:31", IDOK,
       "1,0,0,1,0,0,0", 1, true},
      {"typed 45 ends after midnight", "t01", nullptr, true, "  3 分", "なし", "なし", "off", true, false, false,
       false, false, true, "45", false, false, "23:30", "00:15", IDOK, "45,0,0,0,1,0,0", 45, false},
      {"typed 0 changes nothing", "t01", nullptr, true, "  3 分", "なし", "なし", "off", true, false, false, false,
       false, true, "0", false, false, "23:30", "23:33", IDOK, "3,0,0,0,1,0,0", 3, false},
      {"no teacher logged in", "", nullptr, true, "  3 分", "なし", "なし", "off", true, false, false, false, false,
       true, nullptr, false, false, "23:30", "23:33", IDOK, "3,0,0,0,1,0,0", 3, false},
      {"やめる writes nothing", "t01", nullptr, true, "  3 分", "なし", "なし", "off", true, false, false, false,
       false, true, "10", false, false, "23:30", "23:40", IDCANCEL, "<none>", 0, false},
      {"bells and colours kept; transparent takes the colours", "t01", "10,2,3,1,0,1,1", true, " 10 分", " 2 分前",
       " 3 分前", "on", false, true, true, true, true, true, nullptr, true, false, "23:30", "23:40", IDOK,
       "10,2,3,1,1,0,0", 10, false},
      {"no timer.wav: bell choices locked, values kept", "t01", "5,2,3,1,0,1,0", false, "  5 分", " 2 分前",
       " 3 分前", "on", false, true, true, false, true, false, nullptr, false, false, "23:30", "23:35", IDOK,
       "5,2,3,1,0,1,0", 5, true},
      {"the clock labels follow the time", "t01", "20,0,0,0,1,0,0", true, " 20 分", "なし", "なし", "off", true,
       false, false, false, false, true, nullptr, false, true, "23:40", "00:00", IDOK, "20,0,0,0,1,0,0", 20,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetClock(23, 30);
    SetLogin(c.login);
    SetBellSound(c.bellSound);
    WritePrivateProfileStringA("Alarm", nullptr, nullptr, Profile().c_str());
    // Without a login the dialog still saves, under this fixed key instead of a teacher's id.
    const char* key = *c.login ? c.login : "<nologin>";
    if (c.saved) WritePrivateProfileStringA("Alarm", key, c.saved, Profile().c_str());
    // Set before the dialog is made. The dialog must take it over as the kind of its own stack
    // entry and leave the pending value at 0.
    theApp.SetPendingWindowKind(WindowKindSetAlarm);

    BoxDriver driver;
    int kindOnTop = -1;
    CString minutes, bell1, bell2, endBell, nowLabel, endLabel;
    bool transparent = false, colour1 = false, colour1Usable = false, colour2 = false, colour2Usable = false;
    bool bellsUsable[3] = {};
    driver.Then([&](CWnd* box) {
      // The preselected values are all read before the row's own actions, which change some of the
      // same controls.
      kindOnTop = theApp.CopyWindowStack().back().kind;
      minutes = Selected(box, A::IDC_ALARM_MINUTES);
      bell1 = Selected(box, A::IDC_ALARM_BELL1);
      bell2 = Selected(box, A::IDC_ALARM_BELL2);
      endBell = Selected(box, A::IDC_ALARM_END_BELL);
      transparent = Checked(box, A::IDC_ALARM_TRANSPARENT);
      colour1 = Checked(box, A::IDC_ALARM_BELL1_COLOUR);
      colour1Usable = Enabled(box, A::IDC_ALARM_BELL1_COLOUR);
      colour2 = Checked(box, A::IDC_ALARM_BELL2_COLOUR);
      colour2Usable = Enabled(box, A::IDC_ALARM_BELL2_COLOUR);
      bellsUsable[0] = Enabled(box, A::IDC_ALARM_BELL1);
      bellsUsable[1] = Enabled(box, A::IDC_ALARM_BELL2);
      bellsUsable[2] = Enabled(box, A::IDC_ALARM_END_BELL);
      if (c.typed) TypeMinutes(box, c.typed);
      if (c.clickTransparent) box->GetDlgItem(A::IDC_ALARM_TRANSPARENT)->SendMessage(BM_CLICK);
      if (c.tick) {
        // The clock has to move before the timer message, as the labels are renewed from it on the
        // tick: 23:40 plus 20 minutes shows 00:00.
        SetClock(23, 40);
        box->SendMessage(WM_TIMER, A::kClockTimer);
      }
      nowLabel = BoxDriver::Text(box, A::IDC_ALARM_NOW);
      endLabel = BoxDriver::Text(box, A::IDC_ALARM_END);
      BoxDriver::Click(box, c.press);
    });
    Failsafe(driver);
    dlgSetAlarm dialog;
    EXPECT_EQ(c.press, dialog.DoModal());

    EXPECT_EQ(WindowKindSetAlarm, kindOnTop);
    EXPECT_EQ(0, theApp.PendingWindowKind());
    EXPECT_STREQ(c.minutes, minutes);
    EXPECT_STREQ(c.bell1, bell1);
    EXPECT_STREQ(c.bell2, bell2);
    EXPECT_STREQ(c.endBell, endBell);
    EXPECT_EQ(c.transparent, transparent);
    EXPECT_EQ(c.colour1, colour1);
    EXPECT_EQ(c.colour1Usable, colour1Usable);
    EXPECT_EQ(c.colour2, colour2);
    EXPECT_EQ(c.colour2Usable, colour2Usable);
    for (bool usable : bellsUsable) EXPECT_EQ(c.bellsUsable, usable);
    EXPECT_STREQ(c.nowLabel, nowLabel);
    EXPECT_STREQ(c.endLabel, endLabel);
    // The section was emptied at the start of the row, so after a cancel nothing is found under
    // the key.
    EXPECT_EQ(c.written, SavedLine(key));
    if (c.press == IDOK) {
      EXPECT_EQ(1, dialog.m_okPressed);
      EXPECT_EQ(c.resultMinutes, dialog.m_minutes);
      // m_opaque is the reverse of the transparent field: a 0 in the fifth place of the line gives
      // true.
      EXPECT_EQ(c.resultOpaque, dialog.m_opaque);
    }
  }
}

// Picks an entry of a list as the teacher does: the selection, then its notification.
void Pick(CWnd* box, int id, int index) {
  // CB_SETCURSEL alone sends no notification to the parent, so the dialog would not notice the
  // choice without the command that follows.
  CWnd* list = box->GetDlgItem(id);
  list->SendMessage(CB_SETCURSEL, index);
  box->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
}

// The steps build on each other, so their order matters. Losing a bell clears its colour, and the
// bell's return frees the box without ticking it again; going opaque frees only the box whose bell
// is still set.
TEST_F(AlarmTest, ChoicesInTheListsMoveTheEndTimeAndTheColourBoxes) {
  using A = dlgSetAlarm;
  // Entry 6 of the minutes list is 15, so the first step moves the end to 08:50 plus 15, or 09:05,
  // and no later step may change it.
  SetClock(8, 50);
  SetLogin("t01");
  SetBellSound(true);
  WritePrivateProfileStringA("Alarm", "t01", "10,2,3,1,0,1,1", Profile().c_str());
  // One run; each step acts on the dialog as it was left by the one before.
  struct Step {
    const char* name;
    int control;  // list picked in, or the check box clicked
    int index;
    const char* endLabel;
    bool colour1, colour1Usable, colour2, colour2Usable;
  } steps[] = {
      {"15 minutes", A::IDC_ALARM_MINUTES, 6, "09:05", true, true, true, true},
      {"bell 1 none", A::IDC_ALARM_BELL1, 0, "09:05", false, false, true, true},
      {"bell 1 back", A::IDC_ALARM_BELL1, 4, "09:05", false, true, true, true},
      {"transparent", A::IDC_ALARM_TRANSPARENT, 0, "09:05", false, false, false, false},
      {"bell 2 none while transparent", A::IDC_ALARM_BELL2, 0, "09:05", false, false, false, false},
      {"opaque again", A::IDC_ALARM_TRANSPARENT, 0, "09:05", false, true, false, false},
  };
  BoxDriver driver;
  driver.Then([&](CWnd* box) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      // The check box gets a click that toggles it; index has no use for those steps.
      if (step.control == A::IDC_ALARM_TRANSPARENT)
        box->GetDlgItem(step.control)->SendMessage(BM_CLICK);
      else
        Pick(box, step.control, step.index);
      EXPECT_STREQ(step.endLabel, BoxDriver::Text(box, A::IDC_ALARM_END));
      EXPECT_EQ(step.colour1, Checked(box, A::IDC_ALARM_BELL1_COLOUR));
      EXPECT_EQ(step.colour1Usable, Enabled(box, A::IDC_ALARM_BELL1_COLOUR));
      EXPECT_EQ(step.colour2, Checked(box, A::IDC_ALARM_BELL2_COLOUR));
      EXPECT_EQ(step.colour2Usable, Enabled(box, A::IDC_ALARM_BELL2_COLOUR));
    }
    BoxDriver::Click(box, IDOK);
  });
  Failsafe(driver);
  dlgSetAlarm dialog;
  ASSERT_EQ(IDOK, dialog.DoModal());
  // What the steps leave: 15 minutes, bell 1 at entry 4, bell 2 none, the end bell untouched at 1,
  // opaque, and both colours cleared on the way.
  EXPECT_EQ("15,4,0,1,0,0,0", SavedLine("t01"));
}

TEST_F(AlarmTest, ResultMembersCarryTheChosenBells) {
  SetClock(9, 0);
  SetLogin("t01");
  SetBellSound(true);
  WritePrivateProfileStringA("Alarm", "t01", "15,5,1,1,0,1,0", Profile().c_str());
  BoxDriver driver;
  // Nothing is changed before OK, so the members below must have been filled from the saved line
  // alone.
  driver.Then([](CWnd* box) { BoxDriver::Click(box, IDOK); });
  Failsafe(driver);
  dlgSetAlarm dialog;
  ASSERT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(15, dialog.m_minutes);
  EXPECT_EQ(5, dialog.m_bell1);
  EXPECT_EQ(1, dialog.m_bell2);
  EXPECT_TRUE(dialog.m_endBell);
  EXPECT_TRUE(dialog.m_opaque);
  EXPECT_EQ(1, dialog.m_bell1Colour);
  EXPECT_EQ(0, dialog.m_bell2Colour);
  EXPECT_EQ(1u, theApp.CopyWindowStack().size()) << "its own entry popped, the tool bar's kept";
}

TEST_F(AlarmTest, OpensAtTheCursorInsideTheWorkAreaAndIsPhotographed) {
  SetClock(10, 5);
  SetLogin("t01");
  SetBellSound(true);
  WritePrivateProfileStringA("Alarm", "t01", "10,2,0,1,0,1,0", Profile().c_str());
  RECT work = GetWorkArea();
  POINT before = {};
  GetCursorPos(&before);
  // The right and bottom of a RECT lie just outside it, so this is the last pixel within the work
  // area. A dialog opened there has to be pushed back in both directions.
  ASSERT_TRUE(SetCursorPos(work.right - 1, work.bottom - 1));
  BoxDriver driver;
  CRect placed;
  bool shot = false;
  driver.Then([&](CWnd* box) {
    // Taken before the next line moves the dialog away from the corner for its picture, or the
    // placement would be lost.
    box->GetWindowRect(placed);
    box->SetWindowPos(nullptr, work.left + 40, work.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    shot = Shot(box, "dlgSetAlarm.png");
    BoxDriver::Click(box, IDCANCEL);
  });
  Failsafe(driver);
  dlgSetAlarm dialog;
  dialog.DoModal();
  SetCursorPos(before.x, before.y);  // other tests on the display place their windows by it
  // Pushed back just as far as needed, the dialog's edges meet those of the work area exactly.
  EXPECT_EQ(work.right, placed.right);
  EXPECT_EQ(work.bottom, placed.bottom);
  EXPECT_TRUE(shot);
}

}  // namespace
