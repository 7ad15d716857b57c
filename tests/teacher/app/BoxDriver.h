#pragma once
// Answers the program's modal boxes in tests: steps run on the user-interface thread at
// set times after the box opens, on the screen at the top of the window stack.
#include <windows.h>

#include <functional>
#include <map>

#include "classlib/gdi.h"
#include "teacher/app/appTavLumora.h"

class BoxDriver {
 public:
  using Step = std::function<void(CWnd* box)>;

  // The stack needs an entry below the boxes (the tool bar's), or they could not pop.
  BoxDriver() {
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  ~BoxDriver() {
    for (auto& step : Steps()) ::KillTimer(nullptr, step.first);
    Steps().clear();
  }

  // Runs step after ms milliseconds of the modal loop.
  void At(UINT ms, Step step) { Steps()[::SetTimer(nullptr, 0, ms, &BoxDriver::Fire)] = step; }

  // The screen on top of the window stack (above the tool bar's entry), or null.
  static CWnd* TopBox() {
    auto stack = theApp.CopyWindowStack();
    return stack.size() > 1 ? stack.back().wnd : nullptr;
  }
  static void Click(CWnd* box, int id) {
    CWnd* button = box->GetDlgItem(id);
    if (button) button->PostMessage(BM_CLICK);
  }
  static bool Visible(CWnd* box, int id) {
    CWnd* item = box->GetDlgItem(id);
    return item && (item->GetStyle() & WS_VISIBLE);
  }
  static CString Text(CWnd* box, int id) {
    CString text;
    box->GetDlgItemText(id, text);
    return text;
  }
  static CRect Rect(CWnd* box, int id) {
    CRect r;
    box->GetDlgItem(id)->GetWindowRect(r);
    box->ScreenToClient(r);
    return r;
  }

 private:
  static std::map<UINT_PTR, Step>& Steps() {
    static std::map<UINT_PTR, Step> steps;
    return steps;
  }
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    auto it = Steps().find(id);
    if (it == Steps().end()) return;
    Step step = it->second;
    Steps().erase(it);
    if (CWnd* box = TopBox())
      step(box);
    else
      Steps()[::SetTimer(nullptr, 0, 100, &BoxDriver::Fire)] = step;  // not open yet: retry
  }
};

// A visible window of another thread, for taking the foreground away from the screen
// under test; the thread ends with the object.
class ForeignWindow {
 public:
  ForeignWindow(int x, int y) : m_x(x), m_y(y) {
    m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &ForeignWindow::Run, this, 0, &m_threadId);
    if (m_thread) WaitForSingleObject(m_ready, 5000);
  }
  ~ForeignWindow() {
    if (m_thread) {
      PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
      WaitForSingleObject(m_thread, 5000);
      CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
  }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  HWND Handle() const { return m_window; }

 private:
  static DWORD WINAPI Run(LPVOID param) {
    auto* self = static_cast<ForeignWindow*>(param);
    self->m_window = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, self->m_x, self->m_y,
                                     80, 40, nullptr, nullptr, nullptr, nullptr);
    HWND window = self->m_window;
    SetEvent(self->m_ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(window);
    return 0;
  }

  int m_x, m_y;
  HWND m_window = nullptr;
  HANDLE m_ready = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
};
