#pragma once
// The text-marking controller: the marking screen (scene 0) and the confirmation page
// (scene 1); it loads the task's text (and the marks stored on the server when asked),
// sends the marks, and hands a link out of the confirmation page to the dialog. Vertical
// text is drawn through GDI, so its render target is made GDI-compatible.
#include <string>

#include "student/app/d2dSceneSocialReading.h"
#include "student/app/d2dSceneSocialReadingConfirm.h"
#include "student/ui/d2dControllerSuper.h"

class d2dControllerSocialReading : public d2dControllerSuper {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerSocialReading)
  ~d2dControllerSocialReading() override;

  void SetParameters(bool vertical, const std::wstring& encId, int marksIncluded, int editMode);
  // Builds both scenes and loads the text; throws a standard exception when a scene
  // cannot be built (a failed request only leaves the view empty).
  void Initialize() override;
  void LoadRecoveryFile(const std::wstring& encId);
  void SaveRecoveryFile(const std::wstring& encId);
  void ShowConfirmUrl(const std::wstring& address);
  void SendMarks();

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void SetActiveScene(int index, bool force) override;
  int GetActiveScene() override;
  bool CreateDeviceResources() override;
  void DiscardDeviceResources() override;
  void DrawScene() override;

  d2dSceneSocialReading* GetMarkingScene() const { return m_marking.Get(); }
  d2dSceneSocialReadingConfirm* GetConfirmScene() const { return m_confirm.Get(); }

 private:
  void ReleaseScenes();

  ComPtr<d2dSceneSocialReading> m_marking;
  bool m_vertical = false;
  std::wstring m_encId;
  int m_marksIncluded = 0;
  int m_editMode = 0;
  ComPtr<d2dSceneSocialReadingConfirm> m_confirm;
};
