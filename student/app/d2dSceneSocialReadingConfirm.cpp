/*
 * Shows a server page in a child browser window beside a Direct2D tool column. Initialize builds
 * the column, creates the window and sends it to m_url, while SetUrl can change that address
 * before or after. Layout places both halves from one scale factor. Button presses arrive in
 * Notify, which runs a script in the page or navigates again, and each navigation passes
 * OnBeforeNavigate2, which hands some addresses to the parent. The browser is a window of its own,
 * so Activate and ReleaseControls have to show, hide and destroy it separately from the drawn
 * controls.
 */
#include "student/app/d2dSceneSocialReadingConfirm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "student/app/TextMarkPrompts.h"
#include "student/app/TextMarkToolColumn.h"
#include "student/app/appTablet.h"
#include "student/ui/d2dControlBackdrop.h"

namespace {

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

d2dSceneSocialReadingConfirm::d2dSceneSocialReadingConfirm() : d2dBackgroundScene(D2D1::ColorF(0xFBFBF5, 1.0f)) {}

d2dSceneSocialReadingConfirm::~d2dSceneSocialReadingConfirm() { DestroyBox(); }

HWND d2dSceneSocialReadingConfirm::Window() { return reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow)); }

// The window may already be gone, since Windows destroys child windows with their parent; IsWindow
// keeps DestroyWindow from running on a dead handle. Calling this again with no box does nothing.
void d2dSceneSocialReadingConfirm::DestroyBox() {
  if (!m_box) return;
  if (m_box->m_hWnd && ::IsWindow(m_box->m_hWnd)) m_box->DestroyWindow();
  m_box.reset();
}

// A control that throws ends in false, but a missing parent window or a failed box creation throws
// to the caller. Both paths release what was built so far.
bool d2dSceneSocialReadingConfirm::Initialize() {
  ReleaseControls();
  try {
    ComPtr<d2dControlBackdrop> panel;
    d2dControlBackdrop::CreateInstance(&panel, this, IdPanel);
    m_panel = panel;
    textmark_column::SetUpPanel(m_panel.Get());
    m_controls.push_back(m_panel);
    d2dControlButton::CreateInstance(&m_markerList, this, IdMarkerList);
    m_markerList->SetImages(504, 0);
    m_controls.push_back(m_markerList);
    d2dControlButton::CreateInstance(&m_reload, this, IdReload);
    m_reload->SetImages(505, 0);
    m_controls.push_back(m_reload);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  HWND window = Window();
  m_box.reset(new ctrlWebBrowserBox());
  if (!window || !m_box->Create(WS_CHILD, RECT{0, 0, 0, 0}, CWnd::FromHandle(window), kBoxId)) {
    ReleaseControls();
    throw std::runtime_error("");
  }
  // The sink is set before the first Navigate so that this navigation also reaches
  // OnBeforeNavigate2.
  m_box->m_eventSink = this;
  m_box->Navigate(m_url.c_str());
  return true;
}

void d2dSceneSocialReadingConfirm::ReleaseControls() {
  m_panel.Reset();
  m_markerList.Reset();
  m_reload.Reset();
  d2dBackgroundScene::ReleaseControls();
  DestroyBox();
  // Clearing the size makes the next Layout place rebuilt controls even if the window size hasn't
  // changed.
  m_layoutSize = D2D1::SizeF(0, 0);
}

void d2dSceneSocialReadingConfirm::SetUrl(const std::wstring& address) {
  m_url = address;
  if (m_box && m_box->m_hWnd) m_box->Navigate(m_url.c_str());
}

void d2dSceneSocialReadingConfirm::Activate(bool active) {
  if (active) {
    if (m_box && m_box->m_hWnd) m_box->ShowWindow(SW_SHOW);
    m_focusId = -1;
    MoveFocus(true);
    return;
  }
  // The scene's drawing doesn't cover a child window, so the box would stay on screen over the
  // next scene if it weren't hidden here.
  if (m_box && m_box->m_hWnd) m_box->ShowWindow(SW_HIDE);
  DiscardDeviceResources();
}

void d2dSceneSocialReadingConfirm::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_panel || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  // The smaller ratio to 1024x600 wins, so the column fits both ways. At 1024x600 s is 1: the
  // panel is 88 wide and the box runs from 90 to 1022 across and 2 to 598 down.
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  m_panel->SetRect(D2D1::RectF(r.left, r.top, r.left + 88 * s, r.bottom));
  float top = r.top + 4 * s;
  for (d2dControlButton* button : {m_markerList.Get(), m_reload.Get()}) {
    const D2D1_SIZE_F c = textmark_column::ControlSize(button, s);
    const float left = r.left + (86 * s - c.width) / 2;
    button->SetRect(D2D1::RectF(left, top, left + c.width, top + c.height));
    top += c.height + 4 * s;
  }
  if (m_box && m_box->m_hWnd) {
    const int left = static_cast<int>(std::lround(r.left + 90 * s)), boxTop = static_cast<int>(std::lround(r.top + 2 * s));
    const int right = static_cast<int>(std::lround(r.right - 2 * s)), bottom = static_cast<int>(std::lround(r.bottom - 2 * s));
    ::SetWindowPos(m_box->m_hWnd, nullptr, left, boxTop, right - left, bottom - boxTop, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LONG_PTR d2dSceneSocialReadingConfirm::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == IdMarkerList && code == 0) {
    if (!m_box || !m_box->ExecScript(L"findMarkContainChar(-1)")) {
      HWND window = Window();
      GetDefaultTextMarkPrompts()->Notice(window ? GetLastActivePopup(window) : nullptr, L"処理に失敗しました。");
    }
    return 0;
  }
  if (source == IdReload && code == 0) {
    if (m_box && m_box->m_hWnd) m_box->Navigate(m_url.c_str());
    RequestParent(BridgeRequestInvalidate);
    return 0;
  }
  return d2dBackgroundScene::Notify(source, code, param, data);
}

void d2dSceneSocialReadingConfirm::OnBeforeNavigate2(IDispatch*, VARIANT* url, VARIANT* flags, VARIANT*, VARIANT*,
                                                     VARIANT*, VARIANT_BOOL*) {
  std::wstring address;
  // The address can come as a plain string or as a reference to another VARIANT holding one;
  // anything else leaves it empty, which matches no prefix below.
  if (url && url->vt == VT_BSTR && url->bstrVal) address = url->bstrVal;
  else if (url && url->vt == (VT_BYREF | VT_VARIANT) && url->pvarVal && url->pvarVal->vt == VT_BSTR && url->pvarVal->bstrVal)
    address = url->pvarVal->bstrVal;
  const std::wstring student = std::wstring(theTabletApp.GetBaseUrl().GetString()) + L"slatehouse/classworkstudent/";
  if (StartsWithNoCase(address, student)) {
    const std::wstring rest = address.substr(student.size());
    // Prefix matching lets these three pages stay in the box whatever query follows the name.
    // Other pages under the student path are reported to the parent with a pointer to a local
    // string, valid only during that call.
    if (!StartsWithNoCase(rest, L"social-reading-confirm.action") && !StartsWithNoCase(rest, L"social-reading-userlist.action") &&
        !StartsWithNoCase(rest, L"social-reading-colormarklist.action"))
      ReportToParent(0, 0, const_cast<wchar_t*>(address.c_str()));
  }
  // Pages in the box leave no history to go back to.
  if (flags && flags->vt == VT_I4) flags->lVal |= 2;
  else if (flags && flags->vt == (VT_BYREF | VT_VARIANT) && flags->pvarVal && flags->pvarVal->vt == VT_I4)
    flags->pvarVal->lVal |= 2;
}
