#include "student/ui/d2dSingleSceneController.h"

#include <stdexcept>

void d2dBackgroundScene::Draw(ID2D1RenderTarget* target, const D2D1_RECT_F* clip) {
  target->Clear(m_backgroundColor);
  d2dSceneSuper::Draw(target, clip);
}

void d2dSingleSceneController::Initialize() {
  try {
    m_scene.Reset();
    CreateScene(&m_scene);
    if (!m_scene || !m_scene->Initialize()) throw std::runtime_error("");
  } catch (const std::exception&) {
    m_scene.Reset();
    m_activeScene = nullptr;
    throw;
  }
  DiscardDeviceResources();
}

int d2dSingleSceneController::GetActiveScene() {
  return m_scene && m_activeScene == m_scene.Get() ? 0 : 1;
}

void d2dSingleSceneController::SetActiveScene(int index, bool) {
  if (index != GetActiveScene()) {
    if (m_activeScene) m_activeScene->Activate(false);
    m_activeScene = nullptr;
    if (index != 0) return;  // nothing left to show, nothing to repaint
    if (!m_scene) return;
    m_activeScene = m_scene.Get();
    m_activeScene->Activate(true);
    Layout(nullptr);
  }
  if (m_hwnd) {
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
  }
}

void d2dSingleSceneController::DiscardDeviceResources() {
  d2dControllerSuper::DiscardDeviceResources();
  if (m_scene) m_scene->DiscardDeviceResources();
}

void d2dSingleSceneController::DrawScene() {
  if (m_renderTarget && m_activeScene) m_activeScene->Draw(m_renderTarget.Get(), nullptr);
}

std::wstring SceneFailureText(const std::exception& error) {
  // The exception's text is narrow, in the system's ANSI code page.
  std::string narrow = error.what() ? error.what() : "";
  if (narrow.empty()) return L"処理に失敗しました。";
  int length = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
  std::wstring text(length > 0 ? length : 0, L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &text[0], length);
  return L"処理に失敗しました。\n\n『" + text + L"』";
}
