#pragma once
// CDialog: dialogs from templates, modal (own message loop) or modeless.
//
// The template is taken, in this order, from m_lpszTemplateName (a resource name or
// MAKEINTRESOURCE id), m_hDialogTemplate, or m_lpDialogTemplate. A derived class that
// changes a template before the run (a scaled font, say) loads a copy with
// LoadTemplate, edits it, hands it to InitModalIndirect, clears m_lpszTemplateName for
// the run and restores it afterwards.
#include <windows.h>

#include <vector>

#include "classlib/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless creation; the window shows when its template has WS_VISIBLE.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                              void* lpDialogInit = nullptr);
  virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);

  // Modal run from an in-memory template (kept by the caller until DoModal returns).
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                         void* lpDialogInit = nullptr);
  BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = nullptr);
  // Creates the dialog, disables its owner, runs its own message loop until EndDialog
  // or ContinueModal() is false, re-enables the owner and returns the result
  // (-1 when the dialog could not be created).
  virtual INT_PTR DoModal();
  // Copies the resource template lpszTemplateName (default: m_lpszTemplateName).
  BOOL LoadTemplate(std::vector<BYTE>& templateBytes, LPCTSTR lpszTemplateName = nullptr) const;

  void EndDialog(INT_PTR nResult);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(INT_PTR nResult);

  // Called from WM_INITDIALOG; the base moves data to the controls (DoDataExchange).
  virtual BOOL OnInitDialog();
  // IDOK: data from the controls, then EndDialog(IDOK). IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Commands the dialog does not handle: a menu's or another screen's (no control behind
  // it) go on to the owner window, then to the thread; a control's to the thread.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  DWORD GetDefID() const;
  void SetDefID(UINT nID);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void MapDialogRect(LPRECT lpRect) const;

  LPCTSTR m_lpszTemplateName;
  UINT m_nIDHelp;
  HGLOBAL m_hDialogTemplate;
  LPCDLGTEMPLATE m_lpDialogTemplate;
  void* m_lpDialogInit;
  CWnd* m_pParentWnd;
  HWND m_hWndTop;

 protected:
  INT_PTR m_nModalResult;
  BOOL m_bContinueModal;
  BOOL m_bInModalLoop;

  // Runs the modal loop of an already created dialog; returns the result.
  INT_PTR RunModalLoop();
  BOOL CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent);
  LPCDLGTEMPLATE ResolveTemplate(HGLOBAL* phLoaded) const;
  static INT_PTR CALLBACK DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

// Moves data between a dialog's controls and its members.
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
  BOOL m_bSaveAndValidate;  // TRUE: controls -> members
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int nIDC);
  // Stops the exchange (UpdateData returns FALSE) after a value that did not parse.
  void Fail();
  HWND m_idLastControl;
  BOOL m_bFailed;
};

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons from nIDC (the first, WS_GROUP) up to the next control with
// WS_GROUP: value is the 0-based index of the checked radio, -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// ---- Colour dialog (pen pickers) ----
#include <commdlg.h>

// The system colour dialog. m_cc is the request as the system takes it: its start colour
// (taken with CC_RGBINIT) and flags; the custom colours are kept for the whole program, so a
// colour mixed once is offered again the next time.
class CColorDialog {
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  virtual ~CColorDialog() = default;
  // IDOK when a colour was chosen, IDCANCEL otherwise (also when the dialog failed).
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }

  CHOOSECOLOR m_cc;
};
