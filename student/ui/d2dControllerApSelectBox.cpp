#include "student/ui/d2dControllerApSelectBox.h"

void d2dControllerApSelectBox::SetContent(const std::wstring& title, const std::wstring* firstItem, size_t itemCount) {
  m_title = title;
  m_items.assign(firstItem, firstItem + (firstItem ? itemCount : 0));
}

LONG_PTR d2dControllerApSelectBox::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source != 0) return d2dSingleSceneController::Notify(source, code, param, data);
  if (code == 0 && data && m_hwnd) PostMessageW(m_hwnd, m_notifyMessage, 0, static_cast<LPARAM>(param));
  return 0;
}

void d2dControllerApSelectBox::Initialize() {
  if (!m_scene) d2dSingleSceneController::Initialize();
  GetTypedScene()->SetTitle(m_title);
  GetTypedScene()->SetItems(m_items);
  DiscardDeviceResources();
}
