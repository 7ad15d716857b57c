/*
 * Draws the select-colour button from seven pictures that it loads once and owns. The shared
 * emphasis state decides between the plain and the pressed look.
 */
#include "teacher/board/CCButton.h"

#include "teacher/app/CBitmapResource.h"
#include "teacher/app/appTavLumora.h"

namespace {
constexpr UINT kFirstSelectColourPicture = 450;
}

CCButton::CCButton(UINT bitmapSetOffset) {
  // Offset 0 loads resources 450 to 456, in the order of the colour index that m_state holds.
  for (int i = 0; i < 7; ++i) m_bitmaps[i] = LoadProgramBitmap(kFirstSelectColourPicture + i + bitmapSetOffset);
}

CCButton::~CCButton() {
  if (m_memoryDC) DeleteDC(m_memoryDC);
  for (HBITMAP& b : m_bitmaps)
    if (b) DeleteObject(b);
}

void CCButton::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  HDC dc = drawItem->hDC;
  RECT rect = drawItem->rcItem;
  int width = rect.right - rect.left, height = rect.bottom - rect.top;

  char caption[64] = "";
  ::GetWindowTextA(drawItem->hwndItem, caption, sizeof caption);
  COLORREF oldText = SetTextColor(dc, m_textColour);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT textRect = rect;
  // Caption and raised edge are drawn first because the picture goes over them; they are all that
  // shows when there is no picture.
  DrawTextA(dc, caption, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldText);
  RECT edge = rect;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);

  // Made at the first drawing, when a device context is at hand to match, then kept until the
  // destructor.
  if (!m_memoryDC) m_memoryDC = CreateCompatibleDC(dc);
  // An index out of range shows nothing rather than reading past the pictures.
  HBITMAP picture = m_state >= 0 && m_state < 7 ? m_bitmaps[m_state] : nullptr;
  if (!m_memoryDC || !picture) return;
  HGDIOBJ old = SelectObject(m_memoryDC, picture);
  if (theApp.m_emphasisState == 2) {
    // Two pixels higher, so the lowest rows of the raised edge stay visible.
    StretchBlt(dc, rect.left, rect.top - 2, width, height, m_memoryDC, 0, 0, width, height, SRCCOPY);
    RECT sunken = rect;
    DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
    DrawFocusRect(dc, &rect);
  } else {
    BitBlt(dc, rect.left, rect.top, width, height, m_memoryDC, 0, 0, SRCCOPY);
  }
  // Puts the former bitmap back, as one still selected into a device context cannot be deleted
  // properly.
  SelectObject(m_memoryDC, old);
}
