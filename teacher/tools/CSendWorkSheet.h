#pragma once
// Progress of a worksheet distribution: how many students are logged in and how many
// have the worksheet, polled from the school server until everybody has it (then the
// distribution ends by itself) or the teacher ends it.
#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"
#include "teacher/tools/ServerPolling.h"

class CSendWorkSheet : public CVariableDialog {
 public:
  enum {
    IDD = 470,
    IDC_WORKSHEET_NAME = 811,
    IDC_WORKSHEET_LOGGED_IN = 812,
    IDC_WORKSHEET_DONE = 813,
    kProgressTimer = kServerPollTimer,
  };

  CSendWorkSheet();

  CStatic m_nameLabel;
  CStatic m_loggedInLabel;
  CStatic m_doneLabel;
  int m_doneCount = 0;
  int m_loggedInCount = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "配信の終了": ends the distribution at the server.
  void OnOK() override;
  void OnBnClickedEnd();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  // The distribution outlives the closing of screens.
  bool EndsOnCloseCommand() const override { return false; }

  DECLARE_MESSAGE_MAP()

 private:
  // Asks the server for the counts (the reply packs done x 1000 + logged in) and shows them.
  void ShowProgress();
};
