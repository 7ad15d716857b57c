#pragma once
// The comment and edit boxes' screen: a picture, a title, a caption, a native
// multi-line edit field (control 7, a child of the host window, input method on) and
// the buttons "キーボード", "登録" and "キャンセル". m_large picks the edit box's form.
#include <string>

#include "student/ui/ApPopupBox.h"
#include "student/ui/d2dControlButton.h"

class d2dSceneApCommentBox : public d2dScenePopupBox {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneApCommentBox)
  enum {
    IdFrame = 0, IdPicture = 1, IdTitle = 2, IdSeparator = 3, IdCaption = 4, IdFieldFrame = 5,
    IdFieldBackground = 6, IdEdit = 7, IdBand = 8, IdRegister = 9, IdCancel = 10, IdKeyboard = 11
  };
  static constexpr int kCommentLimit = 147;
  static constexpr int kEditLimit = 4096;

  ~d2dSceneApCommentBox() override;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  void Activate(bool active) override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;

  void SetContent(int icon, const std::wstring& title, const std::wstring& caption, const std::wstring& text,
                  int large);
  void GetText(std::wstring* out) const;
  HWND GetEditWindow() const { return m_edit; }
  const LOGFONTW& GetEditLogFont() const { return m_logFont; }

  int m_large = 0;  // 0 comment box, 1 edit box; set before Initialize

private:
  void DestroyEdit();
  void CompleteComposition();

  HWND m_edit = nullptr;
  HFONT m_font = nullptr;  // made for the field's height; the edit window does not own it
  LOGFONTW m_logFont = {};
  ComPtr<d2dControlStatic> m_frame, m_picture, m_separator, m_fieldFrame, m_fieldBackground, m_band;
  ComPtr<d2dControlLabel> m_title, m_caption;
  ComPtr<d2dControlButton> m_keyboard, m_register, m_cancel;
};
