#pragma once
// The lesson comment: the comment that the end requests of the activities send, made of
// a prefix by the kind of activity, a prepared line ("comment.txt") and a free text.
#include "classlib/controls.h"
#include "teacher/app/CVariableDialog.h"

class RecCommentDlg : public CVariableDialog {
 public:
  enum {
    IDD = 467,
    IDC_COMMENT_CHOICES = 808,
    IDC_COMMENT_FREE = 809,
    IDC_COMMENT_CURRENT = 810,
  };

  RecCommentDlg();

  CStatic m_commentLabel;
  CString m_prefix;
  CListBox m_choiceList;
  CEdit m_freeText;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // "設定" (IDOK) sets the comment and keeps the dialog open.
  void OnOK() override;
  void OnBnClickedSet();

  DECLARE_MESSAGE_MAP()

 private:
  // The lines of a choice file; false when it is missing or gives none.
  bool FillChoices(const CString& path);
};
