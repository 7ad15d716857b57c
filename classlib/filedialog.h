#pragma once
// CFileDialog: the system's open or save file dialog. Filters are given as
// "Text (*.txt)|*.txt||"; after IDOK the chosen path is read with GetPathName.
//
// Tests and unattended runs answer the dialog through g_fileDialogHook instead of a
// person: the hook sees the dialog as set up (flags, filter, default extension), may
// set the chosen path with SetPathName, and returns IDOK or IDCANCEL.
#include <windows.h>
#include <commdlg.h>

#include "classlib/cstring.h"
#include "classlib/wnd.h"

class CFileDialog {
 public:
  CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  virtual ~CFileDialog() = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when a file was chosen, IDCANCEL when the dialog was cancelled or failed.
  virtual INT_PTR DoModal();

  CString GetPathName() const { return m_path; }
  // The name after the last backslash, its extension (without the dot), its folder.
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFolderPath() const;
  // The dialog's filter as given (with '|' separators).
  CString GetFilter() const { return m_filter; }
  CString GetDefExt() const { return m_defExt; }
  BOOL IsOpenDialog() const { return m_open; }
  void SetPathName(LPCTSTR path) { m_path = path; }

  OPENFILENAME m_ofn;

 private:
  BOOL m_open;
  CString m_defExt;
  CString m_filter;
  CString m_path;
  TCHAR m_fileBuffer[MAX_PATH * 4] = {};
};

using FileDialogHook = INT_PTR (*)(CFileDialog& dialog);
// Null: the system's dialog is shown.
extern FileDialogHook g_fileDialogHook;
