#include "student/ui/d2dControllerApYesNoBox.h"

#include <stdexcept>

d2dControllerApYesNoBox::~d2dControllerApYesNoBox() {
  // The timer's id is this object's address: no tick may outlive it.
  if (m_timerSet && m_hwnd && IsWindow(m_hwnd)) KillTimer(m_hwnd, reinterpret_cast<UINT_PTR>(this));
}

void d2dControllerApYesNoBox::SetContent(int style, const std::wstring& title, const std::wstring& message,
                                         const std::wstring& firstLabel, const std::wstring& secondLabel,
                                         int seconds) {
  m_style = style;
  m_title = title;
  m_message = message;
  m_firstLabel = firstLabel;
  m_secondLabel = secondLabel;
  m_interval = seconds >= 2 && seconds <= 29 ? seconds * 1000 : 0;
}

LONG_PTR d2dControllerApYesNoBox::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source != 0) return d2dSingleSceneController::Notify(source, code, param, data);
  if (code != 0 && code != 1) return 0;
  if (m_hwnd) PostMessageW(m_hwnd, m_notifyMessage, code == 0 ? 1 : 2, 0);
  return 1;
}

void d2dControllerApYesNoBox::Initialize() {
  if (!m_scene) d2dSingleSceneController::Initialize();
  GetTypedScene()->SetContent(m_style, m_title, m_message, m_firstLabel, m_secondLabel);
  if (m_interval > 0 && m_hwnd)
    m_timerSet = SetTimer(m_hwnd, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(m_interval),
                          &d2dControllerApYesNoBox::AutoAnswerTimerProc) != 0;
  DiscardDeviceResources();
}

void CALLBACK d2dControllerApYesNoBox::AutoAnswerTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (id) reinterpret_cast<d2dControllerApYesNoBox*>(id)->Notify(0, 0, 0, nullptr);
}
