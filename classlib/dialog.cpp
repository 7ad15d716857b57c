/*
 * Creates dialogs from resource or in-memory templates, runs modal ones on a nested message loop,
 * and moves values between controls and members. DoModal and the Create functions both end in
 * CreateFromTemplate, whose WM_INITDIALOG reaches OnInitDialog before creation returns. For a
 * modal run, EndDialog only stores a result and clears m_bContinueModal; RunModalLoop notices
 * this, and DoModal then restores the owner and destroys the window. UpdateData builds a
 * CDataExchange for each pass, and the DDX functions stop working on it once its failure flag is
 * set. The system colour dialog is wrapped separately at the end.
 */
#include "classlib/dialog.h"

#include "classlib/app.h"
#include "classlib/thread.h"

namespace {

// Set while a WM_COMMAND without a control window behind it is routed.
thread_local bool t_commandWithoutControl = false;

// Messages that leave the queue "busy": anything but paints, the caret blink timer and a
// mouse move that did not move.
bool IsIdleMessage(const MSG& msg) {
  // The last mouse position is remembered per thread, so a repeated WM_MOUSEMOVE at the same
  // screen point returns false and does not restart idle work.
  static thread_local POINT lastMouse = {-1, -1};
  static thread_local UINT lastMouseMsg = 0;
  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    if (msg.message == lastMouseMsg && msg.pt.x == lastMouse.x && msg.pt.y == lastMouse.y)
      return false;
    lastMouse = msg.pt;
    lastMouseMsg = msg.message;
    return true;
  }
  return msg.message != WM_PAINT && msg.message != 0x0118;  // WM_SYSTIMER
}

// A thread without a CWinThread object still gets the window-tree walk, but a thread message with
// no window goes straight to dispatch.
BOOL PreTranslateForThread(MSG* pMsg) {
  if (CWinThread* pThread = AfxGetThread()) return pThread->PreTranslateMessage(pMsg);
  return pMsg->hwnd ? CWnd::WalkPreTranslateTree(nullptr, pMsg) : FALSE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr),
      m_nIDHelp(0),
      m_hDialogTemplate(nullptr),
      m_lpDialogTemplate(nullptr),
      m_lpDialogInit(nullptr),
      m_pParentWnd(nullptr),
      m_hWndTop(nullptr),
      m_nModalResult(-1),
      m_bContinueModal(FALSE),
      m_bInModalLoop(FALSE) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_lpszTemplateName = MAKEINTRESOURCE(nIDTemplate);
  // A numeric template id doubles as the help id; a dialog constructed with a string name keeps 0
  // from the default constructor.
  m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  // Only the pointer is stored, so a string name must stay valid until the template is looked up
  // in DoModal.
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName))
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  m_pParentWnd = pParentWnd;
}

CDialog::~CDialog() {
  // By the time this destructor runs, the derived part of the object is gone, so overrides in
  // derived classes no longer take part in the window's destruction.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) DestroyWindow();
}

// phLoaded receives a handle only for a resource template. A template from m_hDialogTemplate comes
// back locked, and CreateFromTemplate does the matching unlock.
LPCDLGTEMPLATE CDialog::ResolveTemplate(HGLOBAL* phLoaded) const {
  *phLoaded = nullptr;
  if (m_lpszTemplateName) {
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResource(hInst, m_lpszTemplateName, RT_DIALOG);
    // A name that is set but not found fails outright; the in-memory templates are not tried as a
    // fallback.
    if (!hRes) return nullptr;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
    if (!hGlobal) return nullptr;
    *phLoaded = hGlobal;
    return static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal));
  }
  if (m_hDialogTemplate) return static_cast<LPCDLGTEMPLATE>(::GlobalLock(m_hDialogTemplate));
  return m_lpDialogTemplate;
}

BOOL CDialog::LoadTemplate(std::vector<BYTE>& templateBytes, LPCTSTR lpszTemplateName) const {
  templateBytes.clear();
  if (!lpszTemplateName) lpszTemplateName = m_lpszTemplateName;
  if (!lpszTemplateName) return FALSE;
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRes = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
  HGLOBAL hGlobal = hRes ? ::LoadResource(hInst, hRes) : nullptr;
  const BYTE* bytes = hGlobal ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
  DWORD size = hRes ? ::SizeofResource(hInst, hRes) : 0;
  if (!bytes || size == 0) return FALSE;
  // Resource memory is read-only, so callers that edit the template need this private copy. On
  // every failure path the vector is left empty.
  templateBytes.assign(bytes, bytes + size);
  return TRUE;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent) {
  if (!lpTemplate || m_hWnd) return FALSE;
  // Nothing here assigns m_hWnd, yet DlgProc and the final check compare against it, so the object
  // must become attached while the creation call runs between these two hook calls.
  HookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParam(AfxGetResourceHandle(), lpTemplate, hWndParent,
                                          &CDialog::DlgProc, reinterpret_cast<LPARAM>(this));
  UnhookWindowCreate();
  if (m_hDialogTemplate) ::GlobalUnlock(m_hDialogTemplate);
  return hWnd != nullptr && m_hWnd == hWnd;
}

INT_PTR CALLBACK CDialog::DlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  // Only WM_INITDIALOG carries the object pointer in lParam, so this test must come before the
  // cast. FALSE leaves other messages to the dialog manager.
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
  if (!pDlg || pDlg->m_hWnd != hWnd) return TRUE;
  // The result tells Windows whether to set the default focus: an override that has set the focus
  // itself returns FALSE.
  return pDlg->OnInitDialog();
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName))
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszTemplateName));
  m_pParentWnd = pParentWnd;
  HGLOBAL hLoaded = nullptr;
  LPCDLGTEMPLATE lpTemplate = ResolveTemplate(&hLoaded);
  if (!lpTemplate) return FALSE;
  CWnd* pOwner = pParentWnd ? pParentWnd : AfxGetMainWnd();
  return CreateFromTemplate(lpTemplate, pOwner->GetSafeHwnd());
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogInit = lpDialogInit;
  m_pParentWnd = pParentWnd;
  CWnd* pOwner = pParentWnd ? pParentWnd : AfxGetMainWnd();
  return CreateFromTemplate(lpDialogTemplate, pOwner->GetSafeHwnd());
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  if (!hDialogTemplate) return FALSE;
  // The lock is needed only while the window is being created. The handle is not stored in
  // m_hDialogTemplate, so this function keeps its own lock and unlock paired.
  auto lpTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(hDialogTemplate));
  BOOL result = CreateIndirect(lpTemplate, pParentWnd);
  ::GlobalUnlock(hDialogTemplate);
  return result;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogTemplate = lpDialogTemplate;
  // The other in-memory source is cleared so that ResolveTemplate cannot pick up a handle from an
  // earlier call.
  m_hDialogTemplate = nullptr;
  m_lpDialogInit = lpDialogInit;
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  m_hDialogTemplate = hDialogTemplate;
  m_lpDialogTemplate = nullptr;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return hDialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HGLOBAL hLoaded = nullptr;
  LPCDLGTEMPLATE lpTemplate = ResolveTemplate(&hLoaded);
  if (!lpTemplate) return -1;

  HWND hWndParent = GetSafeOwner_(m_pParentWnd->GetSafeHwnd(), &m_hWndTop);
  BOOL bEnableParent = FALSE;
  // An owner that is already disabled is left alone and bEnableParent stays FALSE, so this run
  // does not enable a window that something else had disabled.
  if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }

  // The result and both flags must be set before creation, because OnInitDialog may already call
  // EndDialog. With m_bInModalLoop set, that call goes to EndModalLoop and its result survives; if
  // creation fails, -1 is returned.
  m_nModalResult = -1;
  m_bContinueModal = TRUE;  // EndDialog inside OnInitDialog clears it
  m_bInModalLoop = TRUE;
  if (CreateFromTemplate(lpTemplate, hWndParent) && m_bContinueModal) RunModalLoop();
  m_bContinueModal = FALSE;
  m_bInModalLoop = FALSE;

  // Hide first so the owner, enabled again, gets the activation back.
  if (m_hWnd)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  // The owner must be enabled before the dialog is destroyed, otherwise Windows could hand the
  // activation to another window.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  DestroyWindow();
  if (hLoaded) ::FreeResource(hLoaded);
  return m_nModalResult;
}

namespace {

// A dialog that its set-up left hidden shows normally; one that its set-up maximised or
// minimised meanwhile keeps that state.
void ShowAtFirstIdle(HWND window) {
  if (!::IsZoomed(window) && !::IsIconic(window)) ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
}

}  // namespace

INT_PTR CDialog::RunModalLoop() {
  // The handle is copied because a handler may destroy the window during the loop; the IsWindow
  // tests below use this copy.
  const HWND hWndSelf = m_hWnd;
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // A template without WS_VISIBLE is shown at the first idle moment, after set-up messages have
  // been handled, or earlier when a key arrives.
  BOOL bShowIdle = !(GetStyle() & WS_VISIBLE);
  MSG msg;
  for (;;) {
    // Idle rounds run while the queue is empty. If WM_KICKIDLE returns nonzero for count 0 and
    // zero for count 1, bIdle becomes FALSE after two rounds and the loop waits in GetMessage. A
    // later WM_PAINT leaves it FALSE; a WM_KEYDOWN sets it to TRUE and restarts the count at 0.
    while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowAtFirstIdle(hWndSelf);
        bShowIdle = FALSE;
      }
      if (lIdleCount == 0) CWnd::DeleteTempMap();
      if (!::SendMessage(hWndSelf, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
      // An idle handler can end the dialog too, so the check is repeated here before the loop
      // could block in GetMessage.
      if (!ContinueModal() || !::IsWindow(hWndSelf)) return m_nModalResult;
    }
    do {
      if (!::GetMessage(&msg, nullptr, 0, 0)) {
        // The program is quitting: leave the loop and let the outer loop see WM_QUIT too.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        m_nModalResult = -1;
        return m_nModalResult;
      }
      if (!PreTranslateForThread(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      // A busy queue may never reach the idle branch, so a keystroke forces the hidden dialog to
      // appear.
      if (bShowIdle && (msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP ||
                        msg.message == WM_KEYDOWN) && ::IsWindow(hWndSelf)) {
        ShowAtFirstIdle(hWndSelf);
        bShowIdle = FALSE;
      }
      if (!ContinueModal() || !::IsWindow(hWndSelf)) return m_nModalResult;
      if (IsIdleMessage(msg)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// Polled after every idle round and every handled message. An override returning FALSE ends the
// loop without EndModalLoop, and the result then stays at -1 unless one was stored.
BOOL CDialog::ContinueModal() { return m_bContinueModal; }

void CDialog::EndModalLoop(INT_PTR nResult) {
  m_nModalResult = nResult;
  // A second call still replaces the result but posts no further wake-up message.
  if (m_bContinueModal) {
    m_bContinueModal = FALSE;
    if (m_hWnd) ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the loop from GetMessage
  }
}

// In a modal run this returns at once and the window still exists, so a handler may go on using
// its controls until it returns to the loop.
void CDialog::EndDialog(INT_PTR nResult) {
  if (m_bInModalLoop)
    EndModalLoop(nResult);
  else if (m_hWnd)
    ::EndDialog(m_hWnd, nResult);  // modeless: hides the window
}

// Overrides need to call this base version, since controls bound with DDX_Control are attached
// during this first exchange.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When a value does not parse, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  // A fresh exchange object per call means an earlier failure does not carry over.
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Tab, arrows, Enter and Esc for this dialog's controls through the dialog manager.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return ::IsDialogMessage(m_hWnd, pMsg);
  return FALSE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The previous value is restored because handling one command can run another inside it, for
  // instance from a nested modal dialog.
  const bool saved = t_commandWithoutControl;
  t_commandWithoutControl = lParam == 0;
  BOOL handled = CWnd::OnCommand(wParam, lParam);
  t_commandWithoutControl = saved;
  return handled;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (nCode != CN_COMMAND) return FALSE;
  // A command from a menu or from another screen that the dialog does not handle goes to
  // the window that owns it (a screen asks its opener for what the opener does); a
  // control's notification stays with its own dialog.
  if (t_commandWithoutControl && m_hWnd) {
    // Only owners with a permanent CWnd object can be asked.
    CWnd* owner = CWnd::FromHandlePermanent(::GetWindow(m_hWnd, GW_OWNER));
    if (owner && owner != this) {
      // An owning dialog passes it on to its own owner and then to the thread.
      if (CDialog* ownerDialog = dynamic_cast<CDialog*>(owner))
        return ownerDialog->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
      if (owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    }
  }
  // Then the thread (the application object).
  CWinThread* pThread = AfxGetThread();
  // An owning dialog has returned above because its own OnCmdMsg ends here as well; going on would
  // offer the command to the thread twice.
  return pThread ? pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// DM_GETDEFID puts the id in the low word and DC_HASDEFID in the high word, so callers must take
// LOWORD to get the id.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
// TRUE in lParam marks wParam as a window handle. Unlike plain SetFocus, this message also updates
// the default button border.
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), TRUE);
}
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

// ---- data exchange ----

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(nullptr), m_bFailed(FALSE) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  // The handle is remembered so that Fail can put the focus on the control being read.
  m_idLastControl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  return m_idLastControl;
}

void CDataExchange::Fail() {
  if (m_idLastControl) ::SetFocus(m_idLastControl);
  m_bFailed = TRUE;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // An attached control is skipped, which lets the same DoDataExchange run again on later
  // UpdateData calls. A missing control fails the exchange here, whereas the text, check and radio
  // functions just skip it.
  if (pDX->m_bFailed || rControl.m_hWnd) return;
  if (!pDX->PrepareCtrl(nIDC) || !rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd))
    pDX->m_bFailed = TRUE;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed || !pDX->PrepareCtrl(nIDC)) return;
  if (pDX->m_bSaveAndValidate)
    pDX->m_pDlgWnd->GetDlgItemText(nIDC, value);
  else
    pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed || !pDX->PrepareCtrl(nIDC)) return;
  if (pDX->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    int v = static_cast<int>(pDX->m_pDlgWnd->GetDlgItemInt(nIDC, &ok, TRUE));
    // On a parse failure the member keeps its old value, but members exchanged earlier in the same
    // pass have already been changed.
    if (ok)
      value = v;
    else
      pDX->Fail();
  } else {
    // The signed flag undoes the cast: -5 is passed as 4294967291 and displayed as -5.
    pDX->m_pDlgWnd->SetDlgItemInt(nIDC, static_cast<UINT>(value), TRUE);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  if (pDX->m_bFailed || !pDX->PrepareCtrl(nIDC)) return;
  if (pDX->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    UINT v = pDX->m_pDlgWnd->GetDlgItemInt(nIDC, &ok, FALSE);
    if (ok)
      value = v;
    else
      pDX->Fail();
  } else {
    pDX->m_pDlgWnd->SetDlgItemInt(nIDC, value, FALSE);
  }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND first = pDX->PrepareCtrl(nIDC);
  if (!first) return;
  // -1 serves both as the answer for no checked radio and as the mark that none has been found
  // yet, so the first checked one wins.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND item = first; item; item = ::GetWindow(item, GW_HWNDNEXT)) {
    if (item != first && (::GetWindowLongA(item, GWL_STYLE) & WS_GROUP)) break;
    // Other controls inside the group are passed over without being counted: with radio, radio,
    // label, radio the indexes are 0, 1 and 2.
    if (!(::SendMessageA(item, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (value < 0 && ::SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(item, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed || !pDX->PrepareCtrl(nIDC)) return;
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC));
  else
    pDX->m_pDlgWnd->CheckDlgButton(nIDC, static_cast<UINT>(value));
}

// ---- Colour dialog (pen pickers) ----

namespace {
// ChooseColor requires 16 entries and writes the user's custom colours back, so the array has to
// outlive each dialog object.
COLORREF g_customColours[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
}  // namespace

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_cc() {
  m_cc.lStructSize = sizeof m_cc;
  m_cc.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = g_customColours;
  m_cc.Flags = dwFlags;
}

INT_PTR CColorDialog::DoModal() {
  // The main window is looked up at run time rather than in the constructor, so the object may be
  // built before that window exists.
  if (m_cc.hwndOwner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    m_cc.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
  }
  return ::ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
