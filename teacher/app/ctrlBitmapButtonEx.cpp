/*
 * Paints an owner-drawn button by stretching one of four bitmaps over its rectangle and keeps an
 * optional latched state. LoadBitmaps fills the bitmap members, DrawItem chooses among them by the
 * item state and the latch, and OnChildNotify flips the latch on a click and invalidates the
 * button so that DrawItem runs again.
 */
#include "teacher/app/ctrlBitmapButtonEx.h"

#include "teacher/app/CBitmapResource.h"

namespace {

void LoadInto(CBitmap& target, UINT resourceId) {
  // The old bitmap goes first so that Attach gets an empty object. With id 0 the handle stays
  // null, which DrawItem reads as no such picture.
  target.DeleteObject();
  if (resourceId != 0) target.Attach(LoadProgramBitmap(resourceId));
}

}  // namespace

BOOL ctrlBitmapButtonEx::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  LoadInto(m_bitmap, normal);
  LoadInto(m_bitmapSel, selected);
  LoadInto(m_bitmapFocus, focus);
  LoadInto(m_bitmapDisabled, disabled);
  return m_bitmap.m_hObject != nullptr;
}

void ctrlBitmapButtonEx::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  UINT state = drawItem->itemState;
  CBitmap* picture;
  bool pressed = (state & ODS_SELECTED) || (m_toggleMode && m_down);
  // A state without its own picture falls through to the next test, so a pressed button that has
  // only a normal picture draws that one.
  if (pressed && m_bitmapSel.m_hObject)
    picture = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
    picture = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
    picture = &m_bitmapDisabled;
  else
    picture = &m_bitmap;
  if (picture->m_hObject == nullptr) return;

  BITMAP info = {};
  picture->GetBitmap(&info);
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* old = memory.SelectObject(picture);
  int oldMode = dc->SetStretchBltMode(HALFTONE);
  ::SetBrushOrgEx(dc->m_hDC, 0, 0, nullptr);  // HALFTONE needs the brush origin reset
  const RECT& r = drawItem->rcItem;
  dc->StretchBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, &memory, 0, 0, info.bmWidth,
                 info.bmHeight, SRCCOPY);
  dc->SetStretchBltMode(oldMode);
  // The picture must leave the memory DC, because GDI does not delete a bitmap that is still
  // selected and LoadInto deletes it later.
  memory.SelectObject(old);
}

void ctrlBitmapButtonEx::SizeToContent() { CBitmapButton::SizeToContent(); }

BOOL ctrlBitmapButtonEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (m_toggleMode && m_toggleEnabled) {
      m_down = !m_down;
      Invalidate(FALSE);
    }
    return FALSE;  // the parent hears of the click as usual
  }
  return CBitmapButton::OnChildNotify(message, wParam, lParam, result);
}
