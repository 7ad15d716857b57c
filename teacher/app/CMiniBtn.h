#pragma once
// The minimized bar: a small topmost window that stands in for the tool bar (one button,
// "初期") or for the collection board (both buttons) until the teacher presses it. The
// caller stores it in appTavLumora::m_miniBar while it runs and reads m_leftHalf after.
#include "teacher/app/CBitmapResource.h"
#include "teacher/app/CVariableDialog.h"

class CMiniBtn : public CVariableDialog {
 public:
  enum { IDD = 468 };
  enum : UINT_PTR { kFrontTimerId = 32105 };
  enum { kResultList = IDOK, kResultReset = IDCANCEL };

  explicit CMiniBtn(CWnd* parent = nullptr);

  int m_oneButton = 0;  // greater than 0: only "初期" is shown
  CBitmapResource m_bitmaps[2];
  int m_frontPeriod = 5000;
  UINT_PTR m_frontTimer = 0;
  // Where the window was when it closed: in the left half of its monitor.
  bool m_leftHalf = true;

 protected:
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
