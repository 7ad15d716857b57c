/*
 * Gives image lists, tool bars, tool tips and spin buttons a class each. Apart from the image
 * list, the objects keep no state of their own here: a call becomes a message to the control's
 * window, and the answer comes back from the control. The image list object instead owns a handle,
 * which it destroys on deletion, replacement or destruction unless Detach has taken it away. The
 * tool-tip methods depend on MakeToolInfo, because the tip window finds a tool by the pair of
 * window and id it was added with; the later calls must build the same pair.
 */
#include "classlib/cmnctrl.h"

#include <vector>

namespace {

// The tool entry for a window or one rectangle of it.
TOOLINFO MakeToolInfo(CWnd* window, UINT_PTR id, LPCRECT rect) {
  // The pair hwnd and uId identifies the tool. A rectangle is known by its window and the caller's
  // id; a whole window is known by its parent and its own handle, and id is then ignored.
  TOOLINFO info = {};
  info.cbSize = sizeof info;
  HWND hWnd = window ? window->GetSafeHwnd() : nullptr;
  if (rect) {
    info.hwnd = hWnd;
    info.uId = id;
    info.rect = *rect;
  } else {
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = hWnd ? ::GetParent(hWnd) : nullptr;
    // A window without a parent stands as its own owner.
    if (!info.hwnd) info.hwnd = hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(hWnd);
  }
  return info;
}

void EnsureCommonControls(DWORD classes) {
  // The result is dropped; a window class that stays unregistered makes the creation that follows
  // fail.
  INITCOMMONCONTROLSEX init = {sizeof init, classes};
  ::InitCommonControlsEx(&init);
}

}  // namespace

// ---- CImageList ----

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // The old list goes first, so a failed creation leaves the object empty and not with its former
  // list.
  DeleteImageList();
  EnsureCommonControls(ICC_WIN95_CLASSES);
  m_hImageList = ::ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  BOOL ok = ::ImageList_Destroy(m_hImageList);
  // Cleared even when the destruction fails, so the destructor does not try the same handle again.
  m_hImageList = nullptr;
  return ok;
}

BOOL CImageList::Attach(HIMAGELIST list) {
  // Null is refused before the present list is touched. The list passed must not be the one
  // already held, since that one is destroyed before the new handle is stored.
  if (!list) return FALSE;
  DeleteImageList();
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  // Ownership passes to the caller; the destructor then finds nothing to destroy.
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

int CImageList::Add(HBITMAP bitmap, COLORREF mask) {
  if (!m_hImageList || !bitmap) return -1;
  return ::ImageList_AddMasked(m_hImageList, bitmap, mask);
}

int CImageList::GetImageCount() const { return m_hImageList ? ::ImageList_GetImageCount(m_hImageList) : 0; }

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  return m_hImageList ? ::ImageList_GetIconSize(m_hImageList, cx, cy) : FALSE;
}

BOOL CImageList::Draw(HDC dc, int image, int x, int y, UINT style) const {
  return m_hImageList ? ::ImageList_Draw(m_hImageList, image, dc, x, y, style) : FALSE;
}

// ---- CToolBarCtrl ----

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  EnsureCommonControls(ICC_BAR_CLASSES);
  if (!CreateEx(0, TOOLBARCLASSNAME, nullptr, style, rect, parent, id)) return FALSE;
  // The control learns the size of TBBUTTON from this message, so it must come before any button
  // is added.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

BOOL CToolBarCtrl::AddButtons(int count, const TBBUTTON* buttons) {
  return static_cast<BOOL>(SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
}

int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

HIMAGELIST CToolBarCtrl::SetImageList(CImageList* list) {
  // The tool bar only borrows the list, so the CImageList must outlive its use there.
  return reinterpret_cast<HIMAGELIST>(
      SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr)));
}

BOOL CToolBarCtrl::SetBitmapSize(SIZE size) {
  return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

BOOL CToolBarCtrl::SetButtonSize(SIZE size) {
  return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)));
}

void CToolBarCtrl::AutoSize() { SendMessage(TB_AUTOSIZE); }

BOOL CToolBarCtrl::EnableButton(int id, BOOL enable) {
  // Only the low word carries the flag, so it is reduced to 1 or 0 first: 0x10000 is true but its
  // low word is 0.
  return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable ? TRUE : FALSE, 0)));
}

BOOL CToolBarCtrl::IsButtonEnabled(int id) const {
  // -1 answers for a command no button has.
  return SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)) > 0;
}

BOOL CToolBarCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

BOOL CToolBarCtrl::GetRect(int id, LPRECT rect) const {
  return static_cast<BOOL>(SendMessage(TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(rect)));
}

int CToolBarCtrl::CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }

CToolTipCtrl* CToolBarCtrl::GetToolTips() const {
  HWND tips = reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS));
  // The tip object adds no state to CWnd, so the temporary window object serves.
  return tips ? static_cast<CToolTipCtrl*>(CWnd::FromHandle(tips)) : nullptr;
}

// ---- CToolTipCtrl ----

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  EnsureCommonControls(ICC_WIN95_CLASSES);
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCTSTR text, LPCRECT rect, UINT_PTR id) {
  TOOLINFO info = MakeToolInfo(window, id, rect);
  // MakeToolInfo sets this flag for whole windows only. With it the tip window watches the mouse
  // messages itself, for rectangles too.
  if (rect) info.uFlags |= TTF_SUBCLASS;
  // With null text the window in info.hwnd is asked for it, which for a whole-window tool is the
  // parent.
  info.lpszText = const_cast<LPTSTR>(text ? text : LPSTR_TEXTCALLBACK);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR id) {
  TOOLINFO info = MakeToolInfo(window, id, nullptr);
  // A nonzero id means a rectangle tool, so the pair is rebuilt as AddTool registered it. A
  // rectangle added with id 0 is not found this way.
  if (id != 0) {
    info.uFlags = 0;
    info.hwnd = window ? window->GetSafeHwnd() : nullptr;
    info.uId = id;
  }
  SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id) {
  TOOLINFO info = MakeToolInfo(window, id, nullptr);
  // The same choice as in DelTool: id 0 is the whole window, another id a rectangle of it.
  if (id != 0) {
    info.uFlags = 0;
    info.hwnd = window ? window->GetSafeHwnd() : nullptr;
    info.uId = id;
  }
  info.lpszText = const_cast<LPTSTR>(text);
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }

CString CToolTipCtrl::GetText(CWnd* window, UINT_PTR id) const {
  TOOLINFO info = MakeToolInfo(window, id, nullptr);
  if (id != 0) {
    info.uFlags = 0;
    info.hwnd = window ? window->GetSafeHwnd() : nullptr;
    info.uId = id;
  }
  // Zero-filled, so a tool that is not found gives an empty string.
  std::vector<TCHAR> text(1024, 0);
  info.lpszText = text.data();
  SendMessage(TTM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&info));
  return CString(text.data());
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate ? TRUE : FALSE); }

int CToolTipCtrl::SetMaxTipWidth(int width) {
  // Returns the width before; -1 means no limit.
  return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}

int CToolTipCtrl::GetMaxTipWidth() const { return static_cast<int>(SendMessage(TTM_GETMAXTIPWIDTH)); }

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
  // The time travels in the low word, so it must fit there: 70000 would arrive as 4464.
  SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(milliseconds, 0));
}

// Tools added through AddTool carry TTF_SUBCLASS and do not depend on this call.
void CToolTipCtrl::RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

void CToolTipCtrl::Pop() { SendMessage(TTM_POP); }

// --- CSpinButtonCtrl

void CSpinButtonCtrl::SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, lower, upper); }

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
  ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

int CSpinButtonCtrl::SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }

int CSpinButtonCtrl::GetPos32(BOOL* error) const {
  // The position is returned even on failure, so a caller who must tell the two apart has to pass
  // error.
  BOOL failed = FALSE;
  int pos = static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  if (error) *error = failed;
  return pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  return CWnd::FromHandle(
      reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->GetSafeHwnd() : nullptr), 0)));
}
