/*
 * Ends a popup's modal loop as soon as the screen mode differs from the one taken at construction,
 * and works out the size and place of such boxes. The dialog class handles keys and window
 * measures, the scene class decides which control is offered the mouse, and the remaining
 * functions keep no state. FitYesNoClient and FitEditClient yield client sizes, while
 * CentreOnMonitor and PlaceEditBox take outer window sizes, so WindowSizeForClient belongs between
 * them.
 */
#include "student/ui/ApPopupBox.h"

#include "student/ui/ScreenMode.h"

dlgApPopupBox::dlgApPopupBox(UINT templateId, CWnd* parent)
    : dlgSceneHost(templateId, parent), m_screenMode(GetScreenMode()) {}

BOOL dlgApPopupBox::ContinueModal() {
  // A navigation that changes the mode leaves the result at -1.
  return CDialog::ContinueModal() && IsScreenMode(m_screenMode);
}

BOOL dlgApPopupBox::PreTranslateMessage(MSG* pMsg) {
  // The window comparison leaves keys aimed at a child window to the base class.
  if (EnterAndEscapeEndTheBox() && m_hWnd && pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    // What the dialog manager does for a dialog without a default button.
    SendMessage(WM_COMMAND, pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
    // TRUE marks the key as consumed, so the message loop does not also translate and dispatch it.
    return TRUE;
  }
  return dlgSceneHost::PreTranslateMessage(pMsg);
}

bool dlgApPopupBox::GetNearestMonitor(RECT* monitor, RECT* workArea) const {
  HMONITOR handle = MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info = {};
  // GetMonitorInfoW fails unless cbSize is set first. On failure neither output is written, and
  // either pointer may be null.
  info.cbSize = sizeof info;
  if (!handle || !GetMonitorInfoW(handle, &info)) return false;
  if (monitor) *monitor = info.rcMonitor;
  if (workArea) *workArea = info.rcWork;
  return true;
}

SIZE dlgApPopupBox::WindowSizeForClient(int clientWidth, int clientHeight) const {
  RECT rect = {0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)), ::GetMenu(m_hWnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
  // The frame pushes left and top below zero, so the size is the difference of the edges and not
  // right and bottom alone.
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void dlgApPopupBox::MoveWindowTo(int x, int y, int width, int height) {
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool d2dScenePopupBox::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SETCURSOR lies outside the mouse range and needs its own test.
  if (message == WM_SETCURSOR || (message >= WM_MOUSEFIRST && message <= 0x020E)) {
    // The walk goes from the last control to the first and stops at the first one that takes the
    // message. Testing before the decrement keeps the unsigned index valid for an empty list.
    for (size_t i = m_controls.size(); i-- > 0;) {
      // The counted reference keeps the control alive until its handler returns, even if that
      // handler drops it from the list.
      ComPtr<d2dControlSuper> control = m_controls[i];  // a handler may change the list
      if (control->OnMessage(window, message, wParam, lParam)) break;
    }
    return false;  // the dialog still sees every mouse message
  }
  return d2dBackgroundScene::OnMessage(window, message, wParam, lParam);
}

bool d2dScenePopupBox::OnDefaultAction() {
  ReportToParent(0, 0, nullptr);
  return true;
}

// The smaller of the two ratios wins, so neither side passes its limit. A 400 x 300 client on a
// 1920 x 1080 monitor has limits 1280 and 720, ratios 3.2 and 2.4, and becomes 960 x 720.
ApClientFit FitYesNoClient(int clientWidth, int clientHeight, const RECT& monitor) {
  // An empty size comes back unchanged, which also keeps zero out of the divisions below.
  if (clientWidth <= 0 || clientHeight <= 0) return {clientWidth, clientHeight};
  const int a = ((monitor.right - monitor.left) * 2) / 3;
  const int b = ((monitor.bottom - monitor.top) * 2) / 3;
  double k = static_cast<double>(a) / clientWidth;
  const double kh = static_cast<double>(b) / clientHeight;
  if (kh < k) k = kh;
  return {static_cast<int>(clientWidth * k + 0.5), static_cast<int>(clientHeight * k + 0.5)};
}

// Summing both edges keeps the monitor's own offset: a 960 wide window on a monitor from 1920 to
// 3840 gets x = (5760 - 960) / 2 = 2400.
POINT CentreOnMonitor(int windowWidth, int windowHeight, const RECT& monitor) {
  return POINT{(monitor.left + monitor.right - windowWidth) / 2, (monitor.top + monitor.bottom - windowHeight) / 2};
}

// An eighth of the width stays free on each side. On 1920 x 1080 the cap is 864: 5 items give 410
// and the rectangle 240, 335, 1680, 745, while 12 items would need 900 and get 864.
RECT PlaceSelectBox(size_t itemCount, const RECT& monitor) {
  const int monitorHeight = monitor.bottom - monitor.top;
  const unsigned cap = static_cast<unsigned>(static_cast<int>(0.8 * monitorHeight));
  // Unsigned: a count beyond any screen gives the cap, never a negative height.
  const unsigned long long wanted = static_cast<unsigned long long>(itemCount) * 70u + 60u;
  const int height = wanted < cap ? static_cast<int>(wanted) : static_cast<int>(cap);
  const int g = (monitor.right - monitor.left) / 8;
  const int top = (monitor.top + monitor.bottom - height) / 2;
  return RECT{monitor.left + g, top, monitor.right - g, top + height};
}

RECT PlaceBookmarkBox(size_t rowCount, const RECT& monitor, float* rowHeight) {
  const int g = (monitor.right - monitor.left) / 8;
  const int width = (monitor.right - g) - (monitor.left + g);
  const double s = width / 768.0;
  // An empty list is still given the height of one row.
  const unsigned long long n = rowCount < 1 ? 1 : rowCount;
  // The 8 is added in pixels after scaling, and 0.5 makes the later truncation round. With a 1440
  // wide box s is 1.875, so 3 rows give 252 * 1.875 + 8.5 = 481.
  const double wanted = (static_cast<double>(n) * 64 + 60) * s + 8 + 0.5;
  const unsigned cap = static_cast<unsigned>(static_cast<int>(0.8 * (monitor.bottom - monitor.top)));
  const int height = wanted < cap ? static_cast<int>(wanted) : static_cast<int>(cap);
  const int top = (monitor.top + monitor.bottom - height) / 2;
  // The row height follows the width alone and stays the same when the cap limits the box.
  if (rowHeight) *rowHeight = static_cast<float>(64 * s);
  return RECT{monitor.left + g, top, monitor.right - g, top + height};
}

// Width is limited by the whole monitor but height by the work area. An 800 x 520 base with 1920
// of monitor width and 1040 of work height has ratios of about 2.06 and 2, so it becomes 1601 x
// 1041.
ApClientFit FitEditClient(int baseWidth, int baseHeight, const RECT& monitor, const RECT& workArea) {
  if (baseWidth <= 0 || baseHeight <= 0) return {baseWidth, baseHeight};
  const int availableWidth = ((monitor.right - monitor.left) * 6) / 7;
  const int availableHeight = workArea.bottom - workArea.top;
  double k = static_cast<double>(availableWidth) / baseWidth;
  const double kh = static_cast<double>(availableHeight) / baseHeight;
  if (kh < k) k = kh;
  return {static_cast<int>(baseWidth * k + 1), static_cast<int>(baseHeight * k + 1)};
}

// Six sevenths of the spare width go to the left: a 1200 wide window on a 1920 wide monitor starts
// at 720 * 6 / 7 = 617.
POINT PlaceEditBox(int windowWidth, const RECT& monitor) {
  // Measured from the box's own monitor, so a second monitor keeps it on screen.
  return POINT{monitor.left + ((monitor.right - monitor.left - windowWidth) * 6) / 7, monitor.top};
}

std::wstring LfToCrLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // The look back is at the input, so an existing CR LF stays as it is and each LF of an empty
    // line gets its own CR.
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
    out += text[i];
  }
  return out;
}

// A CR that no LF follows is kept.
std::wstring CrLfToLf(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // As replacing CR LF by LF until none is left: every CR right before an LF goes.
    if (c == L'\n')
      while (!out.empty() && out.back() == L'\r') out.pop_back();
    out += c;
  }
  return out;
}
