/*
 * Wraps the standard controls, menus, the list view and the status bar, mostly by turning each
 * call into one message or system call. Owner-drawn buttons and list boxes need more, because
 * Windows sends their drawing requests to the parent. WatchParentOf therefore subclasses the
 * parent; ReflectingParentProc finds the control a message is about and offers it to that object's
 * OnChildNotify, which calls DrawItem or MeasureItem. What the object declines goes on to the
 * parent as usual. Menus follow ownership instead: a CMenu destroys the handle it holds, except
 * for the borrowed wrappers FromHandle gives out.
 */
#include "classlib/controls.h"

#include <commctrl.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Id of our subclass on a control's parent; one per parent however many controls watch.
const UINT_PTR kReflectSubclassId = 0x52464C54;  // "RFLT"

// Finds the control that a parent's message concerns, each message naming it in a different place.
// Null means the message is not offered to any control.
HWND ControlOf(UINT message, HWND parent, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      return reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
    case WM_MEASUREITEM: {
      // Menus are measured here too; only controls have an id the parent knows.
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // This message carries no window handle, only the control's id, so the handle is looked up
      // among the parent's children.
      return measure->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(parent, measure->CtlID);
    }
    case WM_COMMAND:
      // Commands from menus and accelerators have 0 here, so they go straight to the parent.
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    default:
      (void)wParam;
      return nullptr;
  }
}

LRESULT CALLBACK ReflectingParentProc(HWND parent, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR) {
  if (HWND control = ControlOf(message, parent, wParam, lParam)) {
    // Only a control with a permanent object that is also a CReflectTarget can take the message.
    // For others the cast gives null and the parent handles it.
    auto* target = dynamic_cast<CReflectTarget*>(CWnd::FromHandlePermanent(control));
    LRESULT result = 0;
    // When the object handles the message, its result is the reply and the parent's own procedure
    // does not see the message.
    if (target != nullptr && target->OnChildNotify(message, wParam, lParam, &result)) return result;
  }
  return ::DefSubclassProc(parent, message, wParam, lParam);
}

}  // namespace

void CReflectTarget::WatchParentOf(HWND control) {
  // The parent is the one at the time of the call. Setting the same procedure and id on a window
  // again only renews the existing subclass, so many controls and repeated calls still give one
  // reflection per message.
  HWND parent = ::GetParent(control);
  if (parent != nullptr) ::SetWindowSubclass(parent, ReflectingParentProc, kReflectSubclassId, 0);
}

// ---- CButton ----

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::Create(TEXT("BUTTON"), caption, style, rect, parent, id)) return FALSE;
  WatchParentOf(m_hWnd);  // also when the creation path did not call PreSubclassWindow
  return TRUE;
}

// Also covers a control that already exists when it is bound to the object, where Create does not
// run. The window handle must be set by then, as the parent is found through it.
void CButton::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  WatchParentOf(m_hWnd);
}

UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
// The button's own styles lie in the low 16 bits; the WS_ styles above them are masked off.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

// Returns the picture shown before. Neither it nor the new one is freed here, so both stay the
// caller's to delete.
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(
      SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
}
HICON CButton::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const {
  return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON));
}

// Draws nothing by itself; an owner-drawn button overrides it, as CBitmapButton does.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  // Drawing requests count as handled even when DrawItem is the empty one, so the parent's handler
  // does not get them for a CButton object. Everything else is declined and reaches the parent.
  if (message != WM_DRAWITEM) return FALSE;
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  *result = TRUE;
  return TRUE;
}

// ---- CBitmapButton ----

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  // An id of 0 becomes null, which the other overload takes as no picture wanted.
  return LoadBitmaps(MAKEINTRESOURCE(normal), selected ? MAKEINTRESOURCE(selected) : nullptr,
                     focus ? MAKEINTRESOURCE(focus) : nullptr,
                     disabled ? MAKEINTRESOURCE(disabled) : nullptr);
}

BOOL CBitmapButton::LoadBitmaps(LPCTSTR normal, LPCTSTR selected, LPCTSTR focus,
                                LPCTSTR disabled) {
  // All four go first, so a picture left out of this call does not survive from an earlier one. If
  // the normal picture then fails to load, the button has none at all.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(normal)) return FALSE;
  // The optional pictures may be missing; the normal one stands in for them.
  BOOL all = TRUE;
  // FALSE from here on does not mean an unusable button: the normal picture is loaded and the
  // remaining ones are still tried.
  if (selected && !m_bitmapSel.LoadBitmap(selected)) all = FALSE;
  if (focus && !m_bitmapFocus.LoadBitmap(focus)) all = FALSE;
  if (disabled && !m_bitmapDisabled.LoadBitmap(disabled)) all = FALSE;
  return all;
}

void CBitmapButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // Without BS_OWNERDRAW no drawing request would come. The button type is a number in the low
  // bits and not a set of flags, so the old type is cleared first: BS_GROUPBOX (7) combined with
  // BS_OWNERDRAW (0xB) would give 0xF, another type.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void CBitmapButton::SizeToContent() {
  BITMAP info = {};
  // Without a normal picture the button keeps its size.
  if (!m_bitmap.GetBitmap(&info)) return;
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Picks one picture by state and copies it to the button. Selected comes before focus and focus
// before disabled, and a state counts only if its picture was loaded. A pressed button that has
// the focus shows the selected picture, or the focus one if no selected picture exists, or else
// the normal one.
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  CBitmap* picture = &m_bitmap;
  UINT state = drawItem->itemState;
  if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
    picture = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
    picture = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
    picture = &m_bitmapDisabled;
  // Only the normal picture can be missing here, since the others were checked when chosen.
  if (picture->m_hObject == nullptr) return;

  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(picture);
  const RECT& r = drawItem->rcItem;
  // Copied without scaling from the picture's top left corner; SizeToContent makes the button and
  // the normal picture the same size.
  dc->BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, SRCCOPY);
  // The picture must leave the memory context before that goes away, because a bitmap can be
  // selected into only one context at a time and the next drawing needs it again.
  memory.SelectObject(old);
}

// ---- CEdit ----

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TEXT("EDIT"), nullptr, style, rect, parent, id);
}
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  // Start 0 with end -1 selects all the text; start -1 removes the selection. The message does not
  // scroll, hence the separate one after it.
  SendMessage(EM_SETSEL, start, end);
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}
void CEdit::GetSel(int& start, int& end) const {
  // The positions are taken through pointers because the message's return value has only 16 bits
  // for each, too few for positions above 65535.
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = static_cast<int>(s);
  end = static_cast<int>(e);
}
// Without a selection the text is inserted at the caret.
void CEdit::ReplaceSel(LPCTSTR text, BOOL canUndo) {
  SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}
// Limits what the user can enter, not text set by the program.
void CEdit::SetLimitText(UINT maximum) { SendMessage(EM_SETLIMITTEXT, maximum); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
void CEdit::SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
int CEdit::GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
// Returns the number of characters copied, without the end mark. With maximum 80 the control is
// offered 79, which leaves buffer[79] for the zero. Below 2 nothing is written, not even the zero.
int CEdit::GetLine(int index, LPTSTR buffer, int maximum) const {
  // EM_GETLINE takes the buffer size in its first word and does not end the text.
  if (maximum < 2) return 0;
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(maximum - 1);
  // A line number past the end copies nothing, so the buffer becomes an empty string.
  int copied = static_cast<int>(SendMessage(EM_GETLINE, index, reinterpret_cast<LPARAM>(buffer)));
  buffer[copied] = 0;
  return copied;
}
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }

// ---- CStatic ----

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TEXT("COMBOBOX"), nullptr, style, rect, parent, id);
}
// Returns where the text landed, which in a sorted box need not be the end; a negative value is an
// error.
int CComboBox::AddString(LPCTSTR text) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
// Index -1 appends. Unlike AddString this does not sort.
int CComboBox::InsertString(int index, LPCTSTR text) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
// Returns how many entries remain, or CB_ERR for a bad index.
int CComboBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
// Index -1 clears the selection; the answer is then CB_ERR although nothing went wrong.
int CComboBox::SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
// CB_ERR marks a bad index, so an entry whose stored value is -1 looks the same.
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CComboBox::GetLBTextLen(int index) const {
  return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
void CComboBox::GetLBText(int index, CString& text) const {
  // Emptied first, so a bad index leaves an empty text and not the caller's old one.
  text.Empty();
  int length = GetLBTextLen(index);
  if (length == CB_ERR) return;
  // The length is counted in characters of the control's own kind; a narrow text may
  // come out longer than measured, so leave room.
  LPTSTR buffer = text.GetBuffer(length * 2 + 1);
  int got = static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  // The length actually copied counts, not the measured one. A failed read is released as length
  // 0.
  text.ReleaseBuffer(got == CB_ERR ? 0 : got);
}
// Compares whole entries without regard to case. The search begins after startAfter and wraps
// round; -1 begins at the top.
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
  return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
// Matches entries that begin with the text, where FindStringExact wants the whole entry, and also
// selects the one found.
int CComboBox::SelectString(int startAfter, LPCTSTR text) {
  return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }

// ---- CListBox ----

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::Create(TEXT("LISTBOX"), nullptr, style, rect, parent, id)) return FALSE;
  WatchParentOf(m_hWnd);
  return TRUE;
}
// Does for a bound list box what CButton's version does for a button; after Create the second
// watch changes nothing.
void CListBox::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  WatchParentOf(m_hWnd);
}
int CListBox::AddString(LPCTSTR text) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCTSTR text) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
DWORD_PTR CListBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
// The value belongs to the entry and moves with it when others are inserted or deleted.
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
int CListBox::GetTextLen(int index) const {
  return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
void CListBox::GetText(int index, CString& text) const {
  text.Empty();
  int length = GetTextLen(index);
  if (length == LB_ERR) return;
  // Counted in characters of the control's own kind, as for the combo box.
  LPTSTR buffer = text.GetBuffer(length * 2 + 1);
  // As in the combo box, the count returned decides the final length: a measured 10 gives room for
  // 21 characters, of which only those copied are kept.
  int got = static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  text.ReleaseBuffer(got == LB_ERR ? 0 : got);
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const {
  return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::GetItemHeight(int index) const {
  return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
// The index matters only for lists whose entries vary in height; others take 0 and change all
// entries.
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
}
// Has meaning only for a list box with several columns.
void CListBox::SetColumnWidth(int width) { SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(width)); }
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
// The answer packs the nearest entry into the low word and a flag into the high word: 0x00010005
// means entry 5 is nearest but the point lies outside the client area. Check outside before acting
// on the index.
int CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  DWORD result = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
  outside = HIWORD(result) != 0;
  return LOWORD(result);
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
  return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Leaves the sizes as they came in the structure; override it to set the height.
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  } else if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  } else {
    // Selection changes and other notifications are declined, so the parent handles them itself.
    return FALSE;
  }
  *result = TRUE;
  return TRUE;
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TEXT("STATIC"), text, style, rect, parent, id);
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(
      SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}
// Returns the icon before; as with the buttons, nothing is freed here.
HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }

// ---- CMenu ----

CMenu::~CMenu() { DestroyMenu(); }

// Gives a wrapper for a menu that someone else owns. The same handle gives the same object on one
// thread; the object belongs to the table below, so callers must not delete it.
CMenu* CMenu::FromHandle(HMENU menu) {
  if (menu == nullptr) return nullptr;
  // The CMenu destructor destroys its menu, which a borrowed wrapper must not do. Detaching first
  // leaves it nothing to destroy.
  struct DetachFirst {
    void operator()(CMenu* m) const {
      m->Detach();
      delete m;
    }
  };
  thread_local std::map<HMENU, std::unique_ptr<CMenu, DetachFirst>> borrowed;
  auto& slot = borrowed[menu];
  if (!slot) {
    slot.reset(new CMenu);
    slot->m_hMenu = menu;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  // An object that already holds a menu refuses another, since overwriting the handle would lose
  // the only reference for destroying it.
  if (menu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

// A failed system call gives null, which Attach turns into FALSE. The object must be empty before
// this call; the same holds for CreatePopupMenu and LoadMenu.
BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT resourceId) { return LoadMenu(MAKEINTRESOURCE(resourceId)); }
BOOL CMenu::LoadMenu(LPCTSTR resourceName) {
  // Looks in the program's own module, so a menu kept in a library's resources is not found.
  return Attach(::LoadMenu(::GetModuleHandle(nullptr), resourceName));
}
BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach empties the object before the menu goes, so the destructor cannot destroy it twice.
  // Submenus are destroyed too. Windows destroys a menu that is set on a window along with that
  // window, so such a menu should be detached first.
  return ::DestroyMenu(Detach());
}

// With MF_POPUP, idOrPopup is a submenu's handle. The submenu then belongs to this menu, so a
// CMenu that created it must Detach it.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  return ::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
  return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}
// Takes the item out but leaves its submenu alive, whereas DeleteMenu destroys the submenu as
// well.
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
// Returns the former check state, or 0xFFFFFFFF when there is no such item.
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check));
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
// An item that opens a submenu has no id and gives 0xFFFFFFFF.
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // The first call only measures, without the end mark: for "File" it gives 4, so the second call
  // gets room for 5.
  int length = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  // A missing item and one without text both end here, with an empty text and 0.
  if (length <= 0) {
    text.Empty();
    return 0;
  }
  ::GetMenuString(m_hMenu, item, text.GetBuffer(length + 1), length + 1, flags);
  text.ReleaseBuffer(length);
  return length;
}

// The wrapper is a borrowed one: the submenu still belongs to this menu. Null when the item opens
// none.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
  // The rectangle argument is not used. With TPM_RETURNCMD in flags the result is the chosen
  // command's id, 0 if none was chosen.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, nullptr);
}

int CHeaderCtrl::GetItemCount() const { return static_cast<int>(::SendMessage(m_hWnd, HDM_GETITEMCOUNT, 0, 0)); }

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  // A mask of 0 makes the control replace all its extended styles, so those left out of exStyle
  // are switched off. To add one, combine it with GetExtendedStyle.
  return static_cast<DWORD>(::SendMessage(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
}

DWORD CListCtrl::GetExtendedStyle() const {
  return static_cast<DWORD>(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width) {
  LVCOLUMN col = {};
  // A negative width leaves LVCF_WIDTH out of the mask, so the control ignores cx and uses its own
  // default.
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
  col.fmt = format;
  col.cx = width;
  col.iSubItem = column;
  col.pszText = const_cast<LPTSTR>(heading);
  return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTCOLUMN, column, reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::GetColumnWidth(int column) const {
  return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, column, 0));
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)));
}

// Fills the first column only; SetItemText does the others. Use the index returned, since a
// sorting list may place the row elsewhere.
int CListCtrl::InsertItem(int item, LPCTSTR text) {
  LVITEM row = {};
  row.mask = LVIF_TEXT;
  row.iItem = item;
  row.pszText = const_cast<LPTSTR>(text);
  return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text) {
  LVITEM row = {};
  row.iSubItem = subItem;
  row.pszText = const_cast<LPTSTR>(text);
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETITEMTEXT, item, reinterpret_cast<LPARAM>(&row)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // The text grows until the control returns less than the buffer holds.
  for (int size = 256;; size *= 2) {
    std::basic_string<TCHAR> buffer(static_cast<size_t>(size), TCHAR());
    LVITEM row = {};
    row.iSubItem = subItem;
    row.pszText = &buffer[0];
    row.cchTextMax = size;
    int length = static_cast<int>(::SendMessage(m_hWnd, LVM_GETITEMTEXT, item, reinterpret_cast<LPARAM>(&row)));
    if (length < size - 1 || size >= 65536) return CString(buffer.c_str());
  }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEM row = {};
  row.mask = LVIF_PARAM;
  row.iItem = item;
  row.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&row)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEM row = {};
  row.mask = LVIF_PARAM;
  row.iItem = item;
  // A missing item gives 0, the same as an item whose value is 0.
  if (!::SendMessage(m_hWnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&row))) return 0;
  return static_cast<DWORD_PTR>(row.lParam);
}

int CListCtrl::GetItemCount() const { return static_cast<int>(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0)); }

// Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects. Item -1 applies the
// change to all items.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEM row = {};
  row.state = state;
  row.stateMask = mask;
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&row)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return static_cast<UINT>(::SendMessage(m_hWnd, LVM_GETITEMSTATE, item, mask));
}

// The search leaves out start itself, so -1 begins at the first item and passing each result back
// walks through the matches until -1 comes.
int CListCtrl::GetNextItem(int start, int flags) const {
  return static_cast<int>(::SendMessage(m_hWnd, LVM_GETNEXTITEM, start, MAKELPARAM(flags, 0)));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK) {
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, item, partialOK));
}

// The compare function receives the values stored with SetItemData, not row numbers, and data as
// its third argument. Row numbers held from before are no longer valid afterwards.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  return static_cast<BOOL>(::SendMessage(m_hWnd, LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare)));
}

// Returns -1 when the point is on no item.
int CListCtrl::HitTest(POINT point) const {
  LVHITTESTINFO info = {};
  info.pt = point;
  return static_cast<int>(::SendMessage(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  HWND header = reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0));
  return header ? static_cast<CHeaderCtrl*>(CWnd::FromHandle(header)) : nullptr;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
  // CBRS_BOTTOM only says where it goes: the control is bottom-aligned by itself.
  DWORD windowStyle = (style & ~static_cast<DWORD>(CBRS_BOTTOM)) | WS_CHILD;
  // The zero sizes are deliberate placeholders: a status bar fits itself to its parent's width and
  // its font. For a child window the menu argument carries the control id.
  return CreateEx(0, STATUSCLASSNAME, nullptr, windowStyle, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Gives 0 before creation, so a layout can subtract it without a check.
int CStatusBar::Height() const {
  if (!m_hWnd) return 0;
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  return r.bottom - r.top;
}

