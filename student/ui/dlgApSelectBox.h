#pragma once
// A title and a list of texts (dialog 208); DoModal returns the 0-based index of the
// pressed row, or -1 (not built, no items, or the screen mode changed). There is no
// cancel: ENTER and ESC do nothing.
#include <string>
#include <vector>

#include "student/ui/ApPopupBox.h"

class dlgApSelectBox : public dlgApPopupBox {
public:
  explicit dlgApSelectBox(CWnd* parent = nullptr);

  INT_PTR DoModal() override;

  std::wstring m_title;
  std::vector<std::wstring> m_items;

protected:
  void CheckBeforeBuild() override;
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  void SetUpController(d2dControllerSuper* controller) override;
  INT_PTR FailureResult() const override { return -1; }
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
};
