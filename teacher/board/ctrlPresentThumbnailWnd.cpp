// The grid's window: geometry, back buffer, painting, scrolling and the mouse.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "picture/image.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/CHtmlPicupDraw.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/board/presentThumbnailThread.h"

namespace {

const char kSource[] = "ctrlPresentThumbnailWnd.cpp";
// The least text height of a caption in pixels, before the padding of 8 that SetNameLines adds.
constexpr int kMinCaptionText = 14;
constexpr int kCheckBox = 14;

bool CellHasWork(const ThumbnailCell& cell) { return !cell.m_itemPath.IsEmpty(); }

// 1 April 00:00 local time of the current school year, as a UTC file time.
uint64_t SchoolYearStart() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  SYSTEMTIME start = {};
  // January to March still belong to the school year that began the April before.
  start.wYear = static_cast<WORD>(now.wMonth <= 3 ? now.wYear - 1 : now.wYear);
  start.wMonth = 4;
  start.wDay = 1;
  FILETIME local, utc;
  SystemTimeToFileTime(&start, &local);
  LocalFileTimeToFileTime(&local, &utc);
  return FileTimeValue(utc);
}

}  // namespace

// Replaces what the object held. Afterwards either both the device context and the bitmap exist or
// neither does, so a false result leaves nothing to clean up.
bool UraDC::Create(HDC compatible, int width, int height) {
  Release();
  m_dc = CreateCompatibleDC(compatible);
  m_bitmap = CreateCompatibleBitmap(compatible, std::max(1, width), std::max(1, height));
  if (!m_dc || !m_bitmap) {
    Release();
    return false;
  }
  m_oldBitmap = SelectObject(m_dc, m_bitmap);
  m_width = width;
  m_height = height;
  return true;
}

// A bitmap cannot be deleted while it is selected, so the old one is put back first. Works on a
// half-made or already released object too.
void UraDC::Release() {
  if (m_dc && m_oldBitmap) SelectObject(m_dc, m_oldBitmap);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_dc) DeleteDC(m_dc);
  m_dc = nullptr;
  m_bitmap = nullptr;
  m_oldBitmap = nullptr;
  m_width = m_height = 0;
}

BEGIN_MESSAGE_MAP(ctrlPresentThumbnail, strokeViewerHelper)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_APP, OnRenderDoneMessage)
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL ctrlPresentThumbnail::CreateGrid(CWnd* parent, const RECT& rect) {
  // Creating the window runs OnCreate, which loads the lesson, so the folder has to be known
  // before.
  FindLessonFolder();
  // Windows sends double clicks only to a class with CS_DBLCLKS.
  LPCTSTR wndClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                         reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr);
  return CreateEx(WS_EX_CLIENTEDGE, wndClass, "TavLumoraBOARD_VIEW", 0x52230000, rect, parent,
                  kGridControlId);
}

// A result of -1 makes the window creation fail. The reference time and the cells must both be
// there before UpdateNewMarks compares them.
int ctrlPresentThumbnail::OnCreate(LPCREATESTRUCT create) {
  if (strokeViewerHelper::OnCreate(create) == -1) return -1;
  if (!StartWorker(m_hWnd)) return -1;
  m_refTime = SchoolYearStart();
  if (LoadLesson() == -1) return -1;
  UpdateNewMarks(false);
  m_fixedGrid = false;
  // 180 by 106 differs from these zeros, so SetCellSize treats it as a new size.
  m_cellWidth = m_cellHeight = 0;
  SetCellSize(180, 106, false);
  SetFrame(1, RGB(0, 0, 0));
  SetBackgroundColour(GetSysColor(COLOR_WINDOW));
  m_captionMode = -1;
  SetNameLines(0, false);
  // SetSelectionDisplay(false) below restores from these three, so they need their values first.
  m_savedCellWidth = 180;
  m_savedCellHeight = 106;
  m_savedCaptionMode = 0;
  // SetSelectionDisplay returns early if nothing changes. Seeming to leave the selection display
  // makes it build the back buffer, the sizes and the scroll bar.
  m_selectionDisplay = true;
  SetSelectionDisplay(false, true);
  return 0;
}

void ctrlPresentThumbnail::OnDestroy() {
  // A board closed in the selection display would otherwise leave the overlay behind.
  DestroyOverlay();
  CloseViewerProcesses();
  // Puts a dragged cell back into m_cells so that ClearCells reaches it.
  PutBackDraggedCell();
  ReleaseWindowTarget();
  // The worker's replies carry cell pointers, so it stops before the cells go.
  StopWorker();
  m_dragImage.Release();
  m_dragSaved.Release();
  ClearCells();
  ReleaseSelectionSurfaces();
  if (m_backBuffer) {
    SelectObject(m_backBuffer, m_backOldBitmap);
    DeleteObject(m_backBitmap);
    DeleteDC(m_backBuffer);
    m_backBuffer = nullptr;
    m_backBitmap = nullptr;
  }
  strokeViewerHelper::OnDestroy();
}

void ctrlPresentThumbnail::SetBackgroundColour(COLORREF colour) {
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
  m_backgroundColour = colour;
  m_backgroundBrush = CreateSolidBrush(colour);
}

// A snapshot of the sizes, the window and the scroll position. It is built anew for each use,
// because a copy kept across a scroll or a resize would give wrong places.
GridGeometry ctrlPresentThumbnail::Geometry() const {
  GridGeometry g;
  g.cellWidth = m_cellWidth;
  g.cellHeight = m_cellHeight;
  g.frameWidth = m_frameWidth;
  g.captionHeight = m_captionHeight;
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  g.clientWidth = client.right;
  g.clientHeight = client.bottom;
  g.columns = GetColumns();
  g.scrollPos = m_scrollPos;
  g.shownCount = static_cast<int>(const_cast<ctrlPresentThumbnail*>(this)->Shown().size());
  return g;
}

// The fixed column count holds for the grid alone; the selection display takes as many columns as
// fit. A cell of 180 with a frame of 1 needs 180 + 2 + 8 = 190 pixels.
int ctrlPresentThumbnail::GetColumns() const {
  if (m_fixedGrid && !m_selectionDisplay && m_gridCols > 0) return m_gridCols;
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return GridGeometry::ColumnsFor(client.right, m_cellWidth + 2 * m_frameWidth + 8);
}

// False means that the worker did not take the size. With a new size the thumbnails of the shown
// list are due again, so a caller that switches the display has to change m_selectionDisplay
// before coming here.
bool ctrlPresentThumbnail::SetCellSize(int width, int height, bool redraw) {
  bool told = true;
  if (width != m_cellWidth || height != m_cellHeight) {
    m_cellWidth = width;
    m_cellHeight = height;
    if (m_worker) told = m_worker->SetCanvasSize(width, height);
    for (ThumbnailCell* cell : Shown()) cell->m_state = ThumbnailToRender;
  } else if (m_worker) {
    told = m_worker->SetCanvasSize(width, height);
  }
  if (redraw) RedrawAll();
  return told;
}

void ctrlPresentThumbnail::LayoutCells(int cols, int rows, bool redraw) {
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  SIZE size = LayoutCellSize(client.right, client.bottom, cols, rows, m_frameWidth, m_captionHeight);
  SetCellSize(size.cx, size.cy, redraw);
}

void ctrlPresentThumbnail::SetGridSize(bool fixed, int cols, int rows, bool redraw) {
  if (fixed == m_fixedGrid && cols == m_gridCols && rows == m_gridRows) return;
  m_fixedGrid = fixed;
  m_gridCols = cols;
  m_gridRows = rows;
  LayoutCells(cols, rows, redraw);
}

// PaintCells frames new work with the solid pen and other cells with the dotted one. Both take the
// frame's width, at least 1.
void ctrlPresentThumbnail::CreatePens() {
  if (m_solidPen) DeleteObject(m_solidPen);
  if (m_dottedPen) DeleteObject(m_dottedPen);
  LOGBRUSH lb = {BS_SOLID, m_frameColor, 0};
  m_solidPen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, std::max(1, m_frameWidth), &lb, 0, nullptr);
  m_dottedPen = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, std::max(1, m_frameWidth), &lb, 0, nullptr);
}

void ctrlPresentThumbnail::SetFrame(int width, COLORREF colour) {
  // Testing the pen too makes the first call create the pens even if width and colour already
  // match.
  if (width == m_frameWidth && colour == m_frameColor && m_solidPen) return;
  m_frameWidth = width;
  m_frameColor = colour;
  CreatePens();
}

// Mode 0 shows numbers, 1 the caption and name on one line, and other values become 2, two lines.
// The caption height is measured with a sample of one or two lines; the font is kept, as
// PaintCells draws with it.
bool ctrlPresentThumbnail::SetNameLines(int mode, bool redraw) {
  if (mode == m_captionMode) return true;
  const char* sample = "a";
  if (mode < 0 || mode > 1) {
    mode = 2;
    sample = "a\nb";
  }
  if (!m_captionFont) {
    LOGFONTA lf = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_captionFont = CreateFontIndirectA(&lf);
    if (!m_captionFont) return false;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m_captionFont);
  RECT r = {0, 0, 1000, 0};
  int height = DrawTextA(dc, sample, -1, &r, DT_WORDBREAK | DT_NOCLIP | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  m_captionHeight = std::max(height, kMinCaptionText) + 8;
  m_captionMode = mode;
  if (redraw) RedrawAll();
  return true;
}

void ctrlPresentThumbnail::FitGrid(int* cols, int* rows, const RECT& rect, int count) {
  int n = count > 0 ? count : static_cast<int>(Shown().size());
  FitGridFor(rect.right - rect.left, rect.bottom - rect.top, n, m_frameWidth, m_captionHeight, cols, rows);
}

// Besides the answer it leaves the hit rectangle in m_dragHit, from which OnMouseMove starts a
// drag. A miss keeps the former one.
int ctrlPresentThumbnail::HitTestCell(CPoint point, bool* inCaption) {
  RECT hit;
  int index = Geometry().HitTest(point, inCaption, &hit);
  if (index >= 0) m_dragHit = hit;
  return index;
}

bool ctrlPresentThumbnail::GetCellRect(int index, RECT* rect) const { return Geometry().CellRect(index, rect); }

bool ctrlPresentThumbnail::GetPictureRect(int index, RECT* rect) const {
  if (!GetCellRect(index, rect)) return false;
  rect->left += m_frameWidth + 4;
  rect->top += m_frameWidth;
  rect->right = rect->left + m_cellWidth;
  rect->bottom = rect->top + m_cellHeight;
  return true;
}

// The bar counts rows, not pixels. 10 cells in 4 columns give a maximum of 9 / 4 = 2; with 2 rows
// to a page the highest position is 2 - 2 + 1 = 1, and a scroll position beyond it is pulled back.
void ctrlPresentThumbnail::UpdateScrollBar(bool redraw) {
  if (!m_hWnd) return;
  int count = static_cast<int>(Shown().size());
  if (count > 0) {
    GridGeometry g = Geometry();
    int page = std::max(1, g.PitchY() > 0 ? g.clientHeight / g.PitchY() : 1);
    int maximum = (count - 1) / std::max(1, g.columns);
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, maximum,
                     static_cast<UINT>(page), 0, 0};
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    ::ShowScrollBar(m_hWnd, SB_VERT, maximum >= page);
    int highest = std::max(0, maximum - page + 1);
    if (m_scrollPos > highest) {
      m_scrollPos = highest;
      ::SetScrollPos(m_hWnd, SB_VERT, m_scrollPos, TRUE);
    }
  } else {
    ::ShowScrollBar(m_hWnd, SB_VERT, FALSE);
    m_scrollPos = 0;
  }
  if (redraw) RedrawAll();
}

void ctrlPresentThumbnail::OnVScroll(UINT code, UINT, CScrollBar*) {
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(m_hWnd, SB_VERT, &si);
  int pos = ScrollPositionFor(static_cast<int>(code), m_scrollPos, si.nMax, static_cast<int>(si.nPage),
                              si.nTrackPos);
  if (pos == m_scrollPos) return;
  // The grid can shift its back buffer and paint just what came into view; where that is refused,
  // everything is redrawn at the new position.
  if (!ScrollBackBuffer(pos)) {
    m_scrollPos = pos;
    ::SetScrollPos(m_hWnd, SB_VERT, pos, TRUE);
    RedrawAll();
    if (m_selectionDisplay) StepStrokesAll(0);  // the strokes at the cells' new places
  }
}

BOOL ctrlPresentThumbnail::OnMouseWheel(UINT, short delta, CPoint) {
  // One row for each message, however large delta is. Posting leaves the work to OnVScroll.
  if (delta != 0) PostMessage(WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
  return TRUE;
}

// False leaves the scroll position untouched, and OnVScroll then sets it itself.
bool ctrlPresentThumbnail::ScrollBackBuffer(int newPos) {
  // The selection display is composed afresh (backgrounds and strokes) at every scroll.
  if (!m_backBuffer || m_selectionDisplay) return false;
  int oldPos = m_scrollPos;
  m_scrollPos = newPos;
  ::SetScrollPos(m_hWnd, SB_VERT, newPos, TRUE);
  if (newPos == oldPos) return true;
  GridGeometry g = Geometry();
  // Down is positive: from row 1 to row 2 with a pitch of 130, dy is 130 and the picture moves up
  // by 130 pixels. The margin at the top is not moved.
  int dy = (newPos - oldPos) * g.PitchY();
  int height = g.clientHeight - kGridMargin;
  if (dy > 0)
    BitBlt(m_backBuffer, 0, kGridMargin, g.clientWidth, height - dy, m_backBuffer, 0, kGridMargin + dy, SRCCOPY);
  else
    BitBlt(m_backBuffer, 0, kGridMargin - dy, g.clientWidth, height + dy, m_backBuffer, 0, kGridMargin, SRCCOPY);
  int first, end;
  CellsToRepaintAfterScroll(g, oldPos, newPos, &first, &end);
  // The band the copy left behind is cleared first; the cells then paint over it. Going
  // down it starts at the first repainted row (the row cut at the bottom before), not
  // higher: a whole row above it would be cleared and never painted again.
  int firstRowTop = kGridMargin + (first / std::max(1, g.columns) - newPos) * g.PitchY();
  RECT band = dy > 0 ? RECT{0, std::max(kGridMargin, firstRowTop), g.clientWidth, g.clientHeight}
                     : RECT{0, kGridMargin, g.clientWidth, kGridMargin - dy};
  FillRect(m_backBuffer, &band, m_backgroundBrush);
  if (end > first) PaintCells(m_backBuffer, first, end - first, false);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

void ctrlPresentThumbnail::RedrawAll() {
  if (!m_hWnd) return;
  if (m_backBuffer) PaintCells(m_backBuffer, 0, -1, false);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Marks the shown thumbnails as due; PaintCells asks the worker for them when it next draws the
// cells.
void ctrlPresentThumbnail::ResetThumbnails(bool redraw) {
  for (ThumbnailCell* cell : Shown()) cell->m_state = ThumbnailToRender;
  if (redraw) RedrawAll();
}

// The back buffer follows the client size exactly, and one of another size is thrown away. The
// selection display needs more: a pen layer, either the overlay's or the grid's own, and the
// bitmap for the backgrounds.
void ctrlPresentThumbnail::PrepareSurfaces(bool selectionDisplay) {
  if (!m_hWnd) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (m_backBuffer && (m_backSize.cx != client.right || m_backSize.cy != client.bottom)) {
    SelectObject(m_backBuffer, m_backOldBitmap);
    DeleteObject(m_backBitmap);
    DeleteDC(m_backBuffer);
    m_backBuffer = nullptr;
  }
  if (!m_backBuffer) {
    HDC screen = ::GetDC(m_hWnd);
    m_backBuffer = CreateCompatibleDC(screen);
    // Made from the window's context, because a bitmap compatible with a fresh memory context
    // would be monochrome.
    m_backBitmap = CreateCompatibleBitmap(screen, std::max(1L, client.right), std::max(1L, client.bottom));
    ::ReleaseDC(m_hWnd, screen);
    m_backOldBitmap = SelectObject(m_backBuffer, m_backBitmap);
    SetBkMode(m_backBuffer, TRANSPARENT);
    SetStretchBltMode(m_backBuffer, HALFTONE);
    SelectObject(m_backBuffer, GetStockObject(HOLLOW_BRUSH));
    m_backSize = {client.right, client.bottom};
    FillRect(m_backBuffer, &client, m_backgroundBrush);
  }
  if (selectionDisplay) {
    bool textMarking;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      textMarking = theApp.m_textMode == 1 && !theApp.m_sessionId.IsEmpty();
    }
    // The cells' browser views would hide the grid's own layer: the overlay draws above them.
    if (textMarking && !m_overlay) CreateOverlay(this);
    if (!m_overlay) m_drawingLayer.Create(m_hWnd);
    PrepareSelectionSurfaces(client.right, client.bottom);
  }
}

// BeginPaint and EndPaint run on each path, since they also clear the update region; without them
// WM_PAINT would come again and again.
void ctrlPresentThumbnail::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_selectionDisplay) {
    if (ShowsShareMarks())
      FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));  // the views cover it
    else
      RenderToWindow();
  } else if (m_backBuffer)
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
           ps.rcPaint.bottom - ps.rcPaint.top, m_backBuffer, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

// Reports the background as erased without touching it, which avoids flicker; OnPaint covers the
// area.
BOOL ctrlPresentThumbnail::OnEraseBkgnd(CDC*) { return TRUE; }

// Surfaces of the new size come first, because the repaint in UpdateScrollBar draws on them.
void ctrlPresentThumbnail::OnSize(UINT type, int cx, int cy) {
  strokeViewerHelper::OnSize(type, cx, cy);
  if (m_overlay) m_overlay->MoveSurface();
  PlaceController(cx, cy);
  PrepareSurfaces(m_selectionDisplay);
  if (m_fixedGrid && !m_selectionDisplay) LayoutCells(m_gridCols, m_gridRows, false);
  UpdateScrollBar(true);
  if (m_selectionDisplay) StepStrokesAll(0);  // a new layer, or cells in new places
}

LRESULT ctrlPresentThumbnail::OnRenderDoneMessage(WPARAM success, LPARAM cell) {
  OnRenderDone(success, cell);
  return 0;
}

int ctrlPresentThumbnail::FindShownIndex(ThumbnailCell* cell) {
  std::vector<ThumbnailCell*>& shown = Shown();
  auto it = std::find(shown.begin(), shown.end(), cell);
  return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
}

// Paints count cells from first on, or the rest if count is negative, as far as they are visible.
// In the selection display a call without backgroundOnly goes to ComposeSelectionBackground, which
// calls back with it set. Each cell gets its back colour, its work, the frame and the caption.
void ctrlPresentThumbnail::PaintCells(HDC dc, int first, int count, bool backgroundOnly) {
  if (!dc || !m_hWnd) return;
  if (m_selectionDisplay && !backgroundOnly) {
    ComposeSelectionBackground(first, count);
    return;
  }
  std::vector<ThumbnailCell*>& shown = Shown();
  GridGeometry g = Geometry();
  int n = static_cast<int>(shown.size());
  if (count < 0) count = n - first;
  int emphasis = theApp.m_emphasisState;
  bool pickup = theApp.GetProfileString("socialboad", "unitbackcolor", "pickup").CompareNoCase("pickup") == 0;
  HGDIOBJ oldFont = SelectObject(dc, m_captionFont);
  HGDIOBJ oldPen = SelectObject(dc, m_solidPen);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  int px = g.PitchX(), py = g.PitchY();
  int begin = g.columns * m_scrollPos;
  int stop = std::min(n, g.columns * (g.VisibleRows() + m_scrollPos));
  // Starts as the whole client area and loses the rectangle of each visible cell, painted or not.
  // The fill at the end thus spares cells outside the range, whose earlier picture stays.
  HRGN clip = CreateRectRgn(0, 0, g.clientWidth, g.clientHeight);
  bool shareMarks = ShowsShareMarks();
  double screenScale = 1.0;
  if (shareMarks) {
    if (HDC screen = ::GetDC(nullptr)) {
      screenScale = GetDeviceCaps(screen, LOGPIXELSX) / 96.0;
      ::ReleaseDC(nullptr, screen);
    }
  }
  ThumbnailCell* firstOfPass = nullptr;
  std::vector<ThumbnailCell*> requested;  // render jobs posted by this pass
  int x = kGridMargin, y = kGridMargin, column = 0;
  for (int i = begin; i < stop && y < g.clientHeight; ++i) {
    RECT cellRect = {x, y, x + px, y + py};
    if (i >= first && i < first + count) {
      ThumbnailCell* cell = shown[i];
      if (!firstOfPass) firstOfPass = cell;
      HBRUSH back = m_backgroundBrush;
      // In the selection display the colour marks show only if the setting says pickup; the grid
      // shows them whatever the setting.
      if (emphasis >= 1 && !(!pickup && m_selectionDisplay)) {
        int c = cell->m_selectColour >= 0 && cell->m_selectColour <= 7 ? cell->m_selectColour : 7;
        back = m_selectBrushes[c];
      }
      FillRect(dc, &cellRect, back);
      RECT area = {x + m_frameWidth + 4, y + m_frameWidth, 0, 0};
      area.right = area.left + m_cellWidth;
      area.bottom = area.top + m_cellHeight;
      if (CellHasWork(*cell)) {
        std::string path = cell->m_itemPath.GetString();
        // The ending that UpdateTextMarkingSubmissions gives to a submission known only from the
        // server.
        bool action = path.size() >= 7 && _stricmp(path.c_str() + path.size() - 7, ".action") == 0;
        // The order of the cases matters: a work with strokes gets just its background here and no
        // thumbnail, as the replay draws the strokes over it.
        if (backgroundOnly && !theApp.AreaZoomed() && cell->m_strokes.GetStrokeCount() > 0) {
          PaintStrokeBackground(dc, cell, firstOfPass, area);
        } else if (!m_selectionDisplay && action) {
          HBRUSH cyan = CreateSolidBrush(RGB(0, 255, 255));
          FillRect(dc, &cellRect, cyan);
          DeleteObject(cyan);
          RECT text = area;
          DrawTextA(dc, "提出済み。", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else if (shareMarks) {
          ShowShareMarks(cell, area, screenScale);
        } else if (cell->m_state == ThumbnailReady) {
          Image picture;
          if (picture.LoadFile(cell->m_thumbnailPath.GetString(), true, 1)) {
            // The worker renders at the cell's size: then no filtering is needed.
            bool same = picture.Width() == m_cellWidth && picture.Height() == m_cellHeight;
            int oldStretch = same ? SetStretchBltMode(dc, COLORONCOLOR) : 0;
            picture.Draw(dc, area.left, area.top, m_cellWidth, m_cellHeight);
            if (same) SetStretchBltMode(dc, oldStretch);
          }
        } else if (cell->m_state == ThumbnailToRender && m_worker) {
          CString background;
          if (MemberBackground(cell, requested, &background)) {
            // RequestRender counts positions in m_cells, while i counts in the shown list.
            int position = static_cast<int>(std::find(m_cells.begin(), m_cells.end(), cell) - m_cells.begin());
            // Cells with a job posted in this pass are remembered, so MemberBackground can empty
            // them if a later cell turns out to have its own background.
            if (RequestRender(position, &background)) requested.push_back(cell);
          }
        }
      }
      // Frame: solid for new work, dotted otherwise.
      RECT frame = {area.left - (m_frameWidth + 1) / 2, area.top - (m_frameWidth + 1) / 2,
                    area.right + m_frameWidth / 2 + 1, area.bottom + m_frameWidth / 2 + 1};
      SelectObject(dc, cell->m_new ? m_solidPen : m_dottedPen);
      // Rectangle fills with the selected brush; the hollow one keeps the picture visible.
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
      Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
      SelectObject(dc, oldBrush);
      // Caption band.
      RECT band = {x + 4, y + 2 * m_frameWidth + m_cellHeight + 4, x + px - 4, y + py};
      CString text;
      // The number shown in mode 0 is the place in the shown list, so a cell's number changes when
      // the grid is sorted.
      if (m_captionMode == 1)
        text.Format("%s　%s", cell->m_caption, cell->m_displayName);
      else if (m_captionMode == 2)
        text.Format("%s\n%s", cell->m_caption, cell->m_displayName);
      else
        text.Format("%d", i + 1);
      SetTextColor(dc, RGB(0, 0, 0));
      if (m_captionMode == 1) {
        DrawTextA(dc, text, -1, &band, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
      } else {
        RECT measure = {0, 0, band.right - band.left, 0};
        int height = DrawTextA(dc, text, -1, &measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        int width = measure.right - measure.left;
        if (m_selectionDisplay) {
          RECT r = {band.left + std::max(0L, (band.right - band.left - width) / 2), band.top, band.right, band.bottom};
          DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        } else {
          // The box, a gap of 8 and the text are centred as one: a band of 182 and a text of 60
          // give (182 - 60 - 14 - 8) / 2 = 50. If the text is too wide, the box starts at the left
          // edge.
          int offset = std::max(0L, (band.right - band.left - width - kCheckBox - 8) / 2);
          int boxLeft = band.left + offset;
          int line = m_captionMode == 2 ? (height + 1) / 2 : height;
          line = std::max(line, kCheckBox);
          RECT box = {boxLeft, band.top + (line - kCheckBox) / 2, boxLeft + kCheckBox,
                      band.top + (line - kCheckBox) / 2 + kCheckBox};
          DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (cell->m_picked ? DFCS_CHECKED : 0));
          RECT r = {boxLeft + kCheckBox + 8, band.top, band.right, band.bottom};
          DrawTextA(dc, text, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        }
      }
    }
    HRGN cellRegion = CreateRectRgnIndirect(&cellRect);
    CombineRgn(clip, clip, cellRegion, RGN_DIFF);
    DeleteObject(cellRegion);
    x += px;
    if (++column >= g.columns) {
      column = 0;
      x = kGridMargin;
      y += py;
    }
  }
  // The area outside the cells gets the background; the clip keeps the cells.
  SelectClipRgn(dc, clip);
  RECT all = {0, 0, g.clientWidth, g.clientHeight};
  FillRect(dc, &all, m_backgroundBrush);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
}

// --- mouse ---

void ctrlPresentThumbnail::EndDrag() {
  m_dragImage.Release();
  m_dragSaved.Release();
  // Only forgets the pointer: a caller that still holds a dragged cell has to insert it into
  // m_cells before.
  m_draggedCell = nullptr;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at once
  // and OnCaptureChanged must see no drag.
  m_dragSource = -1;
  m_lastDrawn = {-1000, -1000};
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Cancels a drag in progress; without one it merely forgets the pressed cell. Methods that need
// the complete list call it first.
void ctrlPresentThumbnail::PutBackDraggedCell() {
  if (m_draggedCell) {
    int at = std::clamp(m_dragSource, 0, static_cast<int>(m_cells.size()));
    m_cells.insert(m_cells.begin() + at, m_draggedCell);
    m_draggedCell = nullptr;
    if (m_hWnd && GetParent()) GetParent()->PostMessage(WM_COMMAND, kGridManualOrder, 0);
  }
  if (m_dragSource >= 0 || m_dragImage.m_dc) {
    // Restore the picture under the drag image before it goes.
    if (m_lastDrawn.x != -1000 && m_hWnd) RedrawAll();
    EndDrag();
  }
  m_pressedIndex = -1;
}

void ctrlPresentThumbnail::OnCaptureChanged(CWnd*) {
  // Capture lost mid-drag (another window, a box): nobody may vanish from the grid.
  if (m_dragSource >= 0 || m_draggedCell) PutBackDraggedCell();
}

void ctrlPresentThumbnail::OnLButtonDown(UINT, CPoint point) {
  if (m_selectionDisplay) {
    SetFocus();
    return;
  }
  PutBackDraggedCell();
  bool caption = false;
  int index = HitTestCell(point, &caption);
  CWnd* parent = GetParent();
  // A caption click picks at once. A press on the picture is only remembered, since it may become
  // a drag, and is decided in OnLButtonUp.
  if (index >= 0 && caption) {
    SelectCells(index, -1);
    if (parent) parent->PostMessage(WM_COMMAND, kGridSortRequest, 0);
  } else {
    m_pressedIndex = index;
  }
  if (parent) parent->PostMessage(WM_COMMAND, MAKEWPARAM(kGridControlId, 0), reinterpret_cast<LPARAM>(m_hWnd));
  SetFocus();
}

// Draws straight on the window and leaves the back buffer alone. The pixels under the former place
// return before the new place is saved, or the saved picture would contain the drag image itself.
void ctrlPresentThumbnail::DragBackground(POINT at, bool restoreOnly) {
  HDC dc = ::GetDC(m_hWnd);
  if (m_lastDrawn.x != -1000)
    BitBlt(dc, m_lastDrawn.x, m_lastDrawn.y, m_dragSaved.m_width, m_dragSaved.m_height, m_dragSaved.m_dc, 0, 0, SRCCOPY);
  if (!restoreOnly) {
    BitBlt(m_dragSaved.m_dc, 0, 0, m_dragSaved.m_width, m_dragSaved.m_height, dc, at.x, at.y, SRCCOPY);
    BitBlt(dc, at.x, at.y, m_dragImage.m_width, m_dragImage.m_height, m_dragImage.m_dc, 0, 0, SRCCOPY);
    m_lastDrawn = at;
  }
  ::ReleaseDC(m_hWnd, dc);
}

void ctrlPresentThumbnail::OnMouseMove(UINT flags, CPoint point) {
  if (m_selectionDisplay || !(flags & MK_LBUTTON)) return;
  if (m_dragSource < 0) {
    bool caption = false;
    int index = HitTestCell(point, &caption);
    if (index < 0 || caption) return;
    int w = m_dragHit.right - m_dragHit.left, h = m_dragHit.bottom - m_dragHit.top;
    HDC dc = ::GetDC(m_hWnd);
    bool made = m_dragImage.Create(dc, w, h) && m_dragSaved.Create(dc, w, h);
    ::ReleaseDC(m_hWnd, dc);
    if (!made) {
      EndDrag();
      return;
    }
    // The hit rectangle counts from the first visible row; the window shows it at +4.
    int left = m_dragHit.left + kGridMargin, top = m_dragHit.top + kGridMargin;
    BitBlt(m_dragImage.m_dc, 0, 0, w, h, m_backBuffer, left, top, SRCCOPY);
    BitBlt(m_dragSaved.m_dc, 0, 0, w, h, m_backBuffer, left, top, SRCCOPY);
    m_lastDrawn = {-1000, -1000};
    m_dragSource = index;
    // Keeps the image at the same place under the pointer during the drag.
    m_grabOffset = {point.x - left, point.y - top};
    SetCapture();
    // Without exchange the cell leaves the list at once and the others close up, so until it is
    // inserted again m_cells is one short.
    if (!m_exchangeOnDrag && index < static_cast<int>(m_cells.size())) {
      m_draggedCell = m_cells[index];
      m_cells.erase(m_cells.begin() + index);
      if (GetParent()) GetParent()->PostMessage(WM_COMMAND, kGridManualOrder, 0);
    }
    return;
  }
  DragBackground({point.x - m_grabOffset.x, point.y - m_grabOffset.y}, false);
}

void ctrlPresentThumbnail::OnLButtonUp(UINT flags, CPoint point) {
  if (m_selectionDisplay) return;
  bool caption = false;
  int target = HitTestCell(point, &caption);
  // One of these held at the drop cancels it: the cell returns to its old place.
  bool modifier = (flags & (MK_CONTROL | MK_SHIFT | MK_RBUTTON | MK_MBUTTON)) != 0;
  int source = m_dragSource;
  // A drag dropped outside the cells or on a caption band moves nothing and picks nothing.
  bool droppedOffCells = false;
  if (source >= 0) {
    if (m_lastDrawn.x != -1000) DragBackground(m_lastDrawn, true);
    if (!modifier) {
      droppedOffCells = target < 0 || caption;
      if (!droppedOffCells) {
        if (m_draggedCell) {
          // The target counts in the shortened list. With A B C D, A dragged and dropped on D, now
          // at 2, gives B C A D.
          int at = std::min(target, static_cast<int>(m_cells.size()));
          m_cells.insert(m_cells.begin() + at, m_draggedCell);
          m_draggedCell = nullptr;
        } else if (source != target && source < static_cast<int>(m_cells.size()) &&
                   target < static_cast<int>(m_cells.size())) {
          // In exchange mode the cell stayed in the list, so the two just change places.
          std::swap(m_cells[source], m_cells[target]);
        }
        if (target != source) {
          if (theApp.m_emphasisState > 1) {
            theApp.m_emphasisState = 1;
            if (CWnd* parent = GetParent())
              if (HWND button = ::GetDlgItem(parent->m_hWnd, 1034)) ::InvalidateRect(button, nullptr, TRUE);
          }
          SaveSortingOrder();
        }
      } else if (m_draggedCell) {
        m_cells.insert(m_cells.begin() + std::min(source, static_cast<int>(m_cells.size())), m_draggedCell);
        m_draggedCell = nullptr;
        // Makes the test below take the plain repaint, as the order is unchanged.
        target = source;
      }
      if (target == source)
        RedrawAll();
      else if (GetParent())
        GetParent()->PostMessage(WM_COMMAND, kGridManualOrder, 0);
    } else if (m_draggedCell) {
      m_cells.insert(m_cells.begin() + std::min(source, static_cast<int>(m_cells.size())), m_draggedCell);
      m_draggedCell = nullptr;
      if (GetParent()) GetParent()->PostMessage(WM_COMMAND, kGridManualOrder, 0);
    }
  }
  int pressed = m_pressedIndex;
  m_pressedIndex = -1;
  m_dragSource = -1;
  EndDrag();
  // A plain click, or a drag dropped on the cell it began on, toggles the pick.
  if (pressed >= 0 && target == pressed && !droppedOffCells) SelectCells(pressed, -1);
}

void ctrlPresentThumbnail::OnLButtonDblClk(UINT, CPoint point) {
  bool caption = false;
  int index = HitTestCell(point, &caption);
  if (m_selectionDisplay) {
    // With a pen or the eraser a double click is drawing, not a request to open.
    if (index >= 0 && (CurrentTool() == DrawingLayer::kPointer || theApp.m_pickupFullScreenMode > 0)) OpenCell(index);
    return;
  }
  if (index < 0) return;
  if (caption) {
    // The second press arrives as a double click, so it has to toggle like the first for two quick
    // clicks to count as two.
    SelectCells(index, -1);
    if (GetParent())
      GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(kGridControlId, 0), reinterpret_cast<LPARAM>(m_hWnd));
    return;
  }
  // The first click of the double click toggled the cell: undo that, then open it.
  SelectCells(index, -1);
  OpenCell(index);
}
