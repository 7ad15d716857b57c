/*
 * Fills list boxes with sizes as decimal text and draws each row as a line or a square. The text
 * is the only store of a size: drawing and measuring parse it back through ItemValue. DrawSizeItem
 * does the background, colours and focus for both lists and calls the derived DrawFigure for the
 * shape.
 */
#include "teacher/board/CtrlSelListBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "teacher/app/appTavLumora.h"

namespace {

constexpr int kMaxConfiguredWidths = 20;
constexpr int kFigureInset = 10;
constexpr int kMinItemHeight = 20;

int NumberAt(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

}  // namespace

BEGIN_MESSAGE_MAP(CtrlSelListBox, CListBox)
  CLASSLIB_ON_MOUSE(WM_LBUTTONUP, CtrlSelListBoxOnLButtonUp)
END_MESSAGE_MAP()

void CtrlSelListBox::CtrlSelListBoxOnLButtonUp(UINT, CPoint point) {
  // Only a click that began on the list (which holds the capture from the press) and
  // ends on an item chooses; below the last item is no choice.
  if (m_confirmOnRelease && ::GetCapture() == m_hWnd) {
    BOOL outside = TRUE;
    // ItemFromPoint answers with the nearest item even for a point beside the list, hence the
    // outside flag and the test against the item's own rectangle.
    int index = ItemFromPoint(point, outside);
    RECT item;
    if (!outside && GetItemRect(index, &item) != LB_ERR && ::PtInRect(&item, point)) {
      if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, 1), 0);
    }
  }
  // Runs last, because the list box gives up the capture when it handles the release, and the test
  // above needs it.
  Default();
}

int CtrlSelListBox::ItemValue(int index) const {
  CString text;
  GetText(index, text);
  return NumberAt(text.GetString());
}

void CtrlSelListBox::DrawSizeItem(LPDRAWITEMSTRUCT drawItem) {
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  const RECT& item = drawItem->rcItem;
  // An empty list box reports item -1 when it gets the focus. It has no text to read, so only the
  // focus rectangle is drawn.
  if (static_cast<int>(drawItem->itemID) >= 0 && (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
    const int value = ItemValue(static_cast<int>(drawItem->itemID));
    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
      oldText = ::SetTextColor(drawItem->hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
      oldBack = ::SetBkColor(drawItem->hDC, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    ::ExtTextOut(drawItem->hDC, item.left + kFigureInset, item.top, ETO_OPAQUE, &item, TEXT(" "), 1, nullptr);
    DrawFigure(*dc, item, value, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (selected) {
      ::SetTextColor(drawItem->hDC, oldText);
      ::SetBkColor(drawItem->hDC, oldBack);
    }
  }
  // DrawFocusRect inverts pixels, so drawing it again when the focus leaves removes it.
  if ((drawItem->itemAction & ODA_FOCUS) || (drawItem->itemState & ODS_FOCUS)) dc->DrawFocusRect(&item);
}

void CtrlSelListBox::FillValues(const std::vector<int>& values) {
  SetRedraw(FALSE);
  ResetContent();
  for (int value : values) {
    CString text;
    // In a sorted list the rows need not follow the order of values: 1, 3, 5, 10 sorted as text
    // shows 1, 10, 3, 5. Read a row's size with ItemValue, not by its index into values.
    text.Format(TEXT("%d"), value);
    AddString(text);
  }
  SetRedraw(TRUE);
  Invalidate();
  UpdateWindow();
}

// ---- widths ----

std::vector<int> ParseLineWidths(const char* setting) {
  std::vector<int> widths = {1};
  const char* part = setting ? setting : "";
  for (int n = 0; n < kMaxConfiguredWidths; ++n) {
    // "3,5,7,9" gives 1, 3, 5, 7, 9. An empty part counts as a number too: "4,,6" gives 1, 4, 0,
    // 6, and a null or empty setting gives 1, 0.
    widths.push_back(NumberAt(part));
    part = std::strchr(part, ',');
    if (part == nullptr) break;
    ++part;
  }
  return widths;
}

void CtrlSelLineWidthListBoxC::FillWidths() {
  CString setting = theApp.GetProfileString("Editer", "LineWidth", "3,5,7,9");
  FillValues(ParseLineWidths(setting.GetString()));
}

void CtrlSelLineWidthListBoxC::SetItemHeightFromFont() {
  CWnd* parent = GetParent();
  HFONT font = parent ? parent->GetFontHandle() : nullptr;
  if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRIC metrics = {};
  ::GetTextMetrics(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  // In a list of fixed-height rows, index 0 sets the height of every row.
  SetItemHeight(0, static_cast<UINT>(std::max<int>(metrics.tmHeight, kMinItemHeight)));
}

void CtrlSelLineWidthListBoxC::DrawItem(LPDRAWITEMSTRUCT drawItem) { DrawSizeItem(drawItem); }

void CtrlSelLineWidthListBoxC::DrawFigure(CDC& dc, const RECT& item, int value, COLORREF ink) {
  // A width of 0 still draws a line one pixel wide.
  CPen pen(PS_SOLID, value, ink);
  CPen* old = dc.SelectObject(&pen);
  const int y = item.top + (item.bottom - item.top) / 2;
  dc.MoveTo(item.left + kFigureInset, y);
  dc.LineTo(item.right - kFigureInset, y);
  // The old pen goes back first, since a pen still selected into a DC cannot be deleted when it
  // leaves scope.
  dc.SelectObject(old);
}

// ---- eraser sizes ----

void CtrlSelEraserSizeListBoxC::FillSizes() { FillValues({1, 5, 9, 18, 27}); }

void CtrlSelEraserSizeListBoxC::DrawItem(LPDRAWITEMSTRUCT drawItem) { DrawSizeItem(drawItem); }

void CtrlSelEraserSizeListBoxC::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
  // While an item is added its text may not be in the list yet: then the added text
  // comes as the item data.
  int value = 0;
  if (GetTextLen(static_cast<int>(measureItem->itemID)) != LB_ERR)
    value = ItemValue(static_cast<int>(measureItem->itemID));
  else if (measureItem->itemData != 0)
    value = NumberAt(reinterpret_cast<const char*>(measureItem->itemData));
  // Size 9 keeps the 20-pixel minimum, 18 gives 23 and 27 gives 32, which leaves room for the
  // outlined square of value + 2.
  measureItem->itemHeight = value >= 15 ? static_cast<UINT>(value + 5) : kMinItemHeight;
}

void CtrlSelEraserSizeListBoxC::DrawFigure(CDC& dc, const RECT& item, int value, COLORREF ink) {
  CPen pen(PS_SOLID, 1, ink);
  CPen* old = dc.SelectObject(&pen);
  // The one-pixel outline lies outside the size: for 5 the square is 7 wide and its inside is 5 x
  // 5.
  const int side = value + 2;
  const int left = (item.left + item.right - side) / 2;
  const int top = (item.top + item.bottom - side) / 2;
  dc.Rectangle(left, top, left + side, top + side);
  dc.SelectObject(old);
}
