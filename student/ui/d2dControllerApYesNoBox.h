#pragma once
// The yes/no box's controller: holds the content, builds the scene, turns its reports
// into results (1 first button, 2 second) and arms the automatic answer.
#include <string>

#include "student/ui/d2dSceneApYesNoBox.h"

class d2dControllerApYesNoBox : public d2dSingleSceneControllerT<d2dSceneApYesNoBox> {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerApYesNoBox)
  ~d2dControllerApYesNoBox() override;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;

  // Only 2 to 29 seconds arm the automatic answer.
  void SetContent(int style, const std::wstring& title, const std::wstring& message, const std::wstring& firstLabel,
                  const std::wstring& secondLabel, int seconds);
  int GetInterval() const { return m_interval; }
  static void CALLBACK AutoAnswerTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

private:
  int m_style = 1;
  std::wstring m_title, m_message, m_firstLabel, m_secondLabel;
  int m_interval = 0;  // milliseconds, 0 = no timer
  bool m_timerSet = false;
};
