#pragma once
// The send-choice box of area capture and the camera: how a captured picture is used.
#include "classlib/cstring.h"
#include "teacher/app/CVariableDialog.h"

class CMessageYNC : public CVariableDialog {
 public:
  CMessageYNC(LPCTSTR message, int zoomAllowed, CWnd* parent);

  CString m_message;  // the question; the template's when empty
  int m_zoomAllowed;  // the zoom choice may be offered

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice(UINT id);
  void OnRetry();

  DECLARE_MESSAGE_MAP()
};
