#pragma once
// The bookmark box's screen: a list of (title, URL) rows from the settings, "OK" and
// "キャンセル". It sizes and places its own window (report code 2 with the rectangle).
#include <string>
#include <vector>

#include "student/ui/ApPopupBox.h"
#include "student/ui/d2dControlButton.h"
#include "student/ui/d2dControlListBox.h"

class CWinApp;

class d2dSceneApBookmark : public d2dScenePopupBox {
public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneApBookmark)
  enum { IdList = 0, IdBand = 1, IdOk = 2, IdCancel = 3 };

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;
  // The default action (report code 0) shared with the yes/no and comment scenes.
  using d2dScenePopupBox::OnDefaultAction;

  void GetSelectedUrl(std::wstring* out) const;
  d2dControlListBoxText* GetList() const { return m_list.Get(); }

private:
  ComPtr<d2dControlListBoxText> m_list;
  ComPtr<d2dControlStatic> m_band;
  ComPtr<d2dControlButton> m_ok, m_cancel;
};

// The rows: [start] first when its url is set, then [bookmark1] .. [bookmarkN] with N
// from [config] bookmark (a negative count reads as none). Read from the application's
// profile; always true.
bool LoadBookmarks(std::vector<std::pair<std::wstring, std::wstring>>* rows);
