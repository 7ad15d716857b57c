#pragma once
// The access-point choice's scene: the configured access points as rows with their signal
// bars, polled every 30 s, a row connecting when touched (or the only one by itself), and
// "接続中・・・" while the connection is made.
#include <dwrite.h>

#include <string>
#include <vector>

#include "student/app/AccessPointList.h"
#include "student/ui/d2dControlLabel.h"
#include "student/ui/d2dControlOwnerDrawList.h"
#include "student/ui/d2dSingleSceneController.h"

// The boxes the scene asks with: the interface selection (the row chosen, or any other
// number) and the failure notice. Tests answer them without a person.
struct IWlanPrompts {
  virtual ~IWlanPrompts() = default;
  virtual INT_PTR SelectInterface(HWND parent, const std::wstring& title, const std::vector<std::wstring>& rows) = 0;
  virtual void ShowConnectFailure(HWND parent) = 0;
};
// Null restores the boxes.
void SetWlanPromptsForTest(IWlanPrompts* prompts);

void CALLBACK WlanRefreshTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

class d2dSceneWLanAp : public d2dBackgroundScene {
 public:
  D2D_DECLARE_CREATEINSTANCE(d2dSceneWLanAp)
  enum { IdTitle = 0, IdConnecting = 1, IdList = 2 };

  d2dSceneWLanAp();
  ~d2dSceneWLanAp() override;

  LONG_PTR Notify(int source, int code, LONG_PTR param, void* data) override;
  bool Initialize() override;
  bool CreateDeviceResources(bool withControls) override;
  void DiscardDeviceResources() override;
  void Layout(const D2D1_RECT_F& rect) override;
  void ReleaseControls() override;

  int Connect(int row);
  bool ChooseInterface();
  void Rescan();
  void DrawItem(const OwnerDrawItem& item);
  // One tick of the refresh timer.
  void OnRefreshTimer();

  AccessPointList& GetList() { return m_list; }
  bool HasTimer() const { return m_timerWindow != nullptr; }
  d2dControlOwnerDrawList* GetListControl() const { return m_listControl.Get(); }

 private:
  HWND HostWindow();
  void SetTimerAfter(UINT milliseconds);
  void KillRefreshTimer();
  void ShowList(bool list);

  ComPtr<d2dControlLabel> m_title, m_connecting;
  ComPtr<d2dControlOwnerDrawList> m_listControl;
  AccessPointList m_list;
  HWND m_timerWindow = nullptr;
  ComPtr<ID2D1LinearGradientBrush> m_rowFill, m_litFill, m_litOutline, m_darkFill, m_darkOutline;
  ComPtr<ID2D1SolidColorBrush> m_rowFrame, m_rowText;
  ComPtr<IDWriteTextFormat> m_rowFormat;
};
