/*
 * Shows the stroke layer on a colour-keyed popup and passes the popup's mouse messages on to that
 * layer. Creation registers a bare window class, makes white the transparent colour and starts
 * with the pen. Painting lays down white and then blits the layer over it, so whatever the layer
 * leaves out stays invisible. Mouse messages are re-addressed to the owner, because the layer
 * ignores messages for a window other than its own.
 */
#include "teacher/board/CTextMkDraw.h"

#include "classlib/app.h"
#include "classlib/msgmap.h"

namespace {

const char kClassName[] = "CTextMkDraw";

bool RegisterSurfaceClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASSA existing = {};
  // Registering the same class name twice fails, so a second surface reuses the first
  // registration.
  if (GetClassInfoA(instance, kClassName, &existing)) return true;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTextMkDraw, CDialog)
  ON_WM_CREATE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CTextMkDraw::CTextMkDraw() : CDialog(IDD_TEXTMKDRAW, nullptr) {}

CTextMkDraw::~CTextMkDraw() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTextMkDraw::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = WS_POPUP | WS_VISIBLE;
  cs.dwExStyle = WS_EX_LAYERED;
  if (!RegisterSurfaceClass()) return FALSE;
  cs.lpszClass = kClassName;
  return CDialog::PreCreateWindow(cs);
}

int CTextMkDraw::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  SetLayeredWindowAttributes(m_hWnd, RGB(255, 255, 255), 0, LWA_COLORKEY);
  RECT client;
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ::ReleaseDC(m_hWnd, dc);
  m_drawingLayer.m_tool = DrawingLayer::kPen;
  // UpdateCursor picks the cursor from m_tool, so the tool is set first.
  m_drawingLayer.UpdateCursor();
  return 0;
}

void CTextMkDraw::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  m_drawingLayer.BlitTo(dc);
  ::EndPaint(m_hWnd, &ps);
}

BOOL CTextMkDraw::PreTranslateMessage(MSG* msg) {
  if (m_hWnd && msg->hwnd == m_hWnd &&
      (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP)) {
    MSG asOwner = *msg;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // Only the window handle changes. The coordinates stay relative to this popup, so strokes land
    // correctly only while both client areas share an origin.
    asOwner.hwnd = owner ? owner : ::GetParent(m_hWnd);
    m_drawingLayer.HandleMouseMessage(&asOwner);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}
