#pragma once
// The native screens as the main window and the application use them: the paintboard
// (dlgPaintboard.h), the text-marking screen, the homework screen (dlgHomework.h), the
// access-point choice (dlgWLanAccessPoint.h) and the wireless disconnect at exit
// (AccessPointList.h). Until each screen is built,
// student/app/NativeScreensPending.cpp gives a placeholder that keeps the screen-mode rule
// (it lives only while the mode is its own) and passes a right click to the main menu.
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/dialog.h"
#include "classlib/gdi.h"
#include "student/app/AccessPointList.h"
#include "student/app/dlgHomework.h"
#include "student/app/dlgPaintboard.h"
#include "student/app/dlgWLanAccessPoint.h"

// The common placeholder: a work-area screen showing its name and task.
class PendingScreen : public CDialog {
 public:
  PendingScreen(UINT templateId, int screenMode, LPCTSTR name, CWnd* parent);
  // The task id of the last query read.
  CString m_encId;

 protected:
  bool ReadEncId(const CString& query);
  BOOL OnInitDialog() override;
  BOOL ContinueModal() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnPaint();
  void OnContextMenu(CWnd* pWnd, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);

  int m_screenMode;
  CString m_name;
  CString m_detail;

  DECLARE_MESSAGE_MAP()
};

class dlgSocialReading : public PendingScreen {
 public:
  explicit dlgSocialReading(CWnd* parent);
  bool ParseQuery(const CString& query);
  void SetConfirmUrl(const CString& url);
  CString m_confirmUrl;

 protected:
  // Text marking and its confirmation page are one screen.
  BOOL ContinueModal() override;
};
