#pragma once
// The text-marking screen: a tool column (current colour, five colour buttons, erase-all,
// edit-text where the task allows it, send) beside the text view; the boxes its buttons
// and a tap on a mark open; the marks' text form for sending; the task's recovery file.
#include <string>
#include <vector>

#include "student/app/TextMarkPrompts.h"
#include "student/app/d2dControlSocialReading.h"
#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dControlLabel.h"
#include "student/ui/d2dSingleSceneController.h"

class d2dSceneSocialReading : public d2dBackgroundScene {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneSocialReading)

  enum ControlId { IdPanel = 0, IdIndicator = 1, IdFirstColour = 2, IdSeparator = 7, IdEraseAll = 8, IdEditText = 9,
                   IdSend = 10, IdView = 11 };

  d2dSceneSocialReading();

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  bool OnGesture(HWND window, int kind, void* data, bool toAllControls) override;
  void Activate(bool active) override;
  void Layout(const D2D1_RECT_F& rect) override;
  bool AllowsPressAndHold(POINT clientPoint) override;
  void ReleaseControls() override;

  void SetEditMode(int mode) { m_editMode = mode; }
  int GetEditMode() const { return m_editMode; }
  void SetEncId(const std::wstring& encId) { m_encId = encId; }

  bool GetMarkStrings(std::vector<std::wstring>* out) const;
  void SaveRecoveryFile(const std::wstring& encId);
  void LoadRecoveryFile(const std::wstring& encId, bool deleteOthers);
  std::wstring RecoveryFilePath(const std::wstring& encId) const;
  void SetRecoveryFolder(const std::wstring& folder) { m_recoveryFolder = folder; }

  void SetVertical(bool vertical);
  void SetText(const std::wstring& text);
  std::wstring GetText() const;
  void LoadMarkStrings(const std::vector<std::wstring>& marks);

  d2dControlSocialReading* GetView() const { return m_view.Get(); }
  d2dControlSuper* GetToolControl(int id) const { return FindControl(id); }
  int GetIndicatorPicture() const { return m_indicatorPicture; }

 private:
  HWND Window();
  ITextMarkPrompts* Prompts() const { return GetDefaultTextMarkPrompts(); }
  HWND BoxOwner();
  void AfterBox();
  void SelectColour(int index);
  LONG_PTR OnMarkTapped(TextMarkRange* mark, const std::wstring* characters);

  int m_editMode = 0;
  std::wstring m_encId;
  std::wstring m_recoveryFolder;
  int m_indicatorPicture = 492;
  // Erase-all since the last write: the next write leaves the marks out, so that a kept
  // file cannot bring them back.
  bool m_erasedAll = false;
  ComPtr<d2dControlStatic> m_panel;
  ComPtr<d2dControlLabel> m_indicator;
  ComPtr<d2dControlButton> m_colours[5];
  ComPtr<d2dControlStatic> m_separator;
  ComPtr<d2dControlButton> m_eraseAll;
  ComPtr<d2dControlButton> m_editText;
  ComPtr<d2dControlButton> m_send;
  ComPtr<d2dControlSocialReading> m_view;
};
