#pragma once
// The selection box's screen: a title and a list whose first pressed row is the answer.
#include <string>
#include <vector>

#include "student/ui/d2dControlLabel.h"
#include "student/ui/d2dControlListBox.h"
#include "student/ui/d2dSingleSceneController.h"

class d2dSceneApSelectBox : public d2dBackgroundScene {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneApSelectBox)
  enum { IdTitle = 0, IdList = 1 };
  static constexpr float kMinimumRowHeight = 16.0f;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;

  // Rows (text, 0) in order, fitted to the list's height.
  void SetItems(const std::vector<std::wstring>& items);
  void SetTitle(const std::wstring& title);
  d2dControlListBoxLong* GetList() const { return m_list.Get(); }

private:
  ComPtr<d2dControlLabel> m_title;
  ComPtr<d2dControlListBoxLong> m_list;
};
