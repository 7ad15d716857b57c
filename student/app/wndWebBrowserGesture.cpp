#include "student/app/wndWebBrowserGesture.h"

#include "classlib/app.h"
#include "student/app/resource.h"

IMPLEMENT_DYNAMIC(wndWebBrowserGesture, CWnd)

BEGIN_MESSAGE_MAP(wndWebBrowserGesture, CWnd)
END_MESSAGE_MAP()

wndWebBrowserGesture::wndWebBrowserGesture() { m_tabletFlags = kTabletFlagsPressAndHold; }

wndWebBrowserGesture::~wndWebBrowserGesture() { Release(); }

void wndWebBrowserGesture::Release() {
  if (!m_hWnd) return;
  if (::IsWindow(m_hWnd) && m_pfnSuper)
    UnsubclassWindow();
  else
    Detach();
}

void wndWebBrowserGesture::GetGestureConfigs(std::vector<GESTURECONFIG>* out) {
  out->clear();
  out->push_back({GID_PAN, 0x17, GC_PAN_WITH_GUTTER});
  out->push_back({GID_PRESSANDTAP, GC_PRESSANDTAP, 0});
}

bool wndWebBrowserGesture::OnGesture(const GESTUREINFO& info) {
  if (info.dwID != GID_PRESSANDTAP) return false;
  if (info.dwFlags & GF_END) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_BOOKMARK, 0);
  }
  return true;
}

LRESULT wndWebBrowserGesture::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (FilterMessage(m_hWnd, message, wParam, lParam, &result)) return result;
  return CWnd::WindowProc(message, wParam, lParam);
}

namespace {

struct FindState {
  HWND found = nullptr;
};

BOOL CALLBACK FindServerWindow(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<FindState*>(param);
  wchar_t name[257] = {};
  ::GetClassNameW(window, name, 256);
  if (lstrcmpW(name, L"Internet Explorer_Server") == 0) {
    state->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindBrowserServerWindow(HWND parent) {
  if (!parent) return nullptr;
  FindState state;
  ::EnumChildWindows(parent, FindServerWindow, reinterpret_cast<LPARAM>(&state));
  return state.found;
}
