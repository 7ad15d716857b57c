/*
 * Gives the shared picker its width list and nothing-chosen message, and fits the rows to the
 * dialog's font.
 */
#include "teacher/board/DlgSelectLineWidthC.h"

#include "teacher/app/appTavLumora.h"

DlgSelectLineWidthC::DlgSelectLineWidthC(CWnd* parent)
    : PenSizePicker(IDD, parent, WindowKindLineWidth, kListId, "線の太さがえらばれていません") {}

void DlgSelectLineWidthC::FillList() {
  m_list.FillWidths();
  m_list.SetItemHeightFromFont();
}
