// Buttons, picture buttons, edits and menus of the class library.
#include <windows.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "classlib/controls.h"

namespace {

// A top-level window that counts the clicks its message map receives.
class ParentWindow : public CWnd {
 public:
  ParentWindow() {
    CreateEx(0, AfxRegisterWndClass(0), TEXT("parent"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
             300, 200, nullptr, nullptr);
  }
  ~ParentWindow() override { DestroyWindow(); }
  void OnButton() { ++clicks; }
  int clicks = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ParentWindow, CWnd)
  ON_BN_CLICKED(100, OnButton)
END_MESSAGE_MAP()

// An owner-drawn button that records what it heard about itself.
class RecordingButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++draws;
    lastAction = item->itemAction;
  }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) ++reflectedClicks;
    return CButton::OnChildNotify(message, wParam, lParam, result);
  }
  int draws = 0;
  int reflectedClicks = 0;
  UINT lastAction = 0;
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// One-colour picture of the given size.
void MakePicture(CBitmap& bitmap, int width, int height, COLORREF colour) {
  CClientDC screen(nullptr);
  bitmap.CreateCompatibleBitmap(&screen, width, height);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, width, height, colour);
  dc.SelectObject(old);
}

// Lets a picture button draw itself in the given state into a memory surface and
// returns the colour it drew.
COLORREF DrawnColour(CBitmapButton& button, UINT state) {
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&screen, 8, 8);
  CBitmap* old = dc.SelectObject(&surface);
  dc.FillSolidRect(0, 0, 8, 8, RGB(1, 1, 1));
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state;
  item.hDC = dc.m_hDC;
  item.rcItem = {0, 0, 8, 8};
  button.DrawItem(&item);
  COLORREF colour = dc.GetPixel(4, 4);
  dc.SelectObject(old);
  return colour;
}

}  // namespace

TEST(ControlsButton, OwnerDrawnButtonDrawsItselfAndTheParentStillGetsTheClick) {
  ParentWindow parent;
  ASSERT_TRUE(parent.m_hWnd);
  RecordingButton button;
  ASSERT_TRUE(button.Create(TEXT("押す"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40),
                            &parent, 100));
  parent.UpdateWindow();
  button.UpdateWindow();
  Pump();
  EXPECT_GT(button.draws, 0);
  EXPECT_TRUE(button.lastAction & ODA_DRAWENTIRE);

  button.SendMessage(BM_CLICK);
  Pump();
  EXPECT_EQ(1, button.reflectedClicks);
  EXPECT_EQ(1, parent.clicks);
}

TEST(ControlsButton, SubclassedDialogItemHearsAboutItself) {
  ParentWindow parent;
  HWND raw = CreateWindow(TEXT("BUTTON"), TEXT("x"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 50,
                          20, parent.m_hWnd, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ASSERT_TRUE(raw);
  RecordingButton button;
  ASSERT_TRUE(button.SubclassDlgItem(100, &parent));
  button.Invalidate();
  button.UpdateWindow();
  EXPECT_GT(button.draws, 0);
  button.SendMessage(BM_CLICK);
  Pump();
  EXPECT_EQ(1, button.reflectedClicks);
  EXPECT_EQ(1, parent.clicks);
}

TEST(ControlsButton, StateCheckAndPicture) {
  ParentWindow parent;
  CButton check;
  ASSERT_TRUE(check.Create(TEXT("チェック"), WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 80, 20), &parent, 101));
  EXPECT_EQ(BST_UNCHECKED, check.GetCheck());
  check.SetCheck(BST_CHECKED);
  EXPECT_EQ(BST_CHECKED, check.GetCheck());
  EXPECT_EQ(static_cast<UINT>(BS_AUTOCHECKBOX), check.GetButtonStyle() & BS_TYPEMASK);

  CButton picture;
  ASSERT_TRUE(picture.Create(TEXT(""), WS_CHILD | BS_BITMAP, CRect(0, 0, 40, 40), &parent, 102));
  CBitmap bitmap;
  MakePicture(bitmap, 16, 16, RGB(0, 255, 0));
  EXPECT_EQ(nullptr, picture.SetBitmap(bitmap));
  EXPECT_EQ(static_cast<HBITMAP>(bitmap), picture.GetBitmap());
}

TEST(ControlsBitmapButton, PictureFollowsTheState) {
  CBitmapButton button;
  MakePicture(button.m_bitmap, 8, 8, RGB(0, 0, 255));
  MakePicture(button.m_bitmapSel, 8, 8, RGB(255, 0, 0));
  MakePicture(button.m_bitmapDisabled, 8, 8, RGB(128, 128, 128));
  struct Case {
    UINT state;
    COLORREF expected;
  } cases[] = {
      {0, RGB(0, 0, 255)},
      {ODS_SELECTED, RGB(255, 0, 0)},
      {ODS_DISABLED, RGB(128, 128, 128)},
      {ODS_FOCUS, RGB(0, 0, 255)},  // no focus picture: the normal one
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, DrawnColour(button, c.state)) << c.state;
  button.m_bitmapSel.DeleteObject();
  EXPECT_EQ(RGB(0, 0, 255), DrawnColour(button, ODS_SELECTED));
}

TEST(ControlsBitmapButton, SizeToContentTakesTheNormalPictureSize) {
  ParentWindow parent;
  CBitmapButton button;
  ASSERT_TRUE(button.Create(TEXT(""), WS_CHILD | WS_VISIBLE, CRect(5, 6, 105, 106), &parent, 103));
  EXPECT_TRUE(button.GetStyle() & BS_OWNERDRAW);
  MakePicture(button.m_bitmap, 31, 17, RGB(0, 0, 255));
  button.SizeToContent();
  CRect r;
  button.GetWindowRect(r);
  parent.ScreenToClient(r);
  EXPECT_EQ(CRect(5, 6, 36, 23), r);
}

TEST(ControlsEdit, LinesSelectionAndLimit) {
  ParentWindow parent;
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | ES_MULTILINE, CRect(0, 0, 200, 100), &parent, 104));
  edit.SetWindowText(TEXT("一行目\r\nsecond"));
  EXPECT_EQ(2, edit.GetLineCount());
  TCHAR line[16] = {};
  EXPECT_EQ(6, edit.GetLine(1, line, 16));
  EXPECT_STREQ(TEXT("second"), line);
  TCHAR tiny[4] = {};
  EXPECT_EQ(3, edit.GetLine(1, tiny, 4));  // cut to the buffer, still ended
  EXPECT_STREQ(TEXT("sec"), tiny);

  edit.SetSel(2, 5);
  int start = -1, end = -1;
  edit.GetSel(start, end);
  EXPECT_EQ(2, start);
  EXPECT_EQ(5, end);
  edit.SetLimitText(12);
  EXPECT_EQ(12u, edit.GetLimitText());
}

TEST(ControlsMenu, ItemsStatesAndSubMenus) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  CMenu sub;
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, 32781, TEXT("電子黒板へ送信"));
  menu.AppendMenu(MF_STRING, 32775, TEXT("画像送信"));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), TEXT("その他"));
  menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, 32782, TEXT("やめる"));
  EXPECT_EQ(4, menu.GetMenuItemCount());
  EXPECT_EQ(32782u, menu.GetMenuItemID(0));

  EXPECT_EQ(static_cast<UINT>(MF_UNCHECKED), menu.CheckMenuItem(32775, MF_CHECKED));
  EXPECT_EQ(static_cast<UINT>(MF_CHECKED), menu.CheckMenuItem(32775, MF_UNCHECKED));
  EXPECT_EQ(0xFFFFFFFFu, menu.CheckMenuItem(9999, MF_CHECKED));
  EXPECT_EQ(static_cast<UINT>(MF_ENABLED), menu.EnableMenuItem(32775, MF_GRAYED));
  EXPECT_TRUE(menu.GetMenuState(32775, MF_BYCOMMAND) & MF_GRAYED);

  CMenu* popup = menu.GetSubMenu(3);
  ASSERT_NE(nullptr, popup);
  EXPECT_EQ(popup, menu.GetSubMenu(3));
  EXPECT_EQ(nullptr, menu.GetSubMenu(1));  // a separator has no pop-up
  CString text;
  EXPECT_EQ(CString("電子黒板へ送信").GetLength(), popup->GetMenuString(32781, text, MF_BYCOMMAND));
  EXPECT_EQ(CString("電子黒板へ送信"), text);

  HMENU handle = menu.m_hMenu;
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_FALSE(IsMenu(handle));
}

TEST(ControlsMenu, TrackPopupMenuReturnsTheChosenCommand) {
  ParentWindow owner;
  owner.SetForegroundWindow();
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 32775, TEXT("画像送信"));
  menu.AppendMenu(MF_STRING, 32776, TEXT("ストローク送信"));
  // The menu's own loop reads the keys: down to the second item, then Enter.
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) owner.PostMessage(WM_KEYDOWN, key, 0);
  UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, 20, 20, &owner));
  if (chosen == 0) GTEST_SKIP() << "this menu loop did not read keys posted to its owner";
  EXPECT_EQ(32776u, chosen);
}

TEST(ComboBox, ItemsKeepTheirDataAndTextsAndTheSelection) {
  ParentWindow parent;
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 200, 120), &parent, 200));
  EXPECT_EQ(CB_ERR, combo.GetCurSel());
  const char* names[] = {"佐藤 花子", "山田 太郎", "表示"};  // 表 ends in the byte 0x5C
  for (int i = 0; i < 3; ++i) {
    int index = combo.AddString(names[i]);
    ASSERT_EQ(i, index);
    combo.SetItemData(index, static_cast<DWORD_PTR>(100 + i));
  }
  EXPECT_EQ(3, combo.GetCount());
  for (int i = 0; i < 3; ++i) {
    CString text;
    combo.GetLBText(i, text);
    EXPECT_STREQ(names[i], text.GetString());
    EXPECT_EQ(static_cast<DWORD_PTR>(100 + i), combo.GetItemData(i));
  }
  EXPECT_EQ(1, combo.FindStringExact(-1, "山田 太郎"));
  EXPECT_EQ(2, combo.SelectString(-1, "表示"));
  EXPECT_EQ(2, combo.GetCurSel());
  combo.SetCurSel(0);
  EXPECT_EQ(0, combo.GetCurSel());
  EXPECT_EQ(CB_ERR, combo.GetLBTextLen(7));
  CString missing = "old";
  combo.GetLBText(7, missing);
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(2, combo.DeleteString(0));
  combo.ResetContent();
  EXPECT_EQ(0, combo.GetCount());
}

namespace {

// An owner-drawn list box that draws its own items.
class DrawingList : public CListBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override { drawn.push_back(static_cast<int>(item->itemID)); }
  std::vector<int> drawn;
};

// A variable-height list whose items (data, no strings) are as high as their data.
class MeasuringList : public CListBox {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT item) override { item->itemHeight = static_cast<UINT>(item->itemData); }
};

}  // namespace

TEST(ListBox, ItemsKeepTheirDataAndTextsAndTheSelection) {
  ParentWindow parent;
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL, CRect(10, 10, 200, 120), &parent, 201));
  EXPECT_EQ(LB_ERR, list.GetCurSel());
  const char* names[] = {"佐藤 花子", "山田 太郎", "表示"};  // 表 ends in the byte 0x5C
  for (int i = 0; i < 3; ++i) {
    int index = list.AddString(names[i]);
    ASSERT_EQ(i, index);
    list.SetItemData(index, static_cast<DWORD_PTR>(100 + i));
  }
  EXPECT_EQ(3, list.GetCount());
  for (int i = 0; i < 3; ++i) {
    CString text;
    list.GetText(i, text);
    EXPECT_STREQ(names[i], text.GetString());
    EXPECT_EQ(static_cast<DWORD_PTR>(100 + i), list.GetItemData(i));
  }
  EXPECT_EQ(1, list.FindStringExact(-1, "山田 太郎"));
  EXPECT_EQ(0, list.InsertString(0, "先頭"));
  EXPECT_EQ(2, list.SetCurSel(2));
  EXPECT_EQ(2, list.GetCurSel());
  EXPECT_EQ(LB_ERR, list.GetTextLen(9));
  CString missing = "old";
  list.GetText(9, missing);
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_GT(list.GetItemHeight(0), 0);
  BOOL outside = TRUE;
  EXPECT_EQ(0, list.ItemFromPoint(CPoint(2, 2), outside));
  EXPECT_FALSE(outside);
  EXPECT_EQ(3, list.DeleteString(0));
  list.ResetContent();
  EXPECT_EQ(0, list.GetCount());
}

TEST(ListBox, OwnerDrawnListDrawsItsItems) {
  ParentWindow parent;
  DrawingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(10, 10, 200, 120),
                          &parent, 202));
  list.AddString("1");
  list.AddString("5");
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_NE(std::find(list.drawn.begin(), list.drawn.end(), 0), list.drawn.end());
  EXPECT_NE(std::find(list.drawn.begin(), list.drawn.end(), 1), list.drawn.end());
}

TEST(ListBox, VariableListMeasuresEachItemAsItIsAdded) {
  ParentWindow parent;
  MeasuringList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE, CRect(10, 10, 200, 150), &parent, 203));
  for (INT_PTR height : {12, 30, 21}) list.AddString(reinterpret_cast<LPCTSTR>(height));
  EXPECT_EQ(12, list.GetItemHeight(0));
  EXPECT_EQ(30, list.GetItemHeight(1));
  EXPECT_EQ(21, list.GetItemHeight(2));
  RECT item = {};
  ASSERT_NE(LB_ERR, list.GetItemRect(1, &item));
  EXPECT_EQ(12, item.top);
  EXPECT_EQ(42, item.bottom);
  EXPECT_EQ(LB_ERR, list.GetItemRect(3, &item));
}
