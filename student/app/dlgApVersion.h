#pragma once
// The version box of the main menu: the product's picture and name lines and the
// program's file version with its pointer width.
#include "classlib/controls.h"
#include "classlib/dialog.h"

class dlgApVersion : public CDialog {
  DECLARE_DYNAMIC(dlgApVersion)
 public:
  explicit dlgApVersion(CWnd* parent);

  // "version:%s: %dbit 版" for a file version and this build's pointer width.
  static CString FormatVersionText(LPCTSTR fileVersion);

  int m_screenMode;
  CStatic m_versionText;

 protected:
  BOOL ContinueModal() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
