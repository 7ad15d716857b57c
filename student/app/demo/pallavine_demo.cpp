// The student program for `scripts/run student` under Wine: the x86-64 program with two
// events added that the browser engine raises on Windows and Wine (without an engine)
// never does: each navigation is reported complete to the main window (so it learns the
// school server's address from the ready page and shows the paintboard's confirmation),
// and a right click on the page asks the main window for its context menu (the main menu
// with the bookmarks). Nothing else differs from pallavine.exe.
#include <windows.h>

#include "student/app/appTablet.h"
#include "student/app/dlgMainBrowser.h"

appTablet theTabletApp;

namespace {

POINT g_menuPoint = {-1, -1};

void CALLBACK CompleteNavigations(HWND, UINT, UINT_PTR, DWORD) {
  static CString completed;
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (!main || !main->GetSafeHwnd() || main->m_lastUrl.IsEmpty() || main->m_lastUrl == completed) return;
  completed = main->m_lastUrl;
  VARIANT url;
  VariantInit(&url);
  V_VT(&url) = VT_BSTR;
  V_BSTR(&url) = SysAllocString(completed);
  main->OnNavigateComplete2(nullptr, &url);
  VariantClear(&url);
}

void CALLBACK ShowPageMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (main && main->GetSafeHwnd()) main->ShowContextMenu(0, &g_menuPoint, nullptr, nullptr);
}

LRESULT CALLBACK WatchPageClicks(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_RBUTTONUP && main && main->GetSafeHwnd() &&
      ::IsChild(main->GetSafeHwnd(), msg->hwnd)) {
    g_menuPoint = {static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    ::ClientToScreen(msg->hwnd, &g_menuPoint);
    SetTimer(nullptr, 0, 1, ShowPageMenu);  // the menu's own loop runs outside the hook
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Set up on the user-interface thread before the program's main loop starts.
struct EngineEvents {
  EngineEvents() {
    SetTimer(nullptr, 0, 250, CompleteNavigations);
    SetWindowsHookExW(WH_GETMESSAGE, WatchPageClicks, nullptr, GetCurrentThreadId());
  }
} g_engineEvents;

}  // namespace
