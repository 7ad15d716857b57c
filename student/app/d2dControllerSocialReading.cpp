#include "student/app/d2dControllerSocialReading.h"

#include <stdexcept>
#include <vector>

#include "student/app/SchoolClient.h"
#include "student/app/appTablet.h"
#include "student/ui/d2dResourceFactory.h"

d2dControllerSocialReading::~d2dControllerSocialReading() { ReleaseScenes(); }

void d2dControllerSocialReading::SetParameters(bool vertical, const std::wstring& encId, int marksIncluded,
                                               int editMode) {
  m_vertical = vertical;
  m_encId = encId;
  m_marksIncluded = marksIncluded;
  m_editMode = editMode;
}

void d2dControllerSocialReading::ReleaseScenes() {
  if (m_activeScene) m_activeScene->Activate(false);
  m_activeScene = nullptr;
  if (m_confirm) m_confirm->ReleaseControls();
  m_marking.Reset();
  m_confirm.Reset();
}

void d2dControllerSocialReading::Initialize() {
  try {
    ReleaseScenes();
    d2dSceneSocialReading::CreateInstance(&m_marking, this, 0);
    m_marking->SetEditMode(m_editMode);
    if (LPCTSTR folder = theTabletApp.MakeTempPath(nullptr, nullptr, 0)) m_marking->SetRecoveryFolder(folder);
    if (!m_marking->Initialize()) throw std::runtime_error("");
    m_marking->SetVertical(m_vertical);
    d2dSceneSocialReadingConfirm::CreateInstance(&m_confirm, this, 1);
    if (!m_confirm->Initialize()) throw std::runtime_error("");

    CString text;
    if (m_marksIncluded == 1) {
      std::vector<CString> marks;
      if (RequestTxmExt(m_encId.c_str(), &text, &marks, nullptr)) {
        m_marking->SetText(std::wstring(text.GetString()));
        std::vector<std::wstring> strings;
        for (const CString& mark : marks) strings.emplace_back(mark.GetString());
        if (!strings.empty()) m_marking->LoadMarkStrings(strings);
      }
    } else if (RequestSocialReadingText(m_encId.c_str(), &text, nullptr)) {
      m_marking->SetText(std::wstring(text.GetString()));
    }
    DiscardDeviceResources();
    m_marking->SetEncId(m_encId);
  } catch (const std::exception&) {
    ReleaseScenes();
    throw;
  }
}

void d2dControllerSocialReading::LoadRecoveryFile(const std::wstring& encId) {
  if (m_marking) m_marking->LoadRecoveryFile(encId, true);
}

void d2dControllerSocialReading::SaveRecoveryFile(const std::wstring& encId) {
  if (m_marking) m_marking->SaveRecoveryFile(encId);
}

void d2dControllerSocialReading::ShowConfirmUrl(const std::wstring& address) {
  if (!m_confirm || (m_activeScene && m_activeScene == m_confirm.Get())) return;
  m_confirm->SetUrl(address);
  SetActiveScene(1, false);
}

void d2dControllerSocialReading::SendMarks() {
  if (!m_marking) return;
  std::vector<std::wstring> strings;
  m_marking->GetMarkStrings(&strings);
  std::vector<CString> marks;
  for (const std::wstring& mark : strings) marks.emplace_back(mark.c_str());
  const std::wstring text = m_marking->GetText();
  CString confirmUrl;
  if (!::SendMarks(m_encId.c_str(), marks, m_editMode == 1 ? text.c_str() : nullptr, &confirmUrl, nullptr)) return;
  // Sent, not posted: the dialog writes the recovery file before the page shows.
  if (!confirmUrl.IsEmpty() && m_hwnd) SendMessageW(m_hwnd, m_notifyMessage, 0, 0);
  if (!m_confirm) return;
  m_confirm->SetUrl(std::wstring(confirmUrl.GetString()));
  theTabletApp.ScreenMode = 3;
  SetActiveScene(1, false);
}

LONG_PTR d2dControllerSocialReading::Notify(int source, int code, LONG_PTR param, void* data) {
  if (source == 0 && code == 0) {
    SendMarks();
    return 0;
  }
  if (source == 1 && code == 0 && data) {
    if (m_hwnd) SendMessageW(m_hwnd, m_notifyMessage, 1, reinterpret_cast<LPARAM>(data));
    return 0;
  }
  return d2dControllerSuper::Notify(source, code, param, data);
}

void d2dControllerSocialReading::SetActiveScene(int index, bool force) {
  d2dSceneSuper* next = index == 0 ? static_cast<d2dSceneSuper*>(m_marking.Get())
                                   : index == 1 ? static_cast<d2dSceneSuper*>(m_confirm.Get()) : nullptr;
  if (next != m_activeScene || force) {
    if (m_activeScene) m_activeScene->Activate(false);
    m_activeScene = next;
    if (!m_activeScene) return;
    m_activeScene->Activate(true);
    Layout(nullptr);
  }
  if (m_hwnd) {
    InvalidateRect(m_hwnd, nullptr, FALSE);
    UpdateWindow(m_hwnd);
  }
}

int d2dControllerSocialReading::GetActiveScene() {
  if (m_activeScene && m_activeScene == m_marking.Get()) return 0;
  if (m_activeScene && m_activeScene == m_confirm.Get()) return 1;
  return 2;
}

bool d2dControllerSocialReading::CreateDeviceResources() {
  if (m_renderTarget) return true;
  ComPtr<ID2D1Factory> factory;
  if (!theResourceFactory.GetD2DFactory(&factory)) return false;
  RECT client = {};
  if (!m_hwnd || !GetClientRect(m_hwnd, &client)) return false;
  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(), 96.0f, 96.0f,
      m_vertical ? D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE : D2D1_RENDER_TARGET_USAGE_NONE);
  const D2D1_HWND_RENDER_TARGET_PROPERTIES hwndProps = D2D1::HwndRenderTargetProperties(
      m_hwnd, D2D1::SizeU(client.right - client.left, client.bottom - client.top));
  ComPtr<ID2D1HwndRenderTarget> target;
  if (FAILED(factory->CreateHwndRenderTarget(props, hwndProps, &target))) return false;
  m_renderTarget = target;
  return true;
}

void d2dControllerSocialReading::DiscardDeviceResources() {
  d2dControllerSuper::DiscardDeviceResources();
  if (m_marking) m_marking->DiscardDeviceResources();
  if (m_confirm) m_confirm->DiscardDeviceResources();
}

void d2dControllerSocialReading::DrawScene() {
  if (m_renderTarget && m_activeScene) m_activeScene->Draw(m_renderTarget.Get(), nullptr);
}
