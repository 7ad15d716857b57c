#pragma once
// Common controls beyond the standard ones: image lists, tool bars and tool tips.
#include <windows.h>

#include <commctrl.h>

#include "classlib/wnd.h"

// An image list; the object destroys a list it created or was attached to.
class CImageList {
 public:
  CImageList() = default;
  virtual ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // flags: ILC_COLOR32, ILC_MASK... as ImageList_Create takes them.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL DeleteImageList();
  BOOL Attach(HIMAGELIST list);
  HIMAGELIST Detach();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }

  // Adds the images of a strip (as many as fit its width); pixels of mask become
  // transparent. The index of the first new image, or -1.
  int Add(HBITMAP bitmap, COLORREF mask);
  int GetImageCount() const;
  // The size of one image; FALSE without a list.
  BOOL GetIconSize(int* cx, int* cy) const;
  // Draws an image at (x, y); style: ILD_NORMAL, ILD_TRANSPARENT...
  BOOL Draw(HDC dc, int image, int x, int y, UINT style) const;

  HIMAGELIST m_hImageList = nullptr;
};

class CToolTipCtrl;

// A tool bar (the common control), created as a child; buttons carry command ids that
// it sends to its parent as WM_COMMAND.
class CToolBarCtrl : public CWnd {
 public:
  // style: WS_CHILD, TBSTYLE_* and CCS_* styles.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL AddButtons(int count, const TBBUTTON* buttons);
  int GetButtonCount() const;
  // The list whose images the buttons show; returns the list it had before.
  HIMAGELIST SetImageList(CImageList* list);
  BOOL SetBitmapSize(SIZE size);
  BOOL SetButtonSize(SIZE size);
  void AutoSize();
  BOOL EnableButton(int id, BOOL enable = TRUE);
  BOOL IsButtonEnabled(int id) const;
  // The button's rectangle by position or by command id, in the tool bar's client area.
  BOOL GetItemRect(int index, LPRECT rect) const;
  BOOL GetRect(int id, LPRECT rect) const;
  int CommandToIndex(UINT id) const;
  // The tool bar's tool-tip window (made by TBSTYLE_TOOLTIPS) as a temporary object, or
  // null.
  CToolTipCtrl* GetToolTips() const;
};

// A tool-tip window. Tools are windows or rectangles of windows; texts are given, or
// asked of the owner with LPSTR_TEXTCALLBACK (TTN_GETDISPINFO).
class CToolTipCtrl : public CWnd {
 public:
  // style: TTS_ALWAYSTIP, TTS_NOPREFIX...; the tip window is owned by parent.
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool for a whole window (rect null) or a rectangle of it (id then names it).
  BOOL AddTool(CWnd* window, LPCTSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* window, UINT_PTR id = 0);
  void UpdateTipText(LPCTSTR text, CWnd* window, UINT_PTR id = 0);
  int GetToolCount() const;
  // The text of a tool as the tip would show it.
  CString GetText(CWnd* window, UINT_PTR id = 0) const;
  void Activate(BOOL activate);
  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const;
  void SetDelayTime(DWORD which, int milliseconds);
  // Hands a mouse message to the tip window so it can show the tip.
  void RelayEvent(LPMSG msg);
  void Pop();
};

// Spin button (up-down control), usually a dialog's control bound with SubclassDlgItem
// and paired with a number edit box as its buddy.
class CSpinButtonCtrl : public CWnd {
 public:
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  // The position before.
  int SetPos32(int pos);
  // The position; clamped to the range, so a buddy holding text outside it reads as
  // the nearest end.
  int GetPos32(BOOL* error = nullptr) const;
  CWnd* SetBuddy(CWnd* buddy);
};
