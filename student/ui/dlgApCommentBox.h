#pragma once
// The comment box (dialog 209): a short comment of at most 147 characters. DoModal: 1
// after "登録" (m_text holds the field's text), 2 after "キャンセル" (m_text unchanged),
// 3 when the screen was not built, -1 when the screen mode changed.
#include <string>

#include "student/ui/ApPopupBox.h"

// What the comment and edit boxes share; `m_large` picks the form.
class dlgApTextBoxBase : public dlgApPopupBox {
public:
  dlgApTextBoxBase(CWnd* parent, int large);

  int m_icon = 0;  // "PNG" resource of the picture at the top left
  std::wstring m_title;
  std::wstring m_caption;
  std::wstring m_text;

protected:
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  void SetUpController(d2dControllerSuper* controller) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;

  const int m_large;
};

class dlgApCommentBox : public dlgApTextBoxBase {
public:
  explicit dlgApCommentBox(CWnd* parent = nullptr) : dlgApTextBoxBase(parent, 0) {}

protected:
  void CheckBeforeBuild() override;
};
