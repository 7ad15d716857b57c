#pragma once
// The running text-marking session on the teacher PC: how many logged-in students have
// submitted (polled every 5 s), collect, switch to share mode and open the list, stop the
// distribution, the share options and the lesson comment.
#include "classlib/controls.h"
#include "classlib/dialog.h"
#include "teacher/tools/ServerPolling.h"
#include "teacher/tools/TextMarkSession.h"

class CTextMarkStart : public CDialog, public ShareOptionBoxes {
 public:
  enum {
    IDD = 477,
    IDC_COLLECT = IDOK,       // "回収"
    IDC_LIST = 6,             // "一覧"
    IDC_STOP = IDCANCEL,      // "中止"
    IDC_SETTINGS = 815,       // "設定"
    IDC_RECORD_INFO = 7,      // "記録情報"
    IDC_STARTED = 1201,
    IDC_AUTO_LIST = 1202,
    IDC_SUBMITTED = 1203,
    kPollTimer = kServerPollTimer,
    kResultList = 1,
    kResultStop = 2,
  };

  CTextMarkStart();

  CStatic m_submittedLabel;
  int m_automatic = 0;  // the list was asked for by the automatic rule
  int m_autoList = 0;   // check box 1202

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "回収".
  void OnOK() override;
  // "中止", the close box and the closing of screens.
  void OnCancel() override;
  void OnBnClickedList();
  void OnBnClickedStop();
  void OnBnClickedSettings();
  void OnBnClickedRecordInfo();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  // The same routine as the share options dialog's: "Share.ini" from the boxes.
  void SaveShareOptions();

  DECLARE_MESSAGE_MAP()

 private:
  bool m_requesting = false;  // a poll waits for the server (its box pumps the timer)
  bool m_mirror = false;      // opened for the peer PC: "中止" only closes
};
