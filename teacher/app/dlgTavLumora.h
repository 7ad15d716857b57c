#pragma once
// The teacher program's main window: a narrow bar of picture buttons, always on top,
// docked at the left or the right edge of the chosen monitor. Its modal loop is the
// program's main loop.
#include "classlib/controls.h"
#include "teacher/app/CBitmapResource.h"
#include "teacher/app/CVariableDialog.h"

class CCapScreen;

class dlgTavLumora : public CVariableDialog {
 public:
  explicit dlgTavLumora(CWnd* parent = nullptr);
  ~dlgTavLumora() override;

  // Picture slots of the bar (base resource ids in kBitmapIds).
  enum BitmapIndex {
    BmpFlipLeft, BmpFlipRight, BmpArea, BmpSend, BmpAnalyzer, BmpList, BmpEnd, BmpMinimize,
    BmpConnect, BmpAlarm, BmpSendEnd, BmpAreaComment, BitmapCount
  };
  static const UINT kBitmapIds[BitmapCount];
  enum : UINT_PTR { kFrontTimerId = 32105 };

  // Command 822: lays the buttons out for the login state, the running activity and the
  // board connection; anyone may post it to the main window after those change.
  void UpdateButtons();
  // Command 1003: moves the bar to the other edge of the chosen monitor's work area.
  void OnFlipSide();
  // Command 1001 and [Config] StartUpDlg: replace the bar by the minimized bar.
  void OnMinimize();

  // The keep-in-front rule of the bar and the minimized bar: when the window is shown,
  // not minimized, and another process or thread owns the foreground window, bring the
  // window to the top and activate it. Acts only for timer 32105.
  static void KeepInFront(CWnd* wnd, UINT_PTR timerId);

  HICON m_hIcon = nullptr;
  CBitmapResource m_bitmaps[BitmapCount];
  CCapScreen* m_childTool = nullptr;
  UINT_PTR m_frontTimer = 0;
  int m_frontPeriod = 5000;
  bool m_toggleBtn = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  bool m_ownIcon = false;       // the icon was drawn here and is destroyed here
  HICON m_pptIcon = nullptr;    // the shell's icon on button 1008
};
