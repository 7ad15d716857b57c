#pragma once
// The slide-show remote: a modeless strip of six buttons, each sending one slide command
// to the blackboard PC. The application keeps the one remote in m_pptControl; it is made
// with new and frees itself once its window is gone.
#include "classlib/dialog.h"
#include "teacher/app/CBitmapResource.h"

class CPptControl : public CDialog {
 public:
  enum { IDD = 474 };  // buttons: IDC_PPT_* of resource.h
  // Board commands of the buttons.
  enum {
    kCmdFirstSlide = 810,
    kCmdNextSlide = 811,
    kCmdPreviousSlide = 812,
    kCmdLastSlide = 819,
    kCmdClickSlide = 825,
    kCmdCloseShow = 890,
  };
  enum : UINT_PTR { kFrontTimerId = 32205 };

  explicit CPptControl(CWnd* parent = nullptr);
  ~CPptControl() override;

  // Closes the application's remote without a board command: m_pptControl is cleared at
  // once, the object goes after its window's last message. Nothing when there is none.
  static void CloseRemote();
  // Remotes made and not yet freed (a closed one is freed by the next message loop).
  static int LiveCount();

  CBitmapResource m_bitmaps[6];
  int m_frontPeriod = 5000;
  UINT_PTR m_frontTimer = 0;

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override;
  void OnFirstSlide();
  void OnPreviousSlide();
  void OnClickSlide();
  void OnNextSlide();
  void OnLastSlide();
  // Ends the show on the blackboard PC, then closes the remote.
  void OnCloseShow();
  // Esc, Alt+F4 and WM_CLOSE: the remote stays; it lives until its own "閉じる".
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static void SendSlideCommand(int code);
};
