/*
 * Shows the system's open or save dialog, or lets a hook answer in its place. The constructor
 * prepares m_ofn, DoModal adds the filter, extension and file buffer just for the call, and the
 * result lands in m_path. The name, extension and folder are cut from that path on request.
 */
#include "classlib/filedialog.h"

#include <cstring>
#include <vector>

FileDialogHook g_fileDialogHook = nullptr;

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_open(bOpenFileDialog), m_defExt(lpszDefExt), m_filter(lpszFilter) {
  memset(&m_ofn, 0, sizeof m_ofn);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
  if (lpszFileName) lstrcpyn(m_fileBuffer, lpszFileName, static_cast<int>(sizeof m_fileBuffer / sizeof(TCHAR)));
}

INT_PTR CFileDialog::DoModal() {
  m_path.Empty();
  // An IDOK from the hook without a path counts as cancelled.
  if (g_fileDialogHook) return g_fileDialogHook(*this) == IDOK && !m_path.IsEmpty() ? IDOK : IDCANCEL;

  // The system wants the filter's pieces separated by NULs and ended by two.
  std::vector<TCHAR> filter(static_cast<size_t>(m_filter.GetLength()) + 2, 0);
  // The two extra elements stay zero and end the list even when the filter lacks its closing "||".
  for (int i = 0; i < m_filter.GetLength(); ++i) filter[static_cast<size_t>(i)] = m_filter[i] == '|' ? 0 : m_filter[i];
  m_ofn.lpstrFilter = m_filter.IsEmpty() ? nullptr : filter.data();
  m_ofn.lpstrDefExt = m_defExt.IsEmpty() ? nullptr : m_defExt.GetString();
  m_ofn.lpstrFile = m_fileBuffer;
  m_ofn.nMaxFile = static_cast<DWORD>(sizeof m_fileBuffer / sizeof(TCHAR));
  BOOL chosen = m_open ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  // The filter buffer dies with this call, so m_ofn must not keep pointing to it.
  m_ofn.lpstrFilter = nullptr;
  m_ofn.lpstrDefExt = nullptr;
  if (!chosen) return IDCANCEL;
  m_path = m_fileBuffer;
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  int slash = m_path.ReverseFind('\\');
  return slash < 0 ? m_path : m_path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  // Searching only the name keeps a dot in a folder, as in "C:\v1.2\readme", from counting.
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFolderPath() const {
  int slash = m_path.ReverseFind('\\');
  return slash < 0 ? CString() : m_path.Left(slash);
}
