#include "teacher/app/CVariableDialog.h"

#include <vector>

#include "teacher/app/DialogTemplateFont.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"

INT_PTR CVariableDialog::DoModal() {
  std::vector<BYTE> bytes;
  if (!m_lpszTemplateName || !LoadTemplate(bytes)) return CDialog::DoModal();
  std::vector<uint8_t> scaled(bytes.begin(), bytes.end());
  ScaleDialogTemplateFont(scaled, GetDialogScalePercent());  // a template without font runs as it is

  LPCTSTR templateName = m_lpszTemplateName;
  InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(scaled.data()), m_pParentWnd);
  m_lpszTemplateName = nullptr;
  INT_PTR result = CDialog::DoModal();
  m_lpszTemplateName = templateName;
  m_lpDialogTemplate = nullptr;
  return result;
}

void CVariableDialog::PopWindowStackOnDestroy() {
  theApp.PopWindow(this);
  CDialog::OnDestroy();
}

void CVariableDialog::KeepForegroundTimer(UINT_PTR id) {
  if (id == kForegroundTimer) {
    HWND front = ::GetForegroundWindow();
    HWND owner = front;
    while (owner && owner != m_hWnd) owner = ::GetWindow(owner, GW_OWNER);
    // A box of this window keeps the foreground; taking it back would leave the box
    // without its keys.
    if (front != m_hWnd && owner != m_hWnd) {
      SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      SetActiveWindow();
    }
  }
  CDialog::OnTimer(id);
}

BOOL CVariableDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDCLOSE && lParam == 0) {
    if (EndsOnCloseCommand()) OnCancel();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
