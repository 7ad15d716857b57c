/*
 * Replays the strokes of a single work in a child window, over a background picture, or shows a
 * foreground picture when the work has no strokes. The base class runs the playback and asks here
 * for the one cursor, its placement and the pictures. DrawLayer and LayoutSources both take their
 * scale from WindowScale, which is what keeps strokes and pictures aligned. Creation picks the
 * start position, and a resize rebuilds the layer at the new scale.
 */
#include "teacher/board/wndStrokePlayer.h"

#include <algorithm>
#include <string>

#include "stroke/StrokeSet.h"
#include "teacher/app/appTavLumora.h"

namespace {

template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

std::wstring Wide(const CString& path) {
  // The length includes the terminator, so five ASCII characters give 6. A failed conversion
  // yields an empty path, which then fails to load.
  int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  std::wstring wide(length > 0 ? length : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
  return wide;
}

}  // namespace

BEGIN_MESSAGE_MAP(wndStrokePlayer, strokeViewerHelper)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

wndStrokePlayer::wndStrokePlayer() : m_canvasWidth(theApp.m_canvasWidth), m_canvasHeight(theApp.m_canvasHeight) {
  // The cursor holds its own copy of the canvas size, which LayerFrame divides by, so the two must
  // stay equal.
  m_cursor.m_canvasWidth = m_canvasWidth;
  m_cursor.m_canvasHeight = m_canvasHeight;
}

wndStrokePlayer::~wndStrokePlayer() { ReleasePictures(); }

BOOL wndStrokePlayer::CreatePlayer(CWnd* parent, const RECT& rect, UINT id) {
  LPCTSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
  // OnCreate runs inside this call, so the strokes and any pending position must be set beforehand
  // to take effect there.
  if (!CreateEx(0, windowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, parent, id))
    return FALSE;
  ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

void wndStrokePlayer::SetCanvasSize(int width, int height) {
  m_canvasWidth = m_cursor.m_canvasWidth = width;
  m_canvasHeight = m_cursor.m_canvasHeight = height;
}

// A 1000 x 500 canvas in a 500 x 400 window gives min(0.5, 0.8) = 0.5. An unset canvas gives 0
// instead of a division by zero.
float wndStrokePlayer::ScaleFor(float width, float height) const {
  if (m_canvasWidth <= 0 || m_canvasHeight <= 0) return 0.0f;
  return std::min(width / static_cast<float>(m_canvasWidth), height / static_cast<float>(m_canvasHeight));
}

float wndStrokePlayer::WindowScale(ID2D1RenderTarget* target) const {
  // The layer only grows, so its size is not the window's: the window decides.
  if (m_hWnd) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    return ScaleFor(static_cast<float>(client.right), static_cast<float>(client.bottom));
  }
  if (!target) return 0.0f;
  D2D1_SIZE_F size = target->GetSize();
  return ScaleFor(size.width, size.height);
}

bool wndStrokePlayer::CursorHasStrokes() const { return m_cursor.m_set && m_cursor.m_set->GetStrokeCount() > 0; }

void wndStrokePlayer::ReleasePictures() {
  SafeRelease(m_foreground);
  SafeRelease(m_background);
}

void wndStrokePlayer::ReleaseLayer() {
  // The target and the brush made on it go before the bitmap they draw into.
  ReleaseLayerTarget();
  SafeRelease(m_layer);
}

int wndStrokePlayer::OnCreate(LPCREATESTRUCT create) {
  if (strokeViewerHelper::OnCreate(create) == -1) return -1;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The layer must exist before the seeks below, which draw into it.
  if (CursorHasStrokes()) EnsureLayerBitmap(client.right, client.bottom);
  SeekAll(theApp.GetProfileString("stroke", "pikup", "start").CompareNoCase("start") == 0);
  long long pending;
  {
    // Reading and resetting under one lock means a position stored by another thread is not
    // overwritten unseen. -2 stands for none pending.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    pending = theApp.m_pendingPlaybackPos;
    theApp.m_pendingPlaybackPos = -2;
  }
  // The position the other PC shows wins.
  if (pending == -1)
    SeekAll(false);
  else if (pending == 0)
    SeekAll(true);
  else if (pending != -2)
    SeekToStroke(pending);
  UpdateController(true);
  return 0;
}

void wndStrokePlayer::OnDestroy() {
  strokeViewerHelper::OnDestroy();
  ReleasePictures();
}

void wndStrokePlayer::OnSize(UINT type, int cx, int cy) {
  strokeViewerHelper::OnSize(type, cx, cy);
  if (!CursorHasStrokes()) {
    // Without a layer, RenderToWindow composes the pictures alone.
    ReleaseLayer();
    return;
  }
  // The strokes drawn so far, again at the new scale.
  if (cx > 0 && cy > 0 && EnsureLayerBitmap(cx, cy)) StepStrokesAll(0);
}

void wndStrokePlayer::DrawLayer(ID2D1RenderTarget* target, int phase) {
  if (phase == 2 || !target) {
    // Bitmaps belong to the lost target; the next frames load them again.
    ReleasePictures();
    return;
  }
  const float s = WindowScale(target);
  D2D1_MATRIX_3X2_F saved;
  if (phase == 0) {
    // Loaded on first use, and again after a lost target.
    if (!m_background && !m_backgroundFile.IsEmpty())
      LoadBitmapFile(target, Wide(m_backgroundFile).c_str(), &m_background);
    target->Clear(D2D1::ColorF(m_backgroundColour & 0xFFFFFF, 1.0f));
    if (!m_background) return;
    const D2D1_SIZE_U pixels = m_background->GetPixelSize();
    if (pixels.width == 0 || pixels.height == 0) return;
    // Fits the picture into the canvas: 2000 x 800 in 1000 x 500 gives min(0.5, 0.625) = 0.5, so
    // 1000 x 400.
    const float f = std::min(m_canvasWidth / static_cast<float>(pixels.width),
                             m_canvasHeight / static_cast<float>(pixels.height));
    const float width = pixels.width * f, height = pixels.height * f;
    int displayMode;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      displayMode = theApp.m_boardDisplayMode;
    }
    target->GetTransform(&saved);
    D2D1_MATRIX_3X2_F m = D2D1::Matrix3x2F::Scale(s, s) * saved;
    // Display mode 2 centres the picture in the canvas width.
    if (displayMode == 2) m = D2D1::Matrix3x2F::Translation((m_canvasWidth - width) / 2, 0) * m;
    target->SetTransform(m);
    target->DrawBitmap(m_background, D2D1::RectF(0, 0, width, height), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    target->SetTransform(saved);
    return;
  }
  // With strokes present, the replay takes the foreground picture's place.
  if (phase != 1 || CursorHasStrokes()) return;
  if (!m_foreground) {
    if (m_foregroundFile.IsEmpty()) return;
    if (!LoadBitmapFile(target, Wide(m_foregroundFile).c_str(), &m_foreground)) return;
  }
  const D2D1_SIZE_U pixels = m_foreground->GetPixelSize();
  target->GetTransform(&saved);
  target->SetTransform(D2D1::Matrix3x2F::Scale(s, s) * saved);
  // Unlike the background, this picture is not fitted: one of its pixels covers one canvas unit.
  target->DrawBitmap(m_foreground, D2D1::RectF(0, 0, static_cast<float>(pixels.width), static_cast<float>(pixels.height)),
                     1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
  target->SetTransform(saved);
}

void wndStrokePlayer::CollectSources(std::vector<StrokeReplayCursor*>& sources) { sources.push_back(&m_cursor); }

void wndStrokePlayer::LayoutSources(ID2D1RenderTarget* layerTarget, std::vector<SourcePlacement>& out) {
  const float s = WindowScale(layerTarget);
  out.clear();
  // Adding 0.5 rounds to the nearest pixel, so 1001 units at scale 0.5 become 501. The origin is
  // 0, 0 because the layer is drawn unscaled from the window's corner.
  out.push_back({&m_cursor, 0, 0, static_cast<int>(m_canvasWidth * s + 0.5f), static_cast<int>(m_canvasHeight * s + 0.5f)});
}
