#pragma once
// The text-marking confirmation page: the server's page of the sent marks in a browser box
// (child window 3) beside a small tool column with a marker-list button and a reload
// button. A link to another student page leaves the box for the main window.
#include <memory>
#include <string>

#include "student/app/ctrlWebBrowserBox.h"
#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dSingleSceneController.h"

class d2dSceneSocialReadingConfirm : public d2dBackgroundScene, public IWbbEventSink {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneSocialReadingConfirm)

  enum ControlId { IdPanel = 0, IdMarkerList = 1, IdReload = 2 };
  static constexpr UINT kBoxId = 3;

  d2dSceneSocialReadingConfirm();
  ~d2dSceneSocialReadingConfirm() override;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  void Activate(bool active) override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;
  bool AllowsPressAndHold(POINT) override { return true; }

  void OnBeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                         VARIANT* headers, VARIANT_BOOL* cancel) override;
  void OnDocumentComplete(IDispatch*, VARIANT*) override {}

  // Navigates the box when it exists.
  void SetUrl(const std::wstring& address);
  const std::wstring& GetUrl() const { return m_url; }
  ctrlWebBrowserBox* GetBox() const { return m_box.get(); }

 private:
  HWND Window();
  void DestroyBox();

  ComPtr<d2dControlStatic> m_panel;
  ComPtr<d2dControlButton> m_markerList;
  ComPtr<d2dControlButton> m_reload;
  std::unique_ptr<ctrlWebBrowserBox> m_box;
  std::wstring m_url = L"about:blank";
};
