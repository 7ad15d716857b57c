#include "teacher/tools/FULLSCREEN.h"

#include <gdiplus.h>

#include <algorithm>

#include "classlib/sync.h"
#include "picture/image.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CMessageYNC.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/app/screenCapture.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/board/strokeViewerHelper.h"
#include "teacher/connect/BoardScreens.h"
#include "teacher/tools/PictureSend.h"

namespace {

const char kSource[] = "FULLSCREEN.cpp";

// The freeze waits this long for the window and its caller's hidden windows to leave the
// screen before the copy.
constexpr unsigned kHideWaitMs = 500;

void Veil(HDC dc, int width, int height) {
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush white(Gdiplus::Color(0x80, 0xFF, 0xFF, 0xFF));
  graphics.FillRectangle(&white, 0, 0, width, height);
}

}  // namespace

bool ComputeZoomArea(const RECT& p, const RECT& s, bool active, const RECT& current, RECT* zoom) {
  const long long pw = p.right - p.left, ph = p.bottom - p.top;
  if (pw <= 0 || ph <= 0) return false;
  if (s.right <= p.left || s.left >= p.right || s.bottom <= p.top || s.top >= p.bottom) return false;
  long long left = std::max(0LL, 100 * (s.left - p.left) / pw - 1);
  long long top = std::max(0LL, 100 * (s.top - p.top) / ph - 1);
  long long right = std::min(100LL, 100 * (s.right - p.left) / pw + 1);
  long long bottom = std::min(100LL, 100 * (s.bottom - p.top) / ph + 1);
  const long long width = right - left, height = bottom - top;
  const long long side = std::max(width, height);  // a square in per cent
  if (width < height && left + side > 100) left = std::max(0LL, 100 - side);
  if (height < width && top + side > 100) top = std::max(0LL, 100 - side);
  long long zl = left, zt = top, zw = side, zh = side;
  if (active) {
    const long long cw = current.right - current.left, ch = current.bottom - current.top;
    zl = current.left + left * cw / 100;
    zt = current.top + top * ch / 100;
    zw = side * cw / 100 + 1;
    zh = side * ch / 100 + 1;
  }
  *zoom = {static_cast<LONG>(zl), static_cast<LONG>(zt), static_cast<LONG>(zl + zw), static_cast<LONG>(zt + zh)};
  return true;
}

BEGIN_MESSAGE_MAP(FULLSCREEN, CVariableDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  CLASSLIB_ON_VOID(WM_DESTROY, PopWindowStackOnDestroy)
END_MESSAGE_MAP()

FULLSCREEN::FULLSCREEN(CWnd* caller, CWnd* parent, int sendRequest, ctrlPresentThumbnail* grid,
                       strokeViewerHelper* player)
    : CVariableDialog(kFullScreenTemplate, parent),
      m_caller(caller),
      m_grid(grid),
      m_player(player),
      m_sendRequest(sendRequest % 1000) {
  bool textMode, zoomed;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode != 0;
    zoomed = theApp.m_areaZoomed;
  }
  if (textMode) {
    m_offerZoom = false;
  } else if (m_grid) {
    // A replay under way in the selection display has nothing still to zoom into.
    m_offerZoom = !(m_grid->IsSelectionDisplay() && m_grid->HasStrokes() && !zoomed && m_grid->GetPlayPosition() >= 0);
  } else if (m_player) {
    m_offerZoom = !(m_player->HasStrokes() && m_player->GetPlayPosition() >= 0);
  }
}

FULLSCREEN::~FULLSCREEN() {
  if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  if (m_captureDc) {
    SelectObject(m_captureDc, m_oldBitmap);
    DeleteDC(m_captureDc);
  }
  if (m_captureBitmap) DeleteObject(m_captureBitmap);
  if (m_veiledDc) {
    SelectObject(m_veiledDc, m_veiledOldBitmap);
    DeleteDC(m_veiledDc);
  }
  if (m_veiledBitmap) DeleteObject(m_veiledBitmap);
}

INT_PTR FULLSCREEN::DoModal() { return CDialog::DoModal(); }

void FULLSCREEN::OnOK() {}

BOOL FULLSCREEN::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindFullScreen);
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
  ShowWindow(SW_HIDE);
  BoardSleep(kHideWaitMs);

  if (!Freeze()) {
    LogWarn("画面を取り込めません", kSource, "OnInitDialog()");
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CRect& r = m_captureRect;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, r.left, r.top, r.Width(), r.Height(), SWP_SHOWWINDOW);
  UpdateWindow();
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_pendingWindowKind == WindowKindFullScreen) theApp.m_pendingWindowKind = 0;
  }
  return TRUE;
}

bool FULLSCREEN::Freeze() {
  POINT cursor = {0, 0};
  ::GetCursorPos(&cursor);
  HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXA info;
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return false;
  m_captureRect = theApp.m_taskBarCapOn ? info.rcMonitor : info.rcWork;
  const int width = m_captureRect.right - m_captureRect.left;
  const int height = m_captureRect.bottom - m_captureRect.top;
  if (width <= 0 || height <= 0) return false;

  HDC display = CreateDCA("DISPLAY", info.szDevice, nullptr, nullptr);
  if (!display) return false;
  m_captureBitmap = CreateDibSection(width, height, 24);
  m_veiledBitmap = CreateDibSection(width, height, 24);
  if (m_captureBitmap && m_veiledBitmap) {
    m_captureDc = CreateCompatibleDC(display);
    m_oldBitmap = SelectObject(m_captureDc, m_captureBitmap);
    // The display DC counts from the monitor's corner; CAPTUREBLT takes layered windows along.
    BitBlt(m_captureDc, 0, 0, width, height, display, m_captureRect.left - info.rcMonitor.left,
           m_captureRect.top - info.rcMonitor.top, SRCCOPY | CAPTUREBLT);
    m_veiledDc = CreateCompatibleDC(display);
    m_veiledOldBitmap = SelectObject(m_veiledDc, m_veiledBitmap);
    BitBlt(m_veiledDc, 0, 0, width, height, m_captureDc, 0, 0, SRCCOPY);
    Veil(m_veiledDc, width, height);
  }
  DeleteDC(display);
  return m_captureDc && m_veiledDc;
}

BOOL FULLSCREEN::OnEraseBkgnd(CDC*) { return TRUE; }

void FULLSCREEN::DrawBand(HDC dc) const {
  if (m_selection.IsRectEmpty()) return;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int oldRop = SetROP2(dc, R2_XORPEN);
  Rectangle(dc, m_selection.left + 1, m_selection.top + 1, m_selection.right - 1, m_selection.bottom - 1);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// What another window uncovered comes back from the frozen picture, never from the
// live screen.
void FULLSCREEN::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_veiledDc) {
    const RECT& u = ps.rcPaint;
    BitBlt(dc, u.left, u.top, u.right - u.left, u.bottom - u.top, m_veiledDc, u.left, u.top, SRCCOPY);
    if (!m_selection.IsRectEmpty()) {
      BitBlt(dc, m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height(), m_captureDc,
             m_selection.left, m_selection.top, SRCCOPY);
      DrawBand(dc);  // clipped to the repainted part: the band elsewhere stays as drawn
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

CPoint FULLSCREEN::Clamp(CPoint point) const {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  point.x = std::max<LONG>(client.left, std::min<LONG>(point.x, client.right));
  point.y = std::max<LONG>(client.top, std::min<LONG>(point.y, client.bottom));
  return point;
}

void FULLSCREEN::OnLButtonDown(UINT, CPoint point) {
  ClearSelection();
  m_selecting = true;
  m_anchor = point;
  m_selection = CRect(point, point);
  SetCapture();
}

void FULLSCREEN::OnMouseMove(UINT, CPoint point) {
  if (!m_selecting || !m_captureDc) return;
  point = Clamp(point);
  // On this window's own DC: the active window may be another one.
  HDC dc = ::GetDC(m_hWnd);
  DrawBand(dc);
  if (!m_selection.IsRectEmpty())
    BitBlt(dc, m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height(), m_veiledDc,
           m_selection.left, m_selection.top, SRCCOPY);
  m_selection = CRect(std::min(m_anchor.x, point.x), std::min(m_anchor.y, point.y), std::max(m_anchor.x, point.x),
                      std::max(m_anchor.y, point.y));
  BitBlt(dc, m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height(), m_captureDc,
         m_selection.left, m_selection.top, SRCCOPY);
  DrawBand(dc);
  ::ReleaseDC(m_hWnd, dc);
}

void FULLSCREEN::ClearSelection() {
  if (m_selection.IsRectEmpty() || !m_veiledDc) {
    m_selection = CRect();
    return;
  }
  HDC dc = ::GetDC(m_hWnd);
  BitBlt(dc, m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height(), m_veiledDc,
         m_selection.left, m_selection.top, SRCCOPY);
  ::ReleaseDC(m_hWnd, dc);
  m_selection = CRect();
}

void FULLSCREEN::OnLButtonUp(UINT, CPoint) {
  m_selecting = false;
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  if (m_selection.Width() < kFullScreenMinSelection || m_selection.Height() < kFullScreenMinSelection) {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_areaZoomed = false;
      theApp.m_zoomedArea = RECT{0, 0, 0, 0};
    }
    EndDialog(IDCANCEL);
    return;
  }
  CString question;
  question.Format("この領域を%sしますか？", theApp.m_autoSend > 0 ? "送信" : "保存");
  // Owned by this window, so the box stays above the topmost picture.
  CMessageYNC choice(question, m_offerZoom ? 1 : 0, this);
  const INT_PTR answer = choice.DoModal();

  auto setSendKind = [](int paintMode, bool strokes) {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_paintMode = paintMode;
    theApp.m_strokeFlag = strokes;
  };
  switch (answer) {
    case IDOK:
      setSendKind(1, false);
      EndDialog(SaveRegionImage() ? IDOK : IDCANCEL);
      break;
    case IDC_YNC_STROKE: {
      setSendKind(1, true);
      const bool sent = SaveRegionImage();
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_strokeFlag = false;
      }
      EndDialog(sent ? IDOK : IDCANCEL);
      break;
    }
    case IDC_YNC_WORKSHEET:
      m_sendRequest = 21;
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_worksheetFlag = true;
      }
      EndDialog(SaveRegionImage() ? IDOK : IDCANCEL);
      break;
    case IDC_YNC_BOARD:
      m_sendRequest = 900;
      SaveRegionImage();
      EndDialog(IDCANCEL);
      break;
    case IDC_YNC_ZOOM:
      if (ZoomSelection()) EndDialog(IDCANCEL);
      break;
    case IDC_YNC_IMAGE_ONLY:
      setSendKind(3, false);
      EndDialog(SaveRegionImage() ? IDOK : IDCANCEL);
      break;
    case 4:  // mark again
      ClearSelection();
      break;
    default:
      EndDialog(IDCANCEL);
      break;
  }
}

bool FULLSCREEN::SaveRegionImage() {
  CaptureSettings settings = CopyCaptureSettings(theApp);
  // The blackboard PC's folder for 900; a worksheet ("dist") also for a caller's kind 21.
  settings.target = m_sendRequest == 900 ? 1 : 0;
  settings.worksheetFlag = settings.worksheetFlag || m_sendRequest == 21;
  SavedCapture saved;
  if (!ScreenCapture::SaveScreenImage(m_captureDc, m_selection.Width(), m_selection.Height(), m_selection.top,
                                      m_selection.left, settings, &saved)) {
    LogWarn("領域を保存できません", kSource, "SaveRegionImage()");
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_worksheetFlag = false;
    }
    theApp.ShowPictureNotSaved(ScreenCapture::DestinationFolder(settings), this);
    return false;
  }
  return SendSavedPicture(theApp, this, saved, m_sendRequest);
}

bool FULLSCREEN::ZoomSelection() {
  const POINT origin = {m_captureRect.left, m_captureRect.top};
  RECT selection = {m_selection.left + origin.x, m_selection.top + origin.y, m_selection.right + origin.x,
                    m_selection.bottom + origin.y};
  RECT picture = {0, 0, 0, 0};
  if (m_grid && m_grid->m_hWnd) {
    POINT corners[2] = {{selection.left, selection.top}, {selection.right, selection.bottom}};
    int index = -1;
    for (POINT corner : corners) {
      ::ScreenToClient(m_grid->m_hWnd, &corner);
      index = m_grid->HitTestCell(CPoint(corner.x, corner.y));
      if (index >= 0) break;
    }
    if (index < 0) {
      CMessageBox box(this);
      box.ShowMessage(0, "複数の画面が領域に入っています。1個のアイテム内で拡大表示したい領域を指定してください。");
      ClearSelection();
      return false;
    }
    m_grid->GetPictureRect(index, &picture);
    ::MapWindowPoints(m_grid->m_hWnd, nullptr, reinterpret_cast<POINT*>(&picture), 2);
  } else if (m_pParentWnd && m_pParentWnd->m_hWnd) {
    ::GetClientRect(m_pParentWnd->m_hWnd, &picture);
    ::MapWindowPoints(m_pParentWnd->m_hWnd, nullptr, reinterpret_cast<POINT*>(&picture), 2);
  }
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  RECT zoom;
  if (!ComputeZoomArea(picture, selection, theApp.m_areaZoomed, theApp.m_zoomedArea, &zoom)) {
    lock.Unlock();
    ClearSelection();  // nothing of a work marked: mark again
    return false;
  }
  theApp.m_zoomedArea = zoom;
  theApp.m_areaZoomed = true;
  return true;
}
