/*
 * Shows the running program's own file version in a modal box. OnInitDialog digs the version out
 * of the executable's version resource, and FormatVersionText turns it into the line set on the
 * text control. Any step that fails leaves that control as the dialog template has it.
 * ContinueModal ends the box as soon as the screen mode differs from the one stored at
 * construction.
 */
#include "student/app/dlgApVersion.h"

#include <vector>

#include "student/app/appTablet.h"
#include "student/app/resource.h"

IMPLEMENT_DYNAMIC(dlgApVersion, CDialog)

BEGIN_MESSAGE_MAP(dlgApVersion, CDialog)
  ON_WM_CREATE()
END_MESSAGE_MAP()

dlgApVersion::dlgApVersion(CWnd* parent) : CDialog(IDD_VERSION, parent), m_screenMode(theTabletApp.ScreenMode) {}

CString dlgApVersion::FormatVersionText(LPCTSTR fileVersion) {
  // The zero fill and the limit of 511 keep the last element zero, so an overlong version is cut
  // but still terminated.
  wchar_t text[512] = {};
  // The deliverable is a 32-bit program; its 64-bit twin says so too.
  _snwprintf(text, 511, L"version:%s: %dbit 版", fileVersion, static_cast<int>(sizeof(void*) * 8));
  return CString(text);
}

BOOL dlgApVersion::ContinueModal() {
  return theTabletApp.ScreenMode == m_screenMode && CDialog::ContinueModal();
}

void dlgApVersion::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VERSION_TEXT, m_versionText);
}

int dlgApVersion::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CDialog::OnCreate(lpCreateStruct); }

BOOL dlgApVersion::OnInitDialog() {
  CDialog::OnInitDialog();
  wchar_t path[MAX_PATH];
  if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return TRUE;
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (!size) return TRUE;
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoW(path, 0, size, block.data())) return TRUE;
  WORD* translation = nullptr;
  UINT length = 0;
  // Two WORDs are read from the table below, hence at least four bytes.
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    return TRUE;
  wchar_t query[64];
  // A table entry of 0x0411 and 0x04b0 gives the block name 041104b0.
  _snwprintf(query, 63, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0], translation[1]);
  query[63] = 0;
  wchar_t* version = nullptr;
  if (!::VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&version), &length) || !version) return TRUE;
  m_versionText.SetWindowText(FormatVersionText(version));
  return TRUE;
}
