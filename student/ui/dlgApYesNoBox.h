#pragma once
// The student program's confirmation and notice box (dialog 210). DoModal: 1 first
// button, ENTER or the automatic answer; 2 second button; 3 the screen was not built;
// -1 the screen mode changed while it was open.
#include <string>

#include "student/ui/ApPopupBox.h"

class dlgApYesNoBox : public dlgApPopupBox {
public:
  explicit dlgApYesNoBox(CWnd* parent = nullptr);

  int m_style = 1;  // 1 two buttons side by side, 0 one wide button
  std::wstring m_title;
  std::wstring m_message;
  std::wstring m_firstLabel;
  std::wstring m_secondLabel;
  int m_autoAnswerSeconds = 0;  // 2 to 29 answer with the first button by themselves

protected:
  void CheckBeforeBuild() override;
  void CreateController(ComPtr<d2dControllerSuper>* out) override;
  void SetUpController(d2dControllerSuper* controller) override;
  LRESULT OnSceneResult(WPARAM status, LPARAM payload) override;
};
