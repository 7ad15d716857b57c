#pragma once
// Answers the program's modal boxes in tests: steps run one after the other on the
// user-interface thread, each once its box is shown on top of the window stack (and its
// condition holds), polled from a thread timer so that they run inside whatever modal
// loop is current. A step that waits in vain for 30 s fails the test and ends the box.
#include <windows.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "teacher/app/appTavLumora.h"

class BoxDriver {
 public:
  using Step = std::function<void(CWnd* box)>;
  using Condition = std::function<bool(CWnd* box)>;
  static constexpr ULONGLONG kWaitMs = 30000;

  // The stack needs an entry below the boxes (the tool bar's), or they could not pop.
  BoxDriver() {
    if (theApp.CopyWindowStack().empty()) theApp.PushWindow(nullptr, WindowKindToolBar);
  }
  ~BoxDriver() {
    if (m_timer) {
      ::KillTimer(nullptr, m_timer);
      Drivers().erase(m_timer);
    }
    for (UINT_PTR id : m_deadlines) {
      ::KillTimer(nullptr, id);
      Deadlines().erase(id);
    }
  }
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;

  // Runs step once the steps before it have run and a box is shown on top.
  void Then(Step step) { When(nullptr, std::move(step)); }
  // ... once the box shown on top is another than the one the step before ran on (the
  // box that step opened).
  void ThenNew(Step step) {
    m_steps.push_back({nullptr, std::move(step), true, 0});
    Start();
  }
  // ... once ready(box) holds for the box shown on top.
  void When(Condition ready, Step step) {
    m_steps.push_back({std::move(ready), std::move(step), false, 0});
    Start();
  }
  // Runs step on every shown top box for which ready holds, beside the steps, for as long
  // as the driver lives: for the boxes a test answers whenever they come.
  void Whenever(Condition ready, Step step) {
    m_standing.push_back({std::move(ready), std::move(step), false, 0});
    Start();
  }
  // A last resort, not a step: after ms milliseconds, step runs on the top box if there is
  // one (ends a screen a failing test left open).
  void Deadline(UINT ms, Step step) {
    const UINT_PTR id = ::SetTimer(nullptr, 0, ms, &BoxDriver::FireDeadline);
    Deadlines()[id] = std::move(step);
    m_deadlines.push_back(id);
  }
  bool AllStepsRun() const { return m_steps.empty(); }

  template <class T>
  static Condition Is() {
    return [](CWnd* box) { return dynamic_cast<T*>(box) != nullptr; };
  }

  // The screen on top of the window stack (above the tool bar's entry), or null.
  static CWnd* TopBox() {
    auto stack = theApp.CopyWindowStack();
    return stack.size() > 1 ? stack.back().wnd : nullptr;
  }
  // The top box once it is shown, or null.
  static CWnd* ShownTopBox() {
    CWnd* box = TopBox();
    return box && box->m_hWnd && ::IsWindowVisible(box->m_hWnd) ? box : nullptr;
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
  struct Entry {
    Condition ready;
    Step step;
    bool newBox;       // needs a box other than m_lastBox
    ULONGLONG since;   // when it became the next step, 0 before
  };

  void Start() {
    if (m_timer) return;
    m_timer = ::SetTimer(nullptr, 0, 20, &BoxDriver::FirePoll);
    Drivers()[m_timer] = this;
  }
  void Poll() {
    CWnd* box = ShownTopBox();
    if (!box) m_lastStanding = nullptr;
    // Each box that comes on top is handed to the first standing step that wants it, once.
    for (size_t i = 0; box && box->m_hWnd != m_lastStanding && i < m_standing.size(); ++i) {
      if (m_standing[i].ready && !m_standing[i].ready(box)) continue;
      m_lastStanding = box->m_hWnd;
      Step step = m_standing[i].step;
      step(box);
      box = ShownTopBox();
    }
    if (m_steps.empty()) return;
    Entry& next = m_steps.front();
    const ULONGLONG now = ::GetTickCount64();
    if (!next.since) next.since = now;
    const bool ready = box && (!next.newBox || box->m_hWnd != m_lastBox) && (!next.ready || next.ready(box));
    if (!ready) {
      if (now - next.since < kWaitMs) return;
      ADD_FAILURE() << "box step " << m_done << " waited in vain";
      m_steps.clear();
      if (CDialog* dialog = dynamic_cast<CDialog*>(TopBox())) dialog->EndDialog(99);
      return;
    }
    // Taken off first: the step may run a modal loop in which the next steps run.
    Step step = std::move(next.step);
    m_steps.pop_front();
    ++m_done;
    m_lastBox = box->m_hWnd;
    step(box);
  }

  static std::map<UINT_PTR, BoxDriver*>& Drivers() {
    static std::map<UINT_PTR, BoxDriver*> drivers;
    return drivers;
  }
  static std::map<UINT_PTR, Step>& Deadlines() {
    static std::map<UINT_PTR, Step> deadlines;
    return deadlines;
  }
  static void CALLBACK FirePoll(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Drivers().find(id);
    if (it != Drivers().end()) it->second->Poll();
  }
  static void CALLBACK FireDeadline(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    auto it = Deadlines().find(id);
    if (it == Deadlines().end()) return;
    Step step = std::move(it->second);
    Deadlines().erase(it);
    if (CWnd* box = TopBox()) step(box);
  }

  std::deque<Entry> m_steps;
  std::vector<Entry> m_standing;
  std::vector<UINT_PTR> m_deadlines;
  UINT_PTR m_timer = 0;
  HWND m_lastBox = nullptr;      // the box the last step ran on
  HWND m_lastStanding = nullptr; // the box the standing steps last ran on while on top
  int m_done = 0;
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
