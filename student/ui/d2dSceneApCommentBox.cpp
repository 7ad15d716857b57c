/*
 * Runs a text entry screen made of scene controls drawn around a real Windows EDIT control, which
 * is a child of the host window and is kept outside m_controls. Initialize creates both kinds,
 * SetContent fills them, Layout positions them and refits the edit font, and GetText reads the
 * result back. Because the edit is a separate window, its visibility, position and destruction are
 * handled by hand here. m_large selects the text limit and face in Initialize and the proportions
 * in Layout.
 */
#include "student/ui/d2dSceneApCommentBox.h"

#include <imm.h>

#include <stdexcept>

#include "classlib/app.h"
#include "student/ui/d2dSceneApYesNoBox.h"

namespace {

// Proportions of one box form: the full height it is designed for, the height of the text field
// within that, and the text lines the field is to hold.
struct Form {
  float designHeight, fieldHeight;
  int lines;
};
// Index 0 is the comment form, 1 the edit form. The second is 300 taller and its field is 300
// taller too, so the parts around the field keep the same design sizes.
constexpr Form kForms[2] = {{330, 144, 5}, {630, 444, 15}};

ComPtr<d2dControlStatic> FilledStatic(IEventBridge* parent, int id, const D2D1_COLOR_F& colour) {
  ComPtr<d2dControlStatic> control;
  d2dControlStatic::CreateInstance(&control, parent, id);
  control->SetStyle(d2dControlStatic::StyleFill, false);
  control->SetBackgroundColor(colour, false);
  return control;
}

}  // namespace

// The edit window goes first because it may still be using m_font.
d2dSceneApCommentBox::~d2dSceneApCommentBox() {
  DestroyEdit();
  if (m_font) DeleteObject(m_font);
}

// The handle may already be dead, since Windows destroys child windows along with their host;
// hence the IsWindow test. Clearing m_edit makes a second call harmless and turns the other
// methods' edit steps off.
void d2dSceneApCommentBox::DestroyEdit() {
  if (m_edit && IsWindow(m_edit)) DestroyWindow(m_edit);
  m_edit = nullptr;
}

// Has the input method commit its pending string to the edit field, so that a GetText made in
// answer to the register report includes it. Each context obtained from ImmGetContext has to be
// released again.
void d2dSceneApCommentBox::CompleteComposition() {
  if (!m_edit) return;
  if (HIMC context = ImmGetContext(m_edit)) {
    ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(m_edit, context);
  }
}

LONG_PTR d2dSceneApCommentBox::Notify(int source, int code, LONG_PTR param, void* data) {
  if (code == d2dControlButton::EventClicked) {
    if (source == IdRegister) {
      // Characters still being composed belong to the text.
      CompleteComposition();
      return ReportToParent(0, 0, nullptr);
    }
    if (source == IdCancel) return ReportToParent(1, 0, nullptr);
    if (source == IdKeyboard) return ReportToParent(2, 0, nullptr);
  }
  return d2dScenePopupBox::Notify(source, code, param, data);
}

bool d2dSceneApCommentBox::Initialize() {
  // An empty face name marks "no usable font" for Layout, which then leaves the edit's font alone.
  m_logFont.lfFaceName[0] = L'\0';
  ReleaseControls();
  try {
    m_frame = FilledStatic(this, IdFrame, D2D1::ColorF(0x000000));
    m_controls.push_back(m_frame);
    d2dControlStatic::CreateInstance(&m_picture, this, IdPicture);
    m_picture->SetStyle(d2dControlStatic::StylePicture, false);
    m_controls.push_back(m_picture);
    d2dControlLabel::CreateInstance(&m_title, this, IdTitle);
    SetUpBoxLabel(m_title.Get(), 0.35f, 0);
    m_controls.push_back(m_title);
    d2dControlButton::CreateInstance(&m_keyboard, this, IdKeyboard);
    SetUpBoxButton(m_keyboard.Get(), L"キーボード");
    m_controls.push_back(m_keyboard);
    m_separator = FilledStatic(this, IdSeparator, D2D1::ColorF(0xFFFFFF, 0.2f));
    m_controls.push_back(m_separator);
    d2dControlLabel::CreateInstance(&m_caption, this, IdCaption);
    SetUpBoxLabel(m_caption.Get(), 0.35f, 0.02f);
    m_controls.push_back(m_caption);
    m_fieldFrame = FilledStatic(this, IdFieldFrame, D2D1::ColorF(0xFF8C00));
    m_controls.push_back(m_fieldFrame);
    const DWORD window = GetSysColor(COLOR_WINDOW);  // 0x00BBGGRR
    // The system colour keeps red in the low byte while ColorF wants it in the high one, so the
    // channels are reassembled: 0x00332211 becomes 0x112233.
    m_fieldBackground =
        FilledStatic(this, IdFieldBackground, D2D1::ColorF((GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window)));
    m_controls.push_back(m_fieldBackground);

    HWND host = reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow, 0, nullptr));
    // Created hidden and with no size: Activate shows it and Layout places it. A child window
    // needs a parent, so a null host makes the creation fail and leads to the throw below.
    m_edit = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"EDIT", L"", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
                             0, 0, 0, 0, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdEdit)),
                             AfxGetInstanceHandle(), nullptr);
    if (!m_edit) throw std::runtime_error("EDIT");
    if (HIMC context = ImmGetContext(m_edit)) {
      ImmSetOpenStatus(context, TRUE);
      ImmReleaseContext(m_edit, context);
    }
    // WM_GETFONT answers null while the control uses the system font, so a stock font supplies the
    // description instead. Only its LOGFONT is taken; the font handle is not ours to delete.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_edit, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!font || GetObjectW(font, sizeof m_logFont, &m_logFont) != sizeof m_logFont) m_logFont.lfFaceName[0] = L'\0';
    if (m_large == 1) {
      // The limit applies to what the user enters; text put in by SetContent is not cut to it.
      SendMessageW(m_edit, EM_LIMITTEXT, kEditLimit, 0);
      // Only the face is replaced, and only when a description was read; the other attributes stay
      // as found.
      if (m_logFont.lfFaceName[0]) lstrcpynW(m_logFont.lfFaceName, L"ＭＳ Ｐ明朝", LF_FACESIZE);
    } else {
      SendMessageW(m_edit, EM_LIMITTEXT, kCommentLimit, 0);
    }

    m_band = FilledStatic(this, IdBand, D2D1::ColorF(0x9A9A9A));
    SetUpButtonBand(m_band.Get());
    m_controls.push_back(m_band);
    d2dControlButton::CreateInstance(&m_register, this, IdRegister);
    SetUpBoxButton(m_register.Get(), L"登録");
    m_controls.push_back(m_register);
    d2dControlButton::CreateInstance(&m_cancel, this, IdCancel);
    SetUpBoxButton(m_cancel.Get(), L"キャンセル");
    m_controls.push_back(m_cancel);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  return true;
}

// Call it after Initialize, because text for controls that do not exist yet is dropped. It also
// sets m_large, which Layout reads, so it belongs before the layout as well.
void d2dSceneApCommentBox::SetContent(int icon, const std::wstring& title, const std::wstring& caption,
                                      const std::wstring& text, int large) {
  if (m_picture) m_picture->SetImage(icon, true);
  if (m_title) m_title->SetText(title);
  if (m_caption) m_caption->SetText(caption);
  if (m_edit) {
    SetWindowTextW(m_edit, text.c_str());
    if (large) {
      const WPARAM end = static_cast<WPARAM>(GetWindowTextLengthW(m_edit));
      // An empty selection at the end puts the caret behind the existing text. It is posted, so it
      // is handled from the message queue and not within this call.
      PostMessageW(m_edit, EM_SETSEL, end, static_cast<LPARAM>(end));
    }
  }
  m_large = large;
}

void d2dSceneApCommentBox::GetText(std::wstring* out) const {
  if (!out) return;
  out->clear();
  if (!m_edit) return;
  const int length = GetWindowTextLengthW(m_edit);
  if (length <= 0) return;
  // The extra place is for the terminator that GetWindowTextW writes. The reported length can
  // exceed the real one, so the string is cut to the count copied: for "abc", 4 places, then 3.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(m_edit, &text[0], length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  *out = text;
}

// The edit is a native window that the base scene does not know through m_controls, so it has to
// be shown and hidden separately.
void d2dSceneApCommentBox::Activate(bool active) {
  if (m_edit) ShowWindow(m_edit, active ? SW_SHOW : SW_HIDE);
  d2dScenePopupBox::Activate(active);
}

void d2dSceneApCommentBox::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_frame || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  const Form& form = kForms[m_large == 1 ? 1 : 0];
  // Everything but the margin of 4 scales with the height. At height 330 with r.top 0, s is 1: the
  // field spans 121 to 265, the band 273 to 326 and the buttons 285 to 322.
  const float s = size.height / form.designHeight, m = 4;
  m_frame->SetRect(D2D1::RectF(r.left + m, r.top + m, r.right - m, r.bottom - m));
  m_picture->SetRect(D2D1::RectF(r.left + m + s, r.top + m + s, r.left + m + s + 60 * s, r.top + m + s + 60 * s));
  m_title->SetRect(D2D1::RectF(r.left + m + 62 * s, r.top + m, r.right - m, r.top + m + 62 * s));
  // With r.left at 0 the button starts at three quarters of the width: for r.right 400, (400 +
  // 200) / 2 = 300, plus the gap.
  m_keyboard->SetRect(
      D2D1::RectF((r.left + r.right + r.right / 2) / 2 + 2 * s, r.top + m, r.right - m - 4 * s, r.top + m + 62 * s));
  const float separatorTop = r.top + m + 62 * s;
  m_separator->SetRect(D2D1::RectF(r.left + m, separatorTop, r.right - m - 4 * s, separatorTop + s));
  const float captionTop = separatorTop + s;
  m_caption->SetRect(D2D1::RectF(r.left + m, captionTop, r.right - m - 4 * s, captionTop + 54 * s));
  const float fieldTop = captionTop + 54 * s, fieldBottom = fieldTop + form.fieldHeight * s;
  m_fieldFrame->SetRect(D2D1::RectF(r.left + m, fieldTop, r.right - m - 4 * s, fieldBottom));
  const D2D1_RECT_F field =
      D2D1::RectF(r.left + m + 3 * s, fieldTop + 3 * s, r.right - m - 4 * s - 3 * s, fieldBottom - 3 * s);
  m_fieldBackground->SetRect(field);
  if (m_edit) {
    const float h = field.bottom - field.top - 8;
    const int left = static_cast<int>(field.left + 2 * s + 0.5f), right = static_cast<int>(field.right - 2 * s + 0.5f);
    const float topF = (field.top + field.bottom - h) / 2;
    const int top = static_cast<int>(topF + 0.5f), bottom = static_cast<int>(topF + h + 0.5f);
    SetWindowPos(m_edit, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_logFont.lfFaceName[0]) {
      LOGFONTW wanted = m_logFont;
      // A negative height asks for character height without internal leading. An edit 130 high
      // with 5 lines gives -26; one 430 high with 15 lines gives -28, as the division drops the
      // fraction.
      wanted.lfHeight = -(bottom - top) / form.lines;
      if (HFONT font = CreateFontIndirectW(&wanted)) {
        SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        // The old font is deleted only after the edit has been given the new one. If creation
        // fails, the old one simply stays in use.
        if (m_font) DeleteObject(m_font);
        m_font = font;
      }
    }
  }
  m_band->SetRect(D2D1::RectF(r.left + m, fieldBottom + 8 * s, r.right - m - 4 * s, r.bottom - m));
  const float buttonTop = fieldBottom + 8 * s + 12 * s, buttonBottom = r.bottom - m - 4 * s;
  m_register->SetRect(D2D1::RectF(r.left + m + 4 * s, buttonTop, (r.left + r.right) / 2 - 2 * s, buttonBottom));
  m_cancel->SetRect(D2D1::RectF((r.left + r.right) / 2 + 2 * s, buttonTop, r.right - m - 4 * s, buttonBottom));
}

// m_font is kept here; the next Layout replaces it or the destructor deletes it.
void d2dSceneApCommentBox::ReleaseControls() {
  m_controls.clear();
  m_frame.Reset();
  m_picture.Reset();
  m_title.Reset();
  m_keyboard.Reset();
  m_separator.Reset();
  m_caption.Reset();
  m_fieldFrame.Reset();
  m_fieldBackground.Reset();
  m_band.Reset();
  m_register.Reset();
  m_cancel.Reset();
  DestroyEdit();
}
