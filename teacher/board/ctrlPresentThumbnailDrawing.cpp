// The grid's drawing in the selection display: its own layer, or the overlay that the
// text-marking context draws on, over the cells' browser views.
#include "teacher/app/appTavLumora.h"
#include "teacher/board/CHtmlPicupDraw.h"
#include "teacher/board/ctrlPresentThumbnail.h"

DrawingLayer* ctrlPresentThumbnail::OverlayLayer() { return m_overlay ? m_overlay->Layer() : nullptr; }

DrawingLayer* ctrlPresentThumbnail::ActiveLayer() { return m_overlay ? OverlayLayer() : &m_drawingLayer; }

int ctrlPresentThumbnail::CurrentTool() {
  DrawingLayer* layer = ActiveLayer();
  return layer ? layer->m_tool : DrawingLayer::kPointer;
}

bool ctrlPresentThumbnail::CreateOverlay(CWnd* parent) {
  DestroyOverlay();
  m_overlay = new CHtmlPicupDraw;
  if (!m_overlay->Create(IDD_HTMLPICUPDRAW, parent)) {
    delete m_overlay;
    m_overlay = nullptr;
    return false;
  }
  return true;
}

void ctrlPresentThumbnail::DestroyOverlay() {
  if (!m_overlay) return;
  // The grid's layer writes the pen settings last, when the grid goes: it takes what the
  // teacher chose on the overlay, so that is what stays in the settings.
  CHtmlPicupDraw* overlay = m_overlay;
  m_overlay = nullptr;
  if (DrawingLayer* layer = overlay->Layer()) {
    m_drawingLayer.m_penWidth = layer->m_penWidth;
    m_drawingLayer.m_eraserSize = layer->m_eraserSize;
    m_drawingLayer.m_penColour = layer->m_penColour;
  } else if (!overlay->m_hWnd) {
    // Gone with its owner, the board, before the grid: its surface wrote them on the way.
    m_drawingLayer.LoadPenSettings();
  }
  if (overlay->m_hWnd) overlay->DestroyWindow();
  delete overlay;
}

// --- the grid's tool operations, on the overlay's layer first, then on its own ---

namespace {
void SetTool(DrawingLayer* layer, int tool) {
  if (!layer) return;
  layer->m_tool = tool;
  layer->UpdateCursor();
}
}  // namespace

void ctrlPresentThumbnail::SetPenTool() {
  SetTool(OverlayLayer(), DrawingLayer::kPen);
  SetTool(&m_drawingLayer, DrawingLayer::kPen);
}

void ctrlPresentThumbnail::SetEraserTool() {
  SetTool(OverlayLayer(), DrawingLayer::kEraser);
  SetTool(&m_drawingLayer, DrawingLayer::kEraser);
}

void ctrlPresentThumbnail::SetPointerTool() {
  SetTool(OverlayLayer(), DrawingLayer::kPointer);
  SetTool(&m_drawingLayer, DrawingLayer::kPointer);
}

void ctrlPresentThumbnail::ClearDrawing() {
  if (DrawingLayer* layer = OverlayLayer()) layer->Clear();
  if (m_overlay && m_overlay->m_hWnd) m_overlay->Invalidate(FALSE);
  m_drawingLayer.Clear();
  if (m_hWnd) Invalidate(FALSE);
}
