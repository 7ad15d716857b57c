/*
 * Lays a nearly invisible dialog over the board's view window to catch the mouse for a drawing
 * surface of the same size. OnInitDialog finds the view, covers it and creates the surface; moves
 * and size changes are passed on to the surface, and OnDestroy deletes it. The surface may be
 * missing, so the handlers test for it first.
 */
#include "teacher/board/CHtmlPicupDraw.h"

#include "classlib/msgmap.h"
#include "teacher/app/appTavLumora.h"

BEGIN_MESSAGE_MAP(CHtmlPicupDraw, CDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
  ON_WM_MOVE()
END_MESSAGE_MAP()

CHtmlPicupDraw::CHtmlPicupDraw() : CDialog(IDD_HTMLPICUPDRAW, nullptr) {}

CHtmlPicupDraw::~CHtmlPicupDraw() {
  // Destroyed here, while OnDestroy of this class can still run; it deletes the surface and clears
  // the pointer, which makes the delete below harmless.
  if (m_hWnd) DestroyWindow();
  delete m_surface;  // only when the window never had one destroyed
  m_surface = nullptr;
}

DrawingLayer* CHtmlPicupDraw::Layer() { return m_surface ? &m_surface->m_drawingLayer : nullptr; }

BOOL CHtmlPicupDraw::OnInitDialog() {
  CDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindPicupDraw);
  ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  // Alpha 1 of 255 is practically unseen, yet the window still receives the mouse.
  SetLayeredWindowAttributes(m_hWnd, 0, 1, LWA_ALPHA);
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  if (!owner) owner = ::GetParent(m_hWnd);
  HWND view = owner ? ::FindWindowExA(owner, nullptr, nullptr, "TavLumoraBOARD_VIEW") : nullptr;
  if (!view) return FALSE;
  RECT r;
  ::GetWindowRect(view, &r);
  // This can already trigger OnSize and OnMove before the surface is created.
  SetWindowPos(&CWnd::wndTop, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
  m_width = r.right - r.left;
  m_height = r.bottom - r.top;
  m_surface = new CTextMkDraw;
  RECT mine;
  GetWindowRect(&mine);
  if (!m_surface->CreateEx(0, "CTextMkDraw", "TEXTMKVIEW", 0, mine, this, 0)) {
    delete m_surface;
    m_surface = nullptr;
    return FALSE;
  }
  // Bound to the overlay: the overlay gets the mouse and the invalidations.
  m_surface->m_drawingLayer.Create(m_hWnd);
  if (theApp.PendingWindowKind() == WindowKindPicupDraw) theApp.SetPendingWindowKind(0);
  return TRUE;
}

void CHtmlPicupDraw::OnPaint() {
  // The BeginPaint and EndPaint pair validates the area, without which WM_PAINT would keep coming;
  // the real drawing is left to the surface.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  if (m_surface && m_surface->m_hWnd) ::InvalidateRect(m_surface->m_hWnd, &ps.rcPaint, FALSE);
}

void CHtmlPicupDraw::MoveSurface() {
  if (!m_surface || !m_surface->m_hWnd) return;
  RECT r;
  // Screen coordinates fit as they are, since the surface is created with style 0 and not as a
  // child.
  GetWindowRect(&r);
  ::MoveWindow(m_surface->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CHtmlPicupDraw::OnSize(UINT, int, int) { MoveSurface(); }

void CHtmlPicupDraw::OnMove(int, int) { MoveSurface(); }

BOOL CHtmlPicupDraw::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  DrawingLayer* layer = Layer();
  // A layer without a cursor leaves the default one.
  if (layer && layer->m_tool >= 0 && layer->m_tool <= 2 && hitTest == HTCLIENT && layer->m_cursor) {
    ::SetCursor(layer->m_cursor);
    return TRUE;
  }
  return CDialog::OnSetCursor(window, hitTest, message);
}

BOOL CHtmlPicupDraw::PreTranslateMessage(MSG* msg) {
  // The layer's answer is not used, so the dialog handles the message as well.
  if (DrawingLayer* layer = Layer()) layer->HandleMouseMessage(msg);
  return CDialog::PreTranslateMessage(msg);
}

void CHtmlPicupDraw::OnDestroy() {
  theApp.PopWindow(this);
  // The surface's layer writes the pen settings back.
  delete m_surface;
  m_surface = nullptr;
  CDialog::OnDestroy();
}
