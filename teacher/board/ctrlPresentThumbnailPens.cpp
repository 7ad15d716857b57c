// The cell menu's pen commands: the pen width (32772), the pen colour (32773) and the
// eraser size (32774), each chosen in its picker.
#include "teacher/board/ctrlPresentThumbnail.h"

#include "teacher/board/DlgSelectEraserSizeC.h"
#include "teacher/board/DlgSelectLineWidthC.h"
#include "teacher/board/PenPickers.h"
#include "teacher/board/dlgPresentSelectColor.h"

// Each command opens its picker with the current value of the layer in use, the overlay if there
// is one and otherwise the grid's own. An accepted value goes to that layer and is copied to the
// own layer, so the pen stays the same once the overlay is gone. Cancelling, or another command,
// returns false and changes neither layer.
bool ChoosePenSetting(UINT command, CWnd* parent, DrawingLayer* overlay, DrawingLayer& own) {
  DrawingLayer& layer = overlay ? *overlay : own;
  switch (command) {
    case kPenWidthCommand: {
      DlgSelectLineWidthC picker(parent);
      picker.m_backBrush.CreateSolidBrush(picker.m_backColour);
      picker.m_value = layer.m_penWidth;
      if (picker.DoModal() != 1) return false;
      layer.m_penWidth = ClampPenSize(picker.m_value);
      own.m_penWidth = layer.m_penWidth;
      return true;
    }
    case kPenColourCommand: {
      dlgPresentSelectColor picker(parent);
      picker.m_color = layer.m_penColour;
      if (picker.DoModal() != IDOK) return false;
      layer.m_penColour = picker.m_color;
      own.m_penColour = layer.m_penColour;
      return true;
    }
    case kEraserSizeCommand: {
      DlgSelectEraserSizeC picker(parent);
      picker.m_backBrush.CreateSolidBrush(picker.m_backColour);
      picker.m_value = layer.m_eraserSize;
      if (picker.DoModal() != 1) return false;
      layer.m_eraserSize = ClampPenSize(picker.m_value);
      own.m_eraserSize = layer.m_eraserSize;
      // The cursor follows the eraser's size, so it is chosen anew.
      layer.UpdateCursor();
      return true;
    }
    default:
      return false;
  }
}

// The three commands count as handled even when the picker is cancelled, so the base class gets
// only other commands.
BOOL ctrlPresentThumbnail::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kPenWidthCommand:
    case kPenColourCommand:
    case kEraserSizeCommand:
      ChoosePenSetting(LOWORD(wParam), this, OverlayLayer(), m_drawingLayer);
      return TRUE;
    default:
      return strokeViewerHelper::OnCommand(wParam, lParam);
  }
}
