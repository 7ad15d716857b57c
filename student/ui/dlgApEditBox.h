#pragma once
// The edit box (dialog 209, large form): a whole text of at most 4096 characters in a
// Mincho font, caret at the end. Line ends are LF for the caller and CR LF in the
// field. DoModal as the comment box's.
#include "student/ui/dlgApCommentBox.h"

class dlgApEditBox : public dlgApTextBoxBase {
public:
  explicit dlgApEditBox(CWnd* parent = nullptr) : dlgApTextBoxBase(parent, 1) {}

protected:
  void CheckBeforeBuild() override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
};
