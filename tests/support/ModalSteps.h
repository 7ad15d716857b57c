#pragma once
// A native screen of the student program with test steps run inside its own modal loop,
// one after the other once the screen is built: a step answering false is tried again
// 50 ms later (for at most 30 s, then the test fails and the screen is closed by ending
// the screen mode). The failure box records its text instead of waiting for a person.
//   ModalSteps<dlgSocialReading> dlg;
//   dlg.steps = {[&] { ...; return true; }, ...};
//   dlg.DoModal();
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "student/ui/ScreenMode.h"

namespace modal_steps {
constexpr UINT kStepMessage = WM_APP + 0x378;
constexpr UINT_PTR kStepTimer = 0x5EB;
}  // namespace modal_steps

template <class Dialog>
class ModalSteps : public Dialog {
 public:
  using Step = std::function<bool()>;
  std::vector<Step> steps;
  std::vector<std::wstring> failures;

  template <class... Args>
  explicit ModalSteps(Args&&... args) : Dialog(std::forward<Args>(args)...) {}

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(this->m_hWnd, message, wParam, lParam);
  }
  // Ends the screen as a navigation of the main browser does.
  void EndScreenMode() {
    SetScreenMode(0);
    ::PostMessageW(this->m_hWnd, WM_NULL, 0, 0);
  }
  bool AllStepsRun() const { return m_next >= steps.size(); }

 protected:
  void ShowFailure(const std::wstring& text) override { failures.push_back(text); }
  void AfterBuild() override {
    Dialog::AfterBuild();
    ::PostMessageW(this->m_hWnd, modal_steps::kStepMessage, 0, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == modal_steps::kStepMessage || (message == WM_TIMER && wParam == modal_steps::kStepTimer)) {
      if (message == WM_TIMER) ::KillTimer(this->m_hWnd, modal_steps::kStepTimer);
      RunStep();
      return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }

 private:
  void RunStep() {
    if (m_next >= steps.size() || m_running) return;
    m_running = true;  // a step may run a modal loop of its own
    const size_t index = m_next;
    const bool done = steps[index]();
    m_running = false;
    if (m_next != index) return;
    if (done) {
      ++m_next;
      m_waitingSince = 0;
      ::PostMessageW(this->m_hWnd, modal_steps::kStepMessage, 0, 0);
    } else if (!m_waitingSince) {
      m_waitingSince = ::GetTickCount64();
      ::SetTimer(this->m_hWnd, modal_steps::kStepTimer, 50, nullptr);
    } else if (::GetTickCount64() - m_waitingSince > 30000) {
      ADD_FAILURE() << "step " << index << " waited in vain";
      m_next = steps.size();
      EndScreenMode();
    } else {
      ::SetTimer(this->m_hWnd, modal_steps::kStepTimer, 50, nullptr);
    }
  }
  size_t m_next = 0;
  ULONGLONG m_waitingSince = 0;  // when the current step first answered false
  bool m_running = false;
};
