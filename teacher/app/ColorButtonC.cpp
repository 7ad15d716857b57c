#include "teacher/app/ColorButtonC.h"

BEGIN_MESSAGE_MAP(ColorButtonC, CButton)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void ColorButtonC::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

void ColorButtonC::DrawItem(LPDRAWITEMSTRUCT drawItem) {
  if (!(drawItem->itemAction & ODA_DRAWENTIRE)) return;
  CDC* dc = CDC::FromHandle(drawItem->hDC);
  CBrush brush(m_colour);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&drawItem->rcItem);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void ColorButtonC::OnRButtonDown(UINT, CPoint) {
  if (m_ownerWindow != nullptr && m_notifyMessage != 0)
    ::PostMessage(m_ownerWindow, m_notifyMessage, static_cast<WPARAM>(GetDlgCtrlID()), 0);
  Default();
}
