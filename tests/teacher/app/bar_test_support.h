#pragma once
// What the tool bar's test programs share: the bar's window class, the application state
// a bar starts from, and the quiz result monitor's clock.
#include <windows.h>
#include <gtest/gtest.h>

#include "classlib/sync.h"
#include "support/locked_member.h"
#include "teacher/app/appTavLumora.h"

// The bar's template names the program's window class, a copy of the dialog class.
inline void RegisterBarClass() {
  WNDCLASSA dialogClass = {};
  ASSERT_TRUE(GetClassInfoA(nullptr, "#32770", &dialogClass));
  WNDCLASSA existing = {};
  if (GetClassInfoA(GetModuleHandleA(nullptr), "TavLumora", &existing)) return;
  dialogClass.hInstance = GetModuleHandleA(nullptr);
  dialogClass.lpszClassName = "TavLumora";
  ASSERT_TRUE(RegisterClassA(&dialogClass));
}

// The state a bar opens on in every case: no screens on the window stack, no minimized
// bar, no login asked for, the bar in its first place without the start-up dialog.
inline void ResetBarState() {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_windowStack.clear();
  }
  theApp.m_miniBar = nullptr;
  theApp.m_loginRequest = 0;
  theApp.m_dlgPosition = 0;
  theApp.m_startUpDlg = 0;
}

// A clock for the quiz result monitor whose page never completes under Wine: each reading
// is a second later, so its wait gives up at once.
inline unsigned long long FastMonitorTick() {
  static unsigned long long tick = 0;
  return tick += 1000;
}
