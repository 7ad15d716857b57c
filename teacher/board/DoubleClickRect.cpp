/*
 * Reads the double-click size once at construction and writes it back on Restore and again on
 * destruction. The saved values never change, so repeated restores simply write the same size.
 */
#include "teacher/board/DoubleClickRect.h"

DoubleClickRect::DoubleClickRect()
    : m_width(GetSystemMetrics(SM_CXDOUBLECLK)), m_height(GetSystemMetrics(SM_CYDOUBLECLK)) {}

DoubleClickRect::~DoubleClickRect() { Restore(); }

void DoubleClickRect::Set(int width, int height) {
  // No SPIF_UPDATEINIFILE: the user's own setting stays as it is.
  SystemParametersInfoA(SPI_SETDOUBLECLKWIDTH, static_cast<UINT>(width), nullptr, 0);
  SystemParametersInfoA(SPI_SETDOUBLECLKHEIGHT, static_cast<UINT>(height), nullptr, 0);
}

void DoubleClickRect::Restore() { Set(m_width, m_height); }
