#pragma once
// The bookmark box (dialog 207). DoModal: IDOK with m_url the selected row's address
// (empty when none is selected), IDCANCEL with m_url empty, 3 when the screen was not
// built, -1 when the screen mode changed. ENTER and ESC are OK and cancel.
#include <string>

#include "student/ui/ApPopupBox.h"

class dlgApBookmark : public dlgApPopupBox {
public:
  explicit dlgApBookmark(CWnd* parent = nullptr);

  std::wstring m_url;

protected:
  bool EnterAndEscapeEndTheBox() const override { return true; }
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
  void OnOK() override;
  void OnCancel() override;
};
