/*
 * Creates one Direct2D DC render target and binds it to a newly fetched window DC for each frame.
 * BeginFrame takes the DC and EndFrame gives it back, so both must be called with the same window.
 */
#include "teacher/app/demo/DcWindowTarget.h"

bool DcWindowTarget::Create(ID2D1Factory* factory, HWND, D2D1_RENDER_TARGET_TYPE type, ID2D1RenderTarget** target) {
  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      type, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f, 96.0f,
      D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE);
  ID2D1DCRenderTarget* dcTarget = nullptr;
  if (!factory || FAILED(factory->CreateDCRenderTarget(&props, &dcTarget))) return false;
  *target = dcTarget;
  return true;
}

bool DcWindowTarget::BeginFrame(HWND window, ID2D1RenderTarget* target) {
  // A DC left from a frame that was not ended is released first, so m_dc holds one at most.
  EndFrame(window, target);
  RECT client;
  if (!::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
  m_dc = ::GetDC(window);
  // The target was made by Create, so it is a DC target.
  if (m_dc && SUCCEEDED(static_cast<ID2D1DCRenderTarget*>(target)->BindDC(m_dc, &client))) return true;
  EndFrame(window, target);
  return false;
}

void DcWindowTarget::EndFrame(HWND window, ID2D1RenderTarget*) {
  if (m_dc) ::ReleaseDC(window, m_dc);
  m_dc = nullptr;
}
