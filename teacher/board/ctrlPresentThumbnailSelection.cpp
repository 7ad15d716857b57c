// The grid's selection display: the picked cells large, their backgrounds composed with
// GDI on a Direct2D target over a WIC bitmap, the strokes replayed over them by the
// viewer base, the pen layer on top, and the members' share marks in the text-marking
// context.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "classlib/file.h"
#include "classlib/htmlview.h"
#include "picture/image.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ShareMarkView.h"
#include "teacher/board/WorkItemFiles.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/connect/ActivityFolder.h"

namespace {

const char kSource[] = "ctrlPresentThumbnailSelection.cpp";
// The share-mark page is laid out for 1024 x 520.
constexpr double kShareMarkWidth = 1024.0;
constexpr double kShareMarkHeight = 520.0;

// Nulls the caller's pointer as well, so a second call does nothing.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Meant for sizes, which are not negative: 62.5 becomes 63.
int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

// A zoom set while the page is still loading is kept and applied by OnDocumentComplete.
void ShareMarkView::SetZoom(int percent) {
  m_zoom = percent;
  if (GetReadyState() == READYSTATE_COMPLETE) ApplyZoom();
}

void ShareMarkView::OnDocumentComplete(LPCTSTR) { ApplyZoom(); }

void ShareMarkView::ApplyZoom() {
  VARIANT in;
  VariantInit(&in);
  in.vt = VT_I4;
  in.lVal = m_zoom;
  ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr);
}

bool ctrlPresentThumbnail::ShowsShareMarks() const {
  if (!m_selectionDisplay) return false;
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_textMode == 1 && !theApp.m_sessionId.IsEmpty();
}

// The shared values are copied under the lock and formatted after it. The current time at the end
// makes addresses differ from second to second, so a cached page is not reused.
CString ctrlPresentThumbnail::ShareMarkUrl(const ThumbnailCell& cell) const {
  CString base, session, folder;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    base = theApp.m_serverBaseUrl;
    session = theApp.m_sessionId;
    folder = theApp.m_lessonFolder;
  }
  CString url;
  url.Format("%sclassworkteacher/lesson-reclog.action;jsessionid=%s?at=getSocialReadingShareMarkText"
             "&displayNoneLikedButton=true&classworkId=%d&studentId=%d&istime=%I64d",
             base.GetString(), session.GetString(), LastPathNumber(folder.GetString()), cell.m_userKey,
             static_cast<long long>(_time64(nullptr)));
  return url;
}

// The first call creates the browser view and loads the page; later calls only move or zoom it, so
// a repaint does not load it again.
void ctrlPresentThumbnail::ShowShareMarks(ThumbnailCell* cell, const RECT& area, double screenScale) {
  int width = area.right - area.left, height = area.bottom - area.top;
  // The page is scaled to fit both ways. An area of 512 by 390 at a screen scale of 1.25 gives
  // min(0.75, 0.5) * 1.25 * 100 = 62.5, so 63 percent.
  int zoom = RoundHalfUp(std::min(height / kShareMarkHeight, width / kShareMarkWidth) * screenScale * 100.0);
  if (!cell->m_textView) {
    auto* view = new ShareMarkView;
    if (!view->Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, this, 0)) {
      // The cell keeps no view after a failure, so the next paint tries again.
      delete view;
      LogWarn(FormatStdString("no share-mark view for member %d", cell->m_userKey), kSource, "ShowShareMarks");
      return;
    }
    cell->m_textView = view;
    READYSTATE state = view->GetReadyState();
    if (state == READYSTATE_LOADING || state == READYSTATE_INTERACTIVE) view->Stop();
    view->SetZoom(zoom);
    view->Navigate2(ShareMarkUrl(*cell));
    return;
  }
  // Converted to the grid's client coordinates, like area, so that the two can be compared.
  RECT now;
  ::GetWindowRect(cell->m_textView->m_hWnd, &now);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
  if (now.right - now.left != width) static_cast<ShareMarkView*>(cell->m_textView)->SetZoom(zoom);
  if (!EqualRect(&now, &area))
    ::SetWindowPos(cell->m_textView->m_hWnd, nullptr, area.left, area.top, width, height,
                   SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

// Sets the canvas size for the replay of a work's strokes: the size of the work's own picture,
// else the application's canvas, else the base size.
void ctrlPresentThumbnail::UpdateReplayCanvas(ThumbnailCell* cell) {
  // Read once per work: every composition of the backgrounds asks again.
  if (!cell->m_itemPath.IsEmpty() && cell->m_canvasSource == cell->m_itemPath &&
      cell->m_canvasSourceTime == cell->m_itemTime)
    return;
  // Kept before loading, so a file that cannot be read is not tried again until its path or time
  // changes.
  cell->m_canvasSource = cell->m_itemPath;
  cell->m_canvasSourceTime = cell->m_itemTime;
  Image picture;
  if (!cell->m_itemPath.IsEmpty() && picture.LoadFile(cell->m_itemPath.GetString(), true, 1) &&
      picture.Width() > 0 && picture.Height() > 0) {
    cell->m_cursor.m_canvasWidth = picture.Width();
    cell->m_cursor.m_canvasHeight = picture.Height();
  } else {
    cell->m_cursor.m_canvasWidth = theApp.m_canvasWidth > 0 ? theApp.m_canvasWidth : kBaseCanvasWidth;
    cell->m_cursor.m_canvasHeight = theApp.m_canvasHeight > 0 ? theApp.m_canvasHeight : kBaseCanvasHeight;
  }
}

// Picks the background file: the member's own if there is one, else the subject picture. False
// means that there is no own one and the subject picture must not take its place; the cell is then
// emptied and counts as without work until it is reloaded. The cells in others were handled
// earlier in the same pass.
bool ctrlPresentThumbnail::MemberBackground(ThumbnailCell* cell, const std::vector<ThumbnailCell*>& others,
                                            CString* background) {
  CString folder = CurrentLessonFolder();
  int lessonNumber = LastPathNumber(folder.GetString());
  CString name = GetMemberName(cell->m_seat, cell->m_itemPath);
  // Held to the end, since m_paintMode is tested and then changed.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  bool activityLesson = lessonNumber == theApp.m_activityNumber;
  if (!name.IsEmpty()) {
    if (activityLesson && theApp.m_paintMode != 4) {
      // Members' own backgrounds from now on: the cells this pass already drew are read
      // again at the next refresh, so they are drawn with their own backgrounds too.
      theApp.m_paintMode = 4;
      for (ThumbnailCell* other : others) {
        if (other == cell) continue;
        other->m_itemPath.Empty();
        other->m_itemTime = 0;
        other->m_backgroundTime = 0;
      }
    }
    background->Format("%s\\%s", folder.GetString(), name.GetString());
    return true;
  }
  if ((activityLesson && theApp.m_paintMode == 4) || theApp.m_lessonType == 4) {
    cell->m_itemPath.Empty();
    cell->m_itemTime = 0;
    cell->m_backgroundTime = 0;
    return false;
  }
  *background = m_subjectFile;
  return true;
}

void ctrlPresentThumbnail::PaintStrokeBackground(HDC dc, ThumbnailCell* cell, ThumbnailCell* firstOfPass,
                                                 const RECT& area) {
  UpdateReplayCanvas(cell);
  double canvasWidth = cell->m_cursor.m_canvasWidth, canvasHeight = cell->m_cursor.m_canvasHeight;
  // One scale for both directions keeps the canvas's shape: 1000 by 500 in an area of 400 by 300
  // gives min(0.6, 0.4) = 0.4.
  double s = std::min((area.bottom - area.top) / canvasHeight, (area.right - area.left) / canvasWidth);
  CString background;
  std::vector<ThumbnailCell*> others;
  if (firstOfPass) others.push_back(firstOfPass);
  if (!MemberBackground(cell, others, &background)) return;
  // Below display mode 3 the subject picture wins even over a member's own. The test comes after
  // MemberBackground, so that call's changes to the paint mode and the cells take effect either
  // way.
  if (!m_subjectFile.IsEmpty() && FileExists(m_subjectFile) && theApp.m_boardDisplayMode < 3)
    background = m_subjectFile;
  Image picture;
  if (background.IsEmpty() || !picture.LoadFile(background.GetString(), true, 1) || picture.Width() <= 0 ||
      picture.Height() <= 0) {
    // 0xFF000000 leaves the area unpainted; another colour fills just the part that the scaled
    // canvas covers.
    if (cell->m_backgroundColour != 0xFF000000) {
      RECT fill = {area.left, area.top, area.left + RoundHalfUp(canvasWidth * s),
                   area.top + RoundHalfUp(canvasHeight * s)};
      HBRUSH brush = CreateSolidBrush(cell->m_backgroundColour & 0xFFFFFF);
      FillRect(dc, &fill, brush);
      DeleteObject(brush);
    }
    return;
  }
  // The picture is fitted into the scaled canvas, not the area. In a scaled canvas of 400 by 200,
  // a picture of 800 by 200 gets min(1, 0.5) = 0.5 and is drawn 400 by 100.
  double o = std::min(canvasHeight * s / picture.Height(), canvasWidth * s / picture.Width());
  int width = RoundHalfUp(picture.Width() * o), height = RoundHalfUp(picture.Height() * o);
  int left = area.left;
  if (theApp.m_boardDisplayMode == 2) left += (area.right - area.left - width) / 2;
  int oldMode = SetStretchBltMode(dc, HALFTONE);
  picture.Draw(dc, left, area.top, width, height);
  SetStretchBltMode(dc, oldMode);
}

// The target draws into the bitmap, so it goes first.
void ctrlPresentThumbnail::ReleaseSelectionSurfaces() {
  SafeRelease(m_selectionTarget);
  SafeRelease(m_selectionBitmap);
}

// A bitmap is kept while it is large enough: one of 800 by 600 serves 700 by 500, but a width of
// 900 replaces it.
void ctrlPresentThumbnail::PrepareSelectionSurfaces(int width, int height) {
  if (m_selectionBitmap) {
    UINT w = 0, h = 0;
    if (FAILED(m_selectionBitmap->GetSize(&w, &h)) || static_cast<int>(w) < width || static_cast<int>(h) < height)
      ReleaseSelectionSurfaces();
  }
  if (!m_selectionBitmap && m_wicFactory) {
    // A target is bound to the bitmap it was made for and cannot serve the new one.
    SafeRelease(m_selectionTarget);
    if (FAILED(m_wicFactory->CreateBitmap(std::max(1, width), std::max(1, height), GUID_WICPixelFormat32bppBGR,
                                          WICBitmapCacheOnLoad, &m_selectionBitmap)))
      m_selectionBitmap = nullptr;
  }
  EnsureLayerBitmap(static_cast<UINT>(std::max(1, width)), static_cast<UINT>(std::max(1, height)));
}

// A lost target is made again and the drawing repeated once. After another failure the target is
// dropped, and the next call makes a new one.
void ctrlPresentThumbnail::ComposeSelectionBackground(int first, int count) {
  if (!m_selectionBitmap || !m_d2dFactory) return;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!m_selectionTarget) {
      // GetDC below needs a GDI-compatible target, and at 96 dpi one unit is one pixel.
      const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
          TargetType(), D2D1::PixelFormat(), 96.0f, 96.0f, D2D1_RENDER_TARGET_USAGE_GDI_COMPATIBLE);
      if (FAILED(m_d2dFactory->CreateWicBitmapRenderTarget(m_selectionBitmap, props, &m_selectionTarget))) {
        m_selectionTarget = nullptr;
        return;
      }
    }
    ID2D1GdiInteropRenderTarget* gdi = nullptr;
    if (FAILED(m_selectionTarget->QueryInterface(__uuidof(ID2D1GdiInteropRenderTarget),
                                                 reinterpret_cast<void**>(&gdi)))) {
      SafeRelease(m_selectionTarget);
      return;
    }
    m_selectionTarget->BeginDraw();
    HDC dc = nullptr;
    // The copy mode keeps the pixels already there, so cells outside the painted range survive.
    if (SUCCEEDED(gdi->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc))) {
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
      // With backgroundOnly set PaintCells draws itself; otherwise it would call back here without
      // end.
      PaintCells(dc, first, count, true);
      SelectObject(dc, oldBrush);
      // The device context has to be given back before drawing ends.
      gdi->ReleaseDC(nullptr);
    }
    gdi->Release();
    HRESULT hr = EndSelectionDraw(m_selectionTarget);
    if (SUCCEEDED(hr)) return;
    SafeRelease(m_selectionTarget);
    if (hr != static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) return;
  }
}

// Phase 0 draws the composed background and phase 1 the pen layer; in other phases nothing is
// drawn.
void ctrlPresentThumbnail::DrawLayer(ID2D1RenderTarget* target, int phase) {
  if (!target) return;  // phase 2: the bitmap below is made per frame, nothing is kept
  if (phase == 0) {
    ID2D1Bitmap* bitmap = nullptr;
    if (m_selectionBitmap && SUCCEEDED(target->CreateBitmapFromWicBitmap(m_selectionBitmap, nullptr, &bitmap))) {
      D2D1_SIZE_F size = bitmap->GetSize();
      target->DrawBitmap(bitmap, D2D1::RectF(0, 0, size.width, size.height), 1.0f,
                         D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
      bitmap->Release();
    } else {
      target->Clear(D2D1::ColorF(GetRValue(m_backgroundColour) / 255.0f, GetGValue(m_backgroundColour) / 255.0f,
                                 GetBValue(m_backgroundColour) / 255.0f, 1.0f));
    }
    return;
  }
  // The pen layer draws nothing before it is made: no device context is asked for then.
  if (phase != 1 || !m_drawingLayer.IsCreated()) return;
  ID2D1GdiInteropRenderTarget* gdi = nullptr;
  HDC dc = nullptr;
  HRESULT hr = target->QueryInterface(__uuidof(ID2D1GdiInteropRenderTarget), reinterpret_cast<void**>(&gdi));
  if (SUCCEEDED(hr)) hr = gdi->GetDC(D2D1_DC_INITIALIZE_MODE_COPY, &dc);
  if (SUCCEEDED(hr)) {
    m_drawingLayer.BlitTo(dc);
    gdi->ReleaseDC(nullptr);
  }
  SafeRelease(gdi);
  if (FAILED(hr) && !m_reportingLayerError) {
    // The box pumps messages: a repaint meanwhile must not open another.
    m_reportingLayerError = true;
    char text[512] = {};
    // Without a system text the box shows the code in hexadecimal.
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(hr),
                        0, text, sizeof text, nullptr))
      snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    theApp.ShowBox(text, MB_OK | MB_ICONERROR);
    m_reportingLayerError = false;
  }
}

void ctrlPresentThumbnail::CollectSources(std::vector<StrokeReplayCursor*>& sources) {
  if (!m_selectionDisplay) return;
  for (ThumbnailCell* cell : m_pickedCells) sources.push_back(&cell->m_cursor);
}

// These places must match the picture area in PaintCells, or the strokes would miss their
// backgrounds. Counting starts at the first visible row: with 3 columns and a scroll position of 2
// that is cell 6.
void ctrlPresentThumbnail::LayoutSources(ID2D1RenderTarget*, std::vector<SourcePlacement>& out) {
  if (!m_selectionDisplay) return;
  GridGeometry g = Geometry();
  int n = static_cast<int>(m_pickedCells.size());
  int left0 = m_frameWidth + 8;
  int x = left0, y = m_frameWidth + 4, column = 0;
  for (int i = std::max(0, g.columns * m_scrollPos); i < n && y < g.clientHeight; ++i) {
    out.push_back({&m_pickedCells[i]->m_cursor, x, y, m_cellWidth, m_cellHeight});
    x += g.PitchX();
    if (++column >= g.columns) {
      column = 0;
      x = left0;
      y += g.PitchY();
    }
  }
}

// A message that the layer handles ends here and does not reach the grid's own mouse methods.
BOOL ctrlPresentThumbnail::PreTranslateMessage(MSG* msg) {
  // With an overlay the mouse over the grid belongs to the overlay's layer.
  if (m_selectionDisplay && !m_overlay && msg->hwnd == m_hWnd && msg->message >= WM_MOUSEFIRST &&
      msg->message <= WM_MOUSELAST && m_drawingLayer.HandleMouseMessage(msg))
    return TRUE;
  return strokeViewerHelper::PreTranslateMessage(msg);
}

void ctrlPresentThumbnail::PlaceController(int width, int height) {
  HWND bar = m_controller ? m_controller->GetHwnd() : nullptr;
  if (!bar || !::IsWindow(bar)) return;
  RECT r;
  ::GetWindowRect(bar, &r);
  int barWidth = r.right - r.left, barHeight = r.bottom - r.top;
  int x = theApp.m_btnPosition == 1 ? 10 : width - barWidth - 10;
  // Puts the bar's middle at seven eighths of the height: with a height of 800 and a bar of 40, y
  // is 680 and the middle 700.
  int y = (7 * height - 4 * barHeight) / 8;
  ::SetWindowPos(bar, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The label follows the index in the shown list. A cell without a rectangle, or whose glyph is not
// drawn, is not counted.
int ctrlPresentThumbnail::LabelVisibleCells(int labelSet, int count) {
  int labelled = 0;
  DrawingLayer* layer = ActiveLayer();
  int n = std::min(count, static_cast<int>(Shown().size()));
  for (int i = 0; i < n && layer; ++i) {
    RECT rect;
    if (GetCellRect(i, &rect) && DrawLabelGlyph(layer, rect, labelSet, i)) ++labelled;
  }
  if (labelled && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return labelled;
}

BOOL ctrlPresentThumbnail::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  DrawingLayer* layer = ActiveLayer();
  // The layer chose its cursor when its tool or size changed; a tool without one keeps the
  // default.
  if (m_selectionDisplay && hitTest == HTCLIENT && layer && layer->m_tool >= 0 && layer->m_tool <= 2 &&
      layer->m_cursor) {
    ::SetCursor(layer->m_cursor);
    return TRUE;
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}
