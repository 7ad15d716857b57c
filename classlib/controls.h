#pragma once
// Standard controls and menus.
//
// Owner-drawn controls draw themselves: the notifications a parent gets about a control
// (WM_DRAWITEM, WM_MEASUREITEM, WM_COMMAND, WM_NOTIFY) are first offered to the
// control's OnChildNotify. A control that takes WM_DRAWITEM or WM_MEASUREITEM answers it;
// commands and notifications always go on to the parent afterwards.
#include <windows.h>

#include <commctrl.h>

#include "classlib/cstring.h"
#include "classlib/gdi.h"
#include "classlib/wnd.h"

// A control that hears about itself from its parent's notifications.
class CReflectTarget {
 public:
  virtual ~CReflectTarget() = default;
  // TRUE (with *result) when the message is fully handled and the parent must not see it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;

 protected:
  // Makes the parent of control offer its notifications to the control's object.
  static void WatchParentOf(HWND control);
};

class CButton : public CWnd, public CReflectTarget {
 public:
  CButton() = default;
  BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  UINT GetState() const;
  void SetState(BOOL highlight);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;

  // Owner-drawn buttons (BS_OWNERDRAW) paint here; the base draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void PreSubclassWindow() override;
};

// A button showing one of four pictures by its state: normal, selected (pressed),
// focus and disabled. Only the normal picture is required.
class CBitmapButton : public CButton {
 public:
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
  BOOL LoadBitmaps(LPCTSTR normal, LPCTSTR selected = nullptr, LPCTSTR focus = nullptr,
                   LPCTSTR disabled = nullptr);
  // The button takes the size of the normal picture.
  virtual void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;

 protected:
  void PreSubclassWindow() override;
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  void SetLimitText(UINT maximum);
  void LimitText(int maximum = 0) { SetLimitText(static_cast<UINT>(maximum)); }
  UINT GetLimitText() const;
  void SetPasswordChar(TCHAR ch);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  int GetLineCount() const;
  int GetLine(int index, LPTSTR buffer, int maximum) const;
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  BOOL Undo();
};

// A combo box (the login dialog's drop-down list of teachers).
class CComboBox : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Index of the new item, CB_ERR or CB_ERRSPACE.
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  // CB_ERR when nothing is selected.
  int GetCurSel() const;
  int SetCurSel(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetLBTextLen(int index) const;
  void GetLBText(int index, CString& text) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int SelectString(int startAfter, LPCTSTR text);
  BOOL GetDroppedState() const;
  void ShowDropDown(BOOL show = TRUE);
};

// A list box; an owner-drawn one (LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE) draws and
// measures its items in DrawItem and MeasureItem.
class CListBox : public CWnd, public CReflectTarget {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Index of the new item, LB_ERR or LB_ERRSPACE.
  int AddString(LPCTSTR text);
  int InsertString(int index, LPCTSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  // LB_ERR when nothing is selected.
  int GetCurSel() const;
  int SetCurSel(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetTextLen(int index) const;
  // Empty when the index is out of range.
  void GetText(int index, CString& text) const;
  int FindStringExact(int startAfter, LPCTSTR text) const;
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int ItemFromPoint(CPoint point, BOOL& outside) const;
  // LB_ERR for an index out of range.
  int GetItemRect(int index, LPRECT rect) const;
  // A multi-column list's column width in pixels.
  void SetColumnWidth(int width);

  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void PreSubclassWindow() override;
};

class CStatic : public CWnd {
 public:
  BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
};

// Status bar at the bottom of its parent (the common control); it sizes itself to the
// parent's width whenever it is sent WM_SIZE (CWnd::RepositionBars does that).
#ifndef CBRS_BOTTOM
#define CBRS_BOTTOM 0x8000L
#endif
#ifndef AFX_IDW_STATUS_BAR
#define AFX_IDW_STATUS_BAR 0xE801
#endif
class CStatusBar : public CWnd {
 public:
  // style: child and visible styles, CBRS_BOTTOM (its only place), SBARS_SIZEGRIP.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // The bar's height as it stands (0 without a window).
  int Height() const;
};

// A menu; the object destroys a menu it created, loaded or was attached to.
class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(UINT resourceId);
  BOOL LoadMenu(LPCTSTR resourceName);
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  // Both return the previous state, or -1 (0xFFFFFFFF) when the item does not exist.
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  // The pop-up at a position as a borrowed object, or null when there is none.
  CMenu* GetSubMenu(int position) const;
  // With TPM_RETURNCMD the chosen command (0 when none), else success.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored = nullptr);

  HMENU m_hMenu = nullptr;
};

// The header of a list view in report mode.
class CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const;
};

// A list view (report mode): columns, rows with sub-item texts and item data, sorting
// through a comparison of item data, selection.
class CListCtrl : public CWnd {
 public:
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const;
  int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnWidth(int column) const;
  BOOL SetColumnWidth(int column, int width);
  int InsertItem(int item, LPCTSTR text);
  BOOL SetItemText(int item, int subItem, LPCTSTR text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  int GetItemCount() const;
  BOOL DeleteAllItems();
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  // The first row with all of the flags (LVNI_SELECTED...) after start (-1: from the top).
  int GetNextItem(int start, int flags) const;
  BOOL EnsureVisible(int item, BOOL partialOK);
  // compare gets the two rows' item data and data.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  // The row under a client point, or -1.
  int HitTest(POINT point) const;
  CHeaderCtrl* GetHeaderCtrl() const;
};

