/*
 * Lists wireless access points as owner-drawn rows and connects to one. Initialize loads the list
 * and starts a timer; its first tick picks the network interface and scans, and later ticks only
 * scan again. A touched row comes through Notify to Connect, which stops the timer, swaps the list
 * for the waiting label and either reports the choice to the parent or restores the list and the
 * timer. A sole visible entry is connected without a touch. Drawing uses brushes tied to the
 * render target and a text format tied to the layout size, and they are renewed separately.
 */
#include "student/app/d2dSceneWLanAp.h"

#include <algorithm>
#include <stdexcept>

#include "student/ui/d2dResourceFactory.h"
#include "student/ui/dlgApSelectBox.h"
#include "student/ui/dlgApYesNoBox.h"

namespace {

class BoxPrompts : public IWlanPrompts {
 public:
  INT_PTR SelectInterface(HWND parent, const std::wstring& title, const std::vector<std::wstring>& rows) override {
    // The last active popup becomes the owner, so the box opens above a dialog that is already
    // showing over the parent.
    dlgApSelectBox box(CWnd::FromHandle(::GetLastActivePopup(parent)));
    box.m_title = title;
    box.m_items = rows;
    return box.DoModal();
  }
  void ShowConnectFailure(HWND parent) override {
    dlgApYesNoBox box(CWnd::FromHandle(::GetLastActivePopup(parent)));
    box.m_style = 0;
    box.m_title = L"確認";
    box.m_message = L"無線LANアクセスポイントに接続できませんでした。";
    box.m_firstLabel = L"はい";
    box.m_autoAnswerSeconds = 0;
    box.DoModal();
  }
};
BoxPrompts g_boxes;
IWlanPrompts* g_prompts = &g_boxes;

D2D1_COLOR_F Rgb(UINT32 rgb, float alpha = 1.0f) { return D2D1::ColorF(rgb, alpha); }

// Both end points start at the origin because one brush serves many shapes; DrawItem moves them to
// each shape just before painting it.
HRESULT MakeGradient(ID2D1RenderTarget* target, float at0, const D2D1_COLOR_F& c0, float at1, const D2D1_COLOR_F& c1,
                     ComPtr<ID2D1LinearGradientBrush>* out) {
  D2D1_GRADIENT_STOP stops[2] = {{at0, c0}, {at1, c1}};
  ComPtr<ID2D1GradientStopCollection> collection;
  HRESULT hr = target->CreateGradientStopCollection(stops, 2, &collection);
  if (FAILED(hr)) return hr;
  return target->CreateLinearGradientBrush(D2D1::LinearGradientBrushProperties({0, 0}, {0, 0}), collection.Get(),
                                           out->ReleaseAndGetAddressOf());
}

}  // namespace

void SetWlanPromptsForTest(IWlanPrompts* prompts) { g_prompts = prompts ? prompts : &g_boxes; }

void CALLBACK WlanRefreshTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  if (id == 0) return;
  // The id is the scene itself: its timer is killed with it, so a tick never outlives it.
  reinterpret_cast<d2dSceneWLanAp*>(id)->OnRefreshTimer();
}

d2dSceneWLanAp::d2dSceneWLanAp() : d2dBackgroundScene(D2D1::ColorF(0xE6E6FA)) {}

d2dSceneWLanAp::~d2dSceneWLanAp() {
  KillRefreshTimer();  // the timer's id is this scene: it must not outlive it
  ReleaseControls();
}

HWND d2dSceneWLanAp::HostWindow() { return reinterpret_cast<HWND>(RequestParent(BridgeRequestWindow)); }

// A running timer is set again on the same window with the same id, so Windows replaces it instead
// of adding a second one. m_timerWindow changes only when SetTimer succeeds, and KillRefreshTimer
// needs that window to stop the timer.
void d2dSceneWLanAp::SetTimerAfter(UINT milliseconds) {
  HWND window = m_timerWindow ? m_timerWindow : HostWindow();
  if (!window) return;
  if (::SetTimer(window, reinterpret_cast<UINT_PTR>(this), milliseconds, WlanRefreshTimerProc)) m_timerWindow = window;
}

void d2dSceneWLanAp::KillRefreshTimer() {
  if (m_timerWindow) ::KillTimer(m_timerWindow, reinterpret_cast<UINT_PTR>(this));
  m_timerWindow = nullptr;
}

bool d2dSceneWLanAp::Initialize() {
  // The list loads before the old controls are released, so a failed load leaves them untouched.
  if (!m_list.Load()) return false;
  ReleaseControls();
  try {
    d2dControlLabel::CreateInstance(&m_title, this, IdTitle);
    m_title->SetStyle(0, false);
    m_title->SetFontScale(0.45f, false);
    m_title->SetTextColor(Rgb(0x000000));
    m_title->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                              DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
    m_controls.push_back(m_title);
    d2dControlOwnerDrawList::CreateInstance(&m_listControl, this, IdList);
    m_listControl->SetLayoutMode(0, false);
    m_controls.push_back(m_listControl);
    d2dControlLabel::CreateInstance(&m_connecting, this, IdConnecting);
    m_connecting->SetStyle(0, false);
    m_connecting->SetFontScale(0.5f, false);
    m_connecting->SetTextColor(Rgb(0x000000));
    m_connecting->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_CENTER,
                                   DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_TRIMMING_GRANULARITY_NONE, false);
    m_connecting->SetText(L"接続中・・・");
    m_connecting->SetVisible(false);
    m_controls.push_back(m_connecting);
  } catch (const std::exception&) {
    ReleaseControls();
    return false;
  }
  m_title->SetText(m_list.m_title);
  m_listControl->SetItemCount(static_cast<unsigned>(m_list.m_entries.size()), true);
  // Choosing the interface may open a modal box, so it waits for the first tick half a second
  // later and doesn't run inside Initialize.
  SetTimerAfter(500);
  return true;
}

void d2dSceneWLanAp::ReleaseControls() {
  m_controls.clear();
  m_title.Reset();
  m_listControl.Reset();
  m_connecting.Reset();
}

void d2dSceneWLanAp::OnRefreshTimer() {
  // A null interface marks the first tick. The timer is killed before choosing because a modal box
  // pumps messages, and further ticks would enter the choice again.
  if (m_list.m_interface == GUID_NULL) {
    KillRefreshTimer();
    if (!ChooseInterface()) {
      ReportToParent(1);
      return;
    }
    Rescan();
    // The 30-second timer starts unless the single visible entry connected. If Connect(0) was
    // tried and failed, it has already set the timer, and setting it again only restarts the
    // interval.
    if (!(m_list.m_entries.size() == 1 && m_list.m_entries[0].seen && Connect(0))) SetTimerAfter(30000);
    return;
  }
  // SetTimer repeats by itself, so the following ticks need no new timer.
  Rescan();
}

// Returns false when there is no interface or none is picked, and OnRefreshTimer then reports 1 to
// the parent. A single interface is taken without asking.
bool d2dSceneWLanAp::ChooseInterface() {
  std::vector<WlanInterfaceInfo> interfaces;
  if (!m_list.EnumInterfaces(&interfaces) || interfaces.empty()) return false;
  if (interfaces.size() == 1) return m_list.SetInterface(interfaces[0].id);
  HWND host = HostWindow();
  ::InvalidateRect(host, nullptr, FALSE);
  std::vector<std::wstring> rows;
  for (const WlanInterfaceInfo& info : interfaces) rows.push_back(info.description);
  const INT_PTR chosen = g_prompts->SelectInterface(host, L"使用する無線LAN機器を選択してください。", rows);
  ::InvalidateRect(host, nullptr, FALSE);
  // Rows were added in the order of the interfaces, so the answer is an index into them. With two
  // interfaces, 0 and 1 are accepted, while -1 or 2 counts as no choice.
  if (chosen < 0 || chosen >= static_cast<INT_PTR>(interfaces.size())) return false;
  return m_list.SetInterface(interfaces[chosen].id);
}

void d2dSceneWLanAp::Rescan() {
  if (m_list.Scan()) RequestParent(BridgeRequestInvalidate, 0);
}

void d2dSceneWLanAp::ShowList(bool list) {
  if (m_title) m_title->SetVisible(list);
  if (m_listControl) m_listControl->SetVisible(list);
  if (m_connecting) m_connecting->SetVisible(!list);
}

// Returns 1 when connected and 0 otherwise. On success the timer stays stopped and the list
// hidden; on failure both come back after the notice is closed.
int d2dSceneWLanAp::Connect(int row) {
  if (row < 0 || row >= static_cast<int>(m_list.m_entries.size())) return 0;
  // The failure notice is modal and would let timer ticks through, so polling stops for the whole
  // attempt.
  KillRefreshTimer();
  ShowList(false);
  // A row last seen as out of range gets one fresh scan. If it is still not seen, no connection is
  // tried and the failure notice follows directly.
  if (!m_list.m_entries[row].seen) m_list.Scan();
  RequestParent(BridgeRequestInvalidate, 1);  // "接続中・・・" before the blocking work
  bool connected = false;
  if (m_list.m_entries[row].seen) {
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    connected = m_list.ConnectEntry(static_cast<size_t>(row));
    ::SetCursor(old);
  }
  if (connected) {
    // The choice lives on the stack and points into m_list, so the receiver can use it only during
    // the ReportToParent call unless it copies the values.
    const AccessPointChoice choice = {&m_list.m_interface, &m_list.m_entries[row].url};
    ReportToParent(0, 0, const_cast<AccessPointChoice*>(&choice));
    return 1;
  }
  HWND host = HostWindow();
  ::InvalidateRect(host, nullptr, FALSE);
  g_prompts->ShowConnectFailure(host);
  ShowList(true);
  ::InvalidateRect(host, nullptr, FALSE);
  SetTimerAfter(30000);
  return 0;
}

// Only missing brushes are created, so a call after a partial failure keeps those already made.
// The early return avoids asking the parent for its render target when the set is complete.
bool d2dSceneWLanAp::CreateDeviceResources(bool withControls) {
  if (!d2dSceneSuper::CreateDeviceResources(withControls)) return false;
  if (m_rowFill && m_rowFrame && m_litFill && m_litOutline && m_darkFill && m_darkOutline && m_rowText) return true;
  ComPtr<ID2D1HwndRenderTarget> target;
  if (!RequestParent(BridgeRequestRenderTarget, reinterpret_cast<LONG_PTR>(target.GetAddressOf())) || !target)
    return false;
  if ((!m_rowFill && FAILED(MakeGradient(target.Get(), 0.0f, Rgb(0xF5F5F5), 1.0f, Rgb(0xB0C4DE), &m_rowFill))) ||
      (!m_litFill && FAILED(MakeGradient(target.Get(), 0.3f, Rgb(0x11692E), 1.0f, Rgb(0xCCFFDD), &m_litFill))) ||
      (!m_litOutline &&
       FAILED(MakeGradient(target.Get(), 0.0f, Rgb(0xC3DACA, 0.9f), 1.0f, Rgb(0x408357, 0.9f), &m_litOutline))) ||
      (!m_darkFill && FAILED(MakeGradient(target.Get(), 0.3f, Rgb(0xACACAC), 1.0f, Rgb(0xD9D9D9), &m_darkFill))) ||
      (!m_darkOutline &&
       FAILED(MakeGradient(target.Get(), 0.0f, Rgb(0xD0D0D0, 0.9f), 1.0f, Rgb(0x8A8A8A, 0.9f), &m_darkOutline))) ||
      (!m_rowFrame && FAILED(target->CreateSolidColorBrush(Rgb(0x000080, 0.7f), &m_rowFrame))) ||
      (!m_rowText && FAILED(target->CreateSolidColorBrush(Rgb(0x000000), &m_rowText))))
    return false;
  return true;
}

// Brushes belong to the render target that made them and must go with it. m_rowFormat comes from
// DirectWrite, not from the target, so it stays.
void d2dSceneWLanAp::DiscardDeviceResources() {
  d2dSceneSuper::DiscardDeviceResources();
  m_rowFill.Reset();
  m_rowFrame.Reset();
  m_litFill.Reset();
  m_litOutline.Reset();
  m_darkFill.Reset();
  m_darkOutline.Reset();
  m_rowText.Reset();
}

void d2dSceneWLanAp::Layout(const D2D1_RECT_F& r) {
  const D2D1_SIZE_F size = {r.right - r.left, r.bottom - r.top};
  if (m_controls.empty() || (size.width == m_layoutSize.width && size.height == m_layoutSize.height)) return;
  m_layoutSize = size;
  // The smaller ratio to 1024x600 is the scale. At 2048x600 s stays 1, so the title is 80 high and
  // the list spans 40 to 2028 across and 80 to 565 down.
  const float s = std::min(size.height / 600.0f, size.width / 1024.0f);
  m_title->SetRect({r.left, r.top, r.right, r.top + 80 * s});
  m_listControl->SetRect({r.left + 40 * s, r.top + 80 * s, r.right - 20 * s, r.bottom - 35 * s});
  const D2D1_RECT_F margins = {10 * s, 10 * s, 10 * s, 10 * s};
  m_listControl->SetSpacing(&margins, 40 * s, 30 * s, false);
  m_listControl->SetColumns(2, 60 * s, true);
  ComPtr<IDWriteFactory> factory;
  if (theResourceFactory.GetDWriteFactory(factory.GetAddressOf()) && factory) {
    ComPtr<IDWriteTextFormat> format;
    // The font size is fixed in a text format, so a new scale needs a new one. If creation fails,
    // the previous format stays in use; with none at all, DrawItem leaves out the names.
    if (SUCCEEDED(factory->CreateTextFormat(kFrameworkFontFamily, nullptr, static_cast<DWRITE_FONT_WEIGHT>(500),
                                            DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 20 * s, L"",
                                            &format))) {
      format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
      format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
      format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
      m_rowFormat = format;
    }
  }
  m_connecting->SetRect({r.left, r.top + 180 * s, r.right, r.top + 280 * s});
}

// Paints one row: a rounded background, the name, then five signal bars in a square at the right
// end, as wide as the row is high. The index is checked because it must match the current entries.
void d2dSceneWLanAp::DrawItem(const OwnerDrawItem& item) {
  if (item.index < 0 || item.index >= static_cast<int>(m_list.m_entries.size()) || !item.target) return;
  if (!m_rowFill && !CreateDeviceResources(false)) return;
  const AccessPointEntry& entry = m_list.m_entries[item.index];
  ID2D1RenderTarget* target = item.target;
  const float L = item.cell.left, T = item.cell.top, R = item.cell.right, B = item.cell.bottom, D = B - T;
  m_rowFill->SetStartPoint({L, T});
  m_rowFill->SetEndPoint({L, B});
  const D2D1_ROUNDED_RECT rounded = {item.cell, 0.1f * D, 0.1f * D};
  target->FillRoundedRectangle(rounded, m_rowFill.Get());
  target->DrawRoundedRectangle(rounded, m_rowFrame.Get(), 2);
  if (m_rowFormat) {
    // Wrapping is off, so a long name would run past the row without this clip.
    target->PushAxisAlignedClip(item.cell, D2D1_ANTIALIAS_MODE_ALIASED);
    target->DrawText(entry.name.c_str(), static_cast<UINT32>(entry.name.size()), m_rowFormat.Get(), {L, T, R - D, B},
                     m_rowText.Get());
    target->PopAxisAlignedClip();
  }
  // For a row 100 high, E is 50, F is 10 and G is 5. The first bar starts 75 left of the row's
  // right edge, and the bars stand 22.5 above its bottom edge with heights 15, 25, 35, 45 and 55.
  const float E = 0.5f * D, F = E / 5, G = 0.05f * D;
  float left = (R - D) + (D - E) / 2;
  const float bottom = B - (D - (E + G)) / 2;
  for (int i = 0; i < 5; ++i) {
    const D2D1_RECT_F bar = {left, bottom - ((i + 1) * 0.2f * E + G), left + F, bottom};
    // Each bar stands for 20 points of quality: 0 lights none, 20 lights one, 50 lights three
    // (above 0, 20 and 40) and anything over 80 lights all five.
    const bool lit = entry.signalQuality > 20 * i;
    ID2D1LinearGradientBrush* fill = lit ? m_litFill.Get() : m_darkFill.Get();
    ID2D1LinearGradientBrush* outline = lit ? m_litOutline.Get() : m_darkOutline.Get();
    fill->SetStartPoint({bar.left, bar.top});
    fill->SetEndPoint({bar.left, bar.bottom});
    outline->SetStartPoint({bar.left, bar.top});
    outline->SetEndPoint({bar.right, bar.bottom});
    target->FillRectangle(bar, fill);
    target->DrawRectangle(bar, outline, 1);
    left = bar.right + 1;
  }
}

LONG_PTR d2dSceneWLanAp::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == IdList) {
    if (code == d2dControlOwnerDrawList::EventItemClicked) {
      // For a click, param is the row number; for a draw event it is the address of an
      // OwnerDrawItem.
      Connect(static_cast<int>(param));
      return 1;
    }
    if (code == d2dControlOwnerDrawList::EventDrawItem) {
      if (param) DrawItem(*reinterpret_cast<const OwnerDrawItem*>(param));
      return 1;
    }
    return 0;
  }
  return d2dBackgroundScene::Notify(source, code, param, data);
}
