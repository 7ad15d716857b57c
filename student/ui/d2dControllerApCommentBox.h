#pragma once
// The comment and edit boxes' controller: "登録" gives 1, "キャンセル" 2, and
// "キーボード" asks the main window to toggle the on-screen keyboard.
#include <string>

#include "student/ui/d2dSceneApCommentBox.h"

class d2dControllerApCommentBox : public d2dSingleSceneControllerT<d2dSceneApCommentBox> {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerApCommentBox)

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;

  void SetContent(int icon, const std::wstring& title, const std::wstring& caption, const std::wstring& text,
                  int large);

private:
  int m_icon = 0;
  std::wstring m_title, m_caption, m_text;
  int m_large = 0;
};
