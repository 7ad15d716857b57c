/*
 * Sets the pen service property on windows and handles gesture and tablet messages for a window
 * that offers them to FilterMessage. A gesture notification fetches the configurations from
 * GetGestureConfigs and hands them to the system; a gesture message is decoded and passed to
 * OnGesture. Both paths look up the system functions on first need and share the stored pointers
 * until FreeGestureApi clears them.
 */
#include "student/ui/GestureSuper.h"

namespace {

const wchar_t kPenServiceProperty[] = L"MicrosoftTabletPenServiceProperty";

BOOL CALLBACK SetPropertyOnChild(HWND child, LPARAM flags) {
  // The flags themselves are stored as the handle value, so there is nothing to free later.
  SetPropW(child, kPenServiceProperty, reinterpret_cast<HANDLE>(flags));
  // TRUE keeps the enumeration going to the next child.
  return TRUE;
}

}  // namespace

void SetTabletPenServiceProperty(HWND window, DWORD flags, bool includeChildren) {
  ATOM atom = GlobalAddAtomW(kPenServiceProperty);
  SetPropW(window, kPenServiceProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(flags)));
  if (includeChildren) EnumChildWindows(window, SetPropertyOnChild, static_cast<LPARAM>(flags));
  if (atom) GlobalDeleteAtom(atom);
}

GestureSuper::~GestureSuper() { FreeGestureApi(); }

bool GestureSuper::LoadGestureApi() {
  // LoadLibraryW adds a module reference at each call, so it runs only while none is held;
  // FreeGestureApi gives that one back.
  if (!m_user32) m_user32 = LoadLibraryW(L"user32.dll");
  if (!m_user32) return false;
  // Looked up at run time: older systems have no gesture functions.
  if (!m_setGestureConfig)
    m_setGestureConfig = reinterpret_cast<SetGestureConfigFn>(
        reinterpret_cast<void*>(GetProcAddress(m_user32, "SetGestureConfig")));
  if (!m_getGestureInfo)
    m_getGestureInfo = reinterpret_cast<GetGestureInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(m_user32, "GetGestureInfo")));
  return m_setGestureConfig && m_getGestureInfo;
}

void GestureSuper::FreeGestureApi() {
  if (m_user32) FreeLibrary(m_user32);
  // The pointers go together with the module, so a later LoadGestureApi looks everything up again.
  m_user32 = nullptr;
  m_setGestureConfig = nullptr;
  m_getGestureInfo = nullptr;
}

void GestureSuper::GetGestureConfigs(std::vector<GESTURECONFIG>* out) {
  out->clear();
  out->push_back({0, 0, GC_ALLGESTURES});  // no gestures unless a subclass asks for some
}

bool GestureSuper::OnGesture(const GESTUREINFO&) { return false; }

void GestureSuper::OnGestureNotify(HWND window) {
  std::vector<GESTURECONFIG> configs;
  GetGestureConfigs(&configs);
  // With no configurations, or without the functions, the window's gesture settings stay
  // untouched.
  if (configs.empty() || !LoadGestureApi()) return;
  m_setGestureConfig(window, 0, static_cast<UINT>(configs.size()), configs.data(), sizeof(GESTURECONFIG));
}

bool GestureSuper::OnGestureMessage(LPARAM lParam) {
  if (!LoadGestureApi()) return false;
  GESTUREINFO info = {};
  info.cbSize = sizeof(info);
  if (!m_getGestureInfo(reinterpret_cast<HGESTUREINFO>(lParam), &info)) return false;
  return OnGesture(info);
}

bool GestureSuper::FilterMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_GESTURE:
      if (!OnGestureMessage(lParam)) return false;  // the default procedure closes the handle
      // A handled gesture never reaches the default procedure, so its handle has to be closed
      // here.
      CloseGestureInfoHandle(reinterpret_cast<HGESTUREINFO>(lParam));
      *result = 0;
      return true;
    case WM_GESTURENOTIFY:
      OnGestureNotify(window);
      *result = DefWindowProcW(window, message, wParam, lParam);
      return true;
    case WM_TABLET_QUERYSYSTEMGESTURESTATUS:
      *result = m_tabletFlags;
      return true;
    default:
      return false;
  }
}
