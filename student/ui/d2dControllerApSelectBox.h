#pragma once
// The selection box's controller: the first pressed row's index is the result.
#include <string>
#include <vector>

#include "student/ui/d2dSceneApSelectBox.h"

class d2dControllerApSelectBox : public d2dSingleSceneControllerT<d2dSceneApSelectBox> {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dControllerApSelectBox)

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  void Initialize() override;

  void SetContent(const std::wstring& title, const std::wstring* firstItem, size_t itemCount);

private:
  std::wstring m_title;
  std::vector<std::wstring> m_items;
};
