/*
 * Gives the shared picker its dialog, list and nothing-chosen message for eraser sizes.
 */
#include "teacher/board/DlgSelectEraserSizeC.h"

#include "teacher/app/appTavLumora.h"

DlgSelectEraserSizeC::DlgSelectEraserSizeC(CWnd* parent)
    : PenSizePicker(IDD, parent, WindowKindEraserSize, kListId, "消しゴムの大きさがえらばれていません") {}
