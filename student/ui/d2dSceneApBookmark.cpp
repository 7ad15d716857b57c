/*
 * Shows the bookmarks held in the application's profile as a list and tells the parent, through
 * report codes, whether one was accepted or the box was cancelled. Initialize builds the controls,
 * hooks the list up to LoadBookmarks, then works out a window rectangle from the list's row count
 * and reports it upward. Layout arranges the controls for the size that results, and
 * GetSelectedUrl reads the choice.
 */
#include "student/ui/d2dSceneApBookmark.h"

#include <stdexcept>

#include "classlib/app.h"
#include "student/ui/d2dSceneApYesNoBox.h"

namespace {

// More sections than any classroom configures: a mistyped count reads no further.
constexpr int kMaxBookmarks = 999;

// With no application object the result is empty, and a missing key gives the same through the
// empty default, so callers test only for an empty string.
std::wstring ProfileText(CWinApp* app, const wchar_t* section, const wchar_t* key) {
  if (!app) return std::wstring();
  CString value = app->GetProfileString(section, key, L"");
  return std::wstring(static_cast<LPCWSTR>(value));
}

}  // namespace

// A section without a url is skipped and does not end the loop: with a count of 3, a start url and
// nothing in bookmark2, the rows are start, bookmark1, bookmark3. A row with a url but no title is
// kept with an empty title.
bool LoadBookmarks(std::vector<std::pair<std::wstring, std::wstring>>* rows) {
  if (!rows) return true;
  rows->clear();
  CWinApp* app = AfxGetApp();
  int count = app ? static_cast<int>(app->GetProfileInt(L"config", L"bookmark", 0)) : 0;
  if (count < 0) count = 0;
  if (count > kMaxBookmarks) {
    wchar_t line[128];
    wsprintfW(line, L"pallavine: [config] bookmark=%d, read up to %d\n", count, kMaxBookmarks);
    OutputDebugStringW(line);
    count = kMaxBookmarks;
  }
  // One slot more than the count, for the [start] row.
  rows->reserve(static_cast<size_t>(count) + 1);
  std::wstring url = ProfileText(app, L"start", L"url");
  if (!url.empty()) rows->emplace_back(ProfileText(app, L"start", L"title"), url);
  for (int n = 1; n <= count; ++n) {
    wchar_t section[32];
    wsprintfW(section, L"bookmark%d", n);
    url = ProfileText(app, section, L"url");
    if (!url.empty()) rows->emplace_back(ProfileText(app, section, L"title"), url);
  }
  return true;
}

LONG_PTR d2dSceneApBookmark::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == IdList && code == d2dControlListBoxText::EventDoubleClick) return ReportToParent(0, 0, nullptr);
  if (source == IdOk && code == d2dControlButton::EventClicked) return ReportToParent(0, 0, nullptr);
  if (source == IdCancel && code == d2dControlButton::EventClicked) return ReportToParent(1, 0, nullptr);
  return d2dScenePopupBox::Notify(source, code, param, data);
}

// Releasing first lets the scene be initialized again; an exception part way drops the controls
// already made.
bool d2dSceneApBookmark::Initialize() {
  ReleaseControls();
  try {
    d2dControlListBoxText::CreateInstance(&m_list, this, IdList);
    m_list->SetFillCallback(&LoadBookmarks, true);
    m_list->SetSelection(0);
    m_controls.push_back(m_list);
    d2dControlStatic::CreateInstance(&m_band, this, IdBand);
    SetUpButtonBand(m_band.Get());
    m_controls.push_back(m_band);
    d2dControlButton::CreateInstance(&m_ok, this, IdOk);
    SetUpBoxButton(m_ok.Get(), L"OK");
    m_controls.push_back(m_ok);
    d2dControlButton::CreateInstance(&m_cancel, this, IdCancel);
    SetUpBoxButton(m_cancel.Get(), L"キャンセル");
    m_controls.push_back(m_cancel);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }

  // Without a host window or monitor information no size is reported, yet Initialize still
  // succeeds.
  HWND host = reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow, 0, nullptr));
  HMONITOR monitor = host ? MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST) : nullptr;
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) {
    float rowHeight = 0;
    RECT box = PlaceBookmarkBox(static_cast<size_t>(m_list->GetCount()), info.rcMonitor, &rowHeight);
    m_list->SetRowHeight(rowHeight);
    // The dialog takes this size and place before the scene is laid out.
    ReportToParent(2, 0, &box);
  }
  return true;
}

// The output is emptied first, so a missing list or a null item value leaves an empty string, not
// the caller's old text.
void d2dSceneApBookmark::GetSelectedUrl(std::wstring* out) const {
  if (!out) return;
  out->clear();
  if (!m_list) return;
  if (const std::wstring* url = m_list->GetItemValue(-1)) *out = *url;
}

void d2dSceneApBookmark::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = D2D1::SizeF(r.right - r.left, r.bottom - r.top);
  if (!m_list || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  // Sizes scale with the width, the outer margin stays at 4. At width 768 the band is 60 high and
  // its buttons 44 (60 - 12 - 4); at 384 they are 30 and 22.
  const float s = size.width / 768, m = 4;
  m_list->SetRect(D2D1::RectF(r.left + m, r.top + m, r.right - m, r.bottom - m - 60 * s));
  const float bandTop = r.bottom - m - 60 * s;
  m_band->SetRect(D2D1::RectF(r.left + m, bandTop, r.right - m, r.bottom - m));
  m_ok->SetRect(D2D1::RectF(r.left + m + 4 * s, bandTop + 12 * s, (r.left + r.right) / 2 - 2 * s, r.bottom - m - 4 * s));
  m_cancel->SetRect(
      D2D1::RectF((r.left + r.right) / 2 + 2 * s, bandTop + 12 * s, r.right - m - 4 * s, r.bottom - m - 4 * s));
}

void d2dSceneApBookmark::ReleaseControls() {
  m_controls.clear();
  m_list.Reset();
  m_band.Reset();
  m_ok.Reset();
  m_cancel.Reset();
}
