// The enlarged view: how it is built, loaded, laid out, painted and closed. Its commands
// are in ShingleViewCommands.cpp.
#include "teacher/board/ShingleView.h"

#include <algorithm>
#include <ctime>

#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/MarkedText.h"
#include "teacher/board/ShareMarkView.h"
#include "teacher/board/presentThumbnailThread.h"
#include "teacher/board/strokeViewerHelper.h"
#include "teacher/connect/ActivityFolder.h"
#include "teacher/connect/ServerForm.h"

namespace {

const char kSource[] = "ShingleView.cpp";
// The share-mark page is laid out for 1024 x 520.
constexpr int kShareMarkWidth = 1024;
constexpr int kShareMarkHeight = 520;

// Rounds halves up for the non-negative sizes it is given: 2.5 becomes 3.
int Round(double v) { return static_cast<int>(v + 0.5); }

bool FileExists(const CString& path) {
  if (path.IsEmpty()) return false;
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The length asked for with -1 includes the terminating null, so "ab" needs 3; the final resize
// cuts the string at that null. A failed conversion gives an empty string.
std::wstring Wide(const CString& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.GetString(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.GetString(), -1, &out[0], n);
  out.resize(wcslen(out.c_str()));
  return out;
}

// The newest file (by last-write time, no folder) matching the pattern; empty for none.
CString NewestMatch(const CString& pattern) {
  CString found;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  uint64_t best = 0;
  // The search returns bare file names, so the pattern's folder is put in front of the result.
  std::string folder = FolderOf(pattern.GetString());
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    uint64_t time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // The empty test accepts the first file whatever its time; of files with equal times the one
    // found first stays.
    if (found.IsEmpty() || time > best) {
      best = time;
      found = (folder + data.cFileName).c_str();
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

// A teacher PC with a blackboard PC connected.
bool BlackboardLinked() {
  // The three values are read under one lock so that they belong to the same moment. The function
  // takes the lock itself, and its callers here do not hold it.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return !theApp.m_peerHost.IsEmpty() && theApp.m_mediaBoard == 0 && !theApp.m_boardPath.IsEmpty();
}

// The order is the layout order: LayOutViewButtons pairs index 0 to 3 with its positions, so
// moving an id moves its button.
const int kLeftGroup[] = {IDOK, 1224, 1039, 1225};
const int kRightGroup[] = {1221, 1222, 1223, 1226};

}  // namespace

std::vector<ViewButtonPlace> LayOutViewButtons(int btnPosition, int width, int height, int w, int h) {
  std::vector<ViewButtonPlace> out;
  auto put = [&](int id, int x, int y, int cx, int cy) { out.push_back({id, RECT{x, y, x + cx, y + cy}}); };
  if (btnPosition == 1 || btnPosition == 3) {
    // Stood on their side: width and height exchanged, stacked upward from the middle.
    for (int i = 0; i < 4; ++i) {
      // With height 600 and w 80 the tops are 300, 220, 140 and 60. The first button therefore
      // lies just below the middle and the others above it.
      put(kLeftGroup[i], 0, height / 2 - i * w, h, w);
      put(kRightGroup[i], width - h, height / 2 - i * w, h, w);
    }
    // These two keep their upright size and sit side by side in the top-left corner.
    put(813, 0, 0, w, h);
    put(815, w, 0, w, h);
    return out;
  }
  const int y = btnPosition == 2 ? height - h : 0;
  // One slot beside each outermost button stays free. With width 1000 and w 80 the left group
  // starts at 0, 160, 240 and 320 and the right group at 920, 760, 680 and 600, leaving 420 to 580
  // for the middle pair.
  const int leftX[] = {0, 2 * w, 3 * w, 4 * w};
  const int rightX[] = {width - w, width - 3 * w, width - 4 * w, width - 5 * w};
  for (int i = 0; i < 4; ++i) {
    put(kLeftGroup[i], leftX[i], y, w, h);
    put(kRightGroup[i], rightX[i], y, w, h);
  }
  put(813, width / 2 - w, y, w, h);
  put(815, width / 2, y, w, h);
  return out;
}

// 1222 and 1224 use one-id ranges because a range handler receives the id, which tells
// OnSendButton which button was pressed. 1225 and 1226 are the left and right copies of the same
// command.
BEGIN_MESSAGE_MAP(ShingleView, CVariableDialog)
  ON_WM_PAINT()
  ON_WM_MOVE()
  ON_WM_CONTEXTMENU()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_COMMAND(1201, OnRepaint)
  ON_COMMAND(1221, OnOK)
  ON_COMMAND(1225, OnNext)
  ON_COMMAND(1226, OnNext)
  ON_COMMAND_RANGE(1222, 1222, OnSendButton)
  ON_COMMAND_RANGE(1224, 1224, OnSendButton)
  ON_COMMAND(32780, OnSendPicture)
  ON_COMMAND(32775, OnSendPictureStrokes)
  ON_COMMAND(32793, OnDistributeOnly)
  ON_COMMAND(32786, OnSendWorksheet)
  ON_COMMAND(32787, OnSendToBlackboard)
  ON_COMMAND(1039, OnAreaCapture)
  ON_COMMAND(1223, OnAreaCapture)
  ON_COMMAND(32788, OnTextDistribution)
  ON_COMMAND(32790, OnBlankTextEdit)
  ON_COMMAND(32794, OnCamera)
  ON_COMMAND(813, OnShowOnBlackboard)
  ON_COMMAND(815, OnMinimizeBlackboard)
END_MESSAGE_MAP()

ShingleView::ShingleView() : CVariableDialog(kShingleViewTemplate, nullptr) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  m_viewTextMode = theApp.m_textMode;
  // OnOK waits through this function object, so the wait can be replaced without changing the
  // closing code.
  m_sleep = [](DWORD ms) { ::Sleep(ms); };
}

// After OnDestroy both pointers are null and the deletes do nothing; they matter when the object
// goes without that message having been handled.
ShingleView::~ShingleView() {
  delete m_player;
  delete m_shareMarkView;
}

bool ShingleView::HasPlayer() const { return m_player && m_player->m_hWnd && ::IsWindow(m_player->m_hWnd); }

BOOL ShingleView::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  // Paired with PopWindow in OnDestroy.
  theApp.PushWindow(this, WindowKindShingleView);
  m_notifyBoardOnClose = 0;
  RECT area = GetWorkArea();
  // With a single monitor the area is taken from the system instead: the whole screen when
  // maximised, otherwise the part the taskbar leaves free.
  if (::GetSystemMetrics(SM_CMONITORS) < 2) {
    if (theApp.m_maximizeScreen)
      area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    else
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  LoadItem(area.left, area.top, area.right - area.left, area.bottom - area.top);
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // Cleared only after LoadItem, which leaves the shared text mode alone while a window kind is
  // pending.
  if (theApp.m_pendingWindowKind == WindowKindShingleView) theApp.m_pendingWindowKind = 0;
  return TRUE;
}

// Places the window, copies the shared state, then prepares what OnPaint will show: a stroke
// player, the share-mark page, text or pictures. The picture case is also the fallback when no
// player could be made outside text mode. The buttons come last, once the client size is known.
void ShingleView::LoadItem(int left, int top, int width, int height) {
  m_nextHidden = false;
  // 1. Placement.
  if (theApp.m_maximizeScreen) {
    SetWindowPos(&CWnd::wndTopMost, left, top, width, height, SWP_SHOWWINDOW);
  } else {
    SetWindowPos(nullptr, left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
    RECT actual;
    GetWindowRect(&actual);
    width = actual.right - actual.left;
    height = actual.bottom - actual.top;
  }
  CString lessonFolder, viewSubjectFile, session, baseUrl;
  bool zoomed;
  int displayMode;
  {
    // The shared state is copied in one go so that the file and browser work below runs without
    // holding the lock.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    lessonFolder = theApp.m_lessonFolder;
    viewSubjectFile = theApp.m_viewSubjectFile;
    session = theApp.m_sessionId;
    baseUrl = theApp.m_serverBaseUrl;
    zoomed = theApp.m_areaZoomed;
    displayMode = theApp.m_boardDisplayMode;
    // 4. The work shown, for the screen state.
    theApp.m_viewedWork = m_itemPath;
    m_viewTextMode = theApp.m_textMode;
  }
  // 2. The ids of the share-mark page.
  m_studentId = StudentIdOf(m_itemPath.GetString());
  m_classworkId = LastPathNumber(lessonFolder.GetString());
  // 3. Caption.
  if (!m_captionSuffix.IsEmpty()) SetWindowText((zoomed ? CString("《拡大表示》：") : CString("表示：")) + m_captionSuffix);

  RECT client;
  GetClientRect(&client);
  // 5. Replay case: a stroke file that reads, unless an area is zoomed.
  if (!zoomed && !m_itemPath.IsEmpty() &&
      m_strokes.Open(Wide(ReplaceExtension(m_itemPath.GetString(), ".stk").c_str()).c_str())) {
    StrokePlayerInputs inputs;
    // The name keeps its dot: "12_3.jpg" gives the pattern "s12_3.*", which finds "s12_3.png" but
    // not "s12_34.png".
    std::string name = FileNameOf(m_itemPath.GetString());
    size_t dot = FindLastSingle(name, '.');
    if (dot != std::string::npos) name.resize(dot + 1);
    inputs.backgroundFile = NewestMatch(lessonFolder + "s" + name.c_str() + "*");
    if (inputs.backgroundFile.IsEmpty() && FileExists(viewSubjectFile) && displayMode < 3)
      inputs.backgroundFile = viewSubjectFile;
    inputs.foregroundFile = m_itemPath;
    // The player gets the address of the member, so m_strokes has to outlive it; OnDestroy and the
    // destructor both delete the player first.
    inputs.strokes = &m_strokes;
    // A work without a background colour lies on white, as in the picture case.
    const COLORREF c = m_backgroundColour == kCellNoColour ? RGB(255, 255, 255) : m_backgroundColour;
    // A COLORREF holds red in its lowest byte, while the player's value has it in the highest:
    // RGB(255, 128, 0) becomes 0xFF8000.
    inputs.backgroundRgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    Image work;
    // The replay canvas has the pixel size of the finished work; the application's canvas size
    // stands in when that picture cannot be loaded or is empty.
    if (work.LoadFile(m_itemPath, false, 4) && work.Width() > 0 && work.Height() > 0) {
      inputs.canvasWidth = work.Width();
      inputs.canvasHeight = work.Height();
    } else {
      inputs.canvasWidth = theApp.m_canvasWidth;
      inputs.canvasHeight = theApp.m_canvasHeight;
    }
    m_player = g_createStrokePlayer ? g_createStrokePlayer(this, client, inputs) : nullptr;
    // A player without a window is dropped here, so that the later tests of m_player can fall back
    // to the picture case.
    if (m_player && !m_player->m_hWnd) {
      delete m_player;
      m_player = nullptr;
    }
    // Placed behind its sibling windows so that it does not cover the dialog's buttons.
    if (m_player)
      ::SetWindowPos(m_player->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // 7. Share-marks case: the page is zoomed when it has loaded; nothing waits for it.
  if (m_viewTextMode == 1 && !session.IsEmpty()) {
    RECT okRect = {0, 0, 0, 0};
    if (CWnd* ok = GetDlgItem(IDOK)) ok->GetWindowRect(&okRect);
    // The page leaves room for the buttons: t at top and bottom, l at left and right. With buttons
    // at the sides, the top strip is needed only when 813 and 815 are shown there.
    const int b = okRect.bottom - okRect.top;
    int t = b, l = 0;
    if (theApp.m_btnPosition == 1 || theApp.m_btnPosition == 3) {
      l = b;
      t = BlackboardLinked() ? b : 0;
    }
    const int W = client.right, H = client.bottom;
    if (!m_shareMarkView) {
      auto* view = new ShareMarkView;
      RECT r = {l, t, W - l, H - t};
      if (view->Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, this, 0)) {
        m_shareMarkView = view;
        // A frame window normally sends this message to its views; this view sits directly in a
        // dialog, so it is sent by hand.
        view->SendMessage(0x0364 /* WM_INITIALUPDATE */);
      } else {
        // The member stays null after a failure, which skips the zoom and the navigation below.
        delete view;
        LogWarn("no share-mark view", kSource, "LoadItem");
      }
    }
    m_shareMarkUrl.Format("%sclassworkteacher/lesson-reclog.action;jsessionid=%s?at=getSocialReadingShareMarkText"
                          "&displayNoneLikedButton=true&classworkId=%d&studentId=%d&istime=%I64d",
                          baseUrl.GetString(), session.GetString(), m_classworkId, m_studentId,
                          static_cast<long long>(_time64(nullptr)));
    // The tighter direction decides. For a 1920 x 1080 client with t 60 and l 0 the factors are
    // 960 / 520 = 1.846 and 1920 / 1024 = 1.875, so the zoom is 185 at 96 dots per inch and 231 at
    // 120.
    double m = std::min((H - 2.0 * t) / kShareMarkHeight, (W - 2.0 * l) / kShareMarkWidth);
    int dpiPercent = 100;
    if (HDC screen = ::GetDC(nullptr)) {
      dpiPercent = 100 * ::GetDeviceCaps(screen, LOGPIXELSX) / 96;
      ::ReleaseDC(nullptr, screen);
    }
    m_shareMarkZoom = Round(dpiPercent * m);
    // The address carries the session id, so it goes to the log only through MaskSessionInUrl.
    LogInfo("share marks: " + MaskSessionInUrl(m_shareMarkUrl.GetString()), kSource, "LoadItem");
    if (m_shareMarkView) {
      if (IWebBrowser2* browser = m_shareMarkView->GetBrowser()) {
        VARIANT_BOOL offline = VARIANT_FALSE;
        if (SUCCEEDED(browser->get_Offline(&offline)) && offline) browser->put_Offline(VARIANT_FALSE);
      }
      // Set before navigating, so the value is already there when the page completes.
      m_shareMarkView->SetZoom(m_shareMarkZoom);
      m_shareMarkView->Navigate2(m_shareMarkUrl);
    }
  }
  // 8. Text case.
  if (m_viewTextMode == 1 && session.IsEmpty()) {
    // A name without "_" gives no text pattern: the lesson's own text is shown.
    CString textPath = FindShownTextFile(lessonFolder, m_itemPath, viewSubjectFile);
    if (!textPath.IsEmpty()) ReadShownText(textPath, &m_text);
    // Marks are read only when the work itself is an .ini file; for other works m_marks stays as
    // it was.
    if (EqualNoCase(ExtensionOf(m_itemPath.GetString()), ".ini")) ReadTextMarksFile(m_itemPath, &m_marks);
  }
  // 9. Picture case.
  if (m_viewTextMode != 1 && !m_player) {
    // Both are emptied first, so a file that is absent leaves nothing to paint instead of an
    // earlier picture.
    m_workImage.Clear();
    m_backgroundImage.Clear();
    CString background = m_backgroundPath;
    if (background.IsEmpty() && FileExists(viewSubjectFile) && displayMode < 3) background = viewSubjectFile;
    if (FileExists(background)) m_backgroundImage.LoadFile(background, false, 4);
    if (FileExists(m_itemPath)) m_workImage.LoadFile(m_itemPath, false, 4);
  }
  // 10, 11. Buttons.
  PlaceButtons(client.right, client.bottom);
  // Asked before the state lock is taken below, since BlackboardLinked takes that lock itself.
  const bool linked = BlackboardLinked();
  for (int id : {813, 815})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(linked ? SW_SHOW : SW_HIDE);
  // 12. A running activity: no stepping on, and the board hears of the close.
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  // Brings the shared text mode in line with the activity: 0 for the paintboard, 1 for text
  // marking or sharing. m_viewTextMode is left alone, so this view keeps showing what it has just
  // loaded.
  if (theApp.m_pendingWindowKind < 1 && theApp.m_activity > 0) {
    m_nextHidden = true;
    if (theApp.m_textMode == 1 && theApp.m_activity == ActPaintboard) theApp.m_textMode = 0;
    else if (theApp.m_textMode == 0 && (theApp.m_activity == ActTextMarking || theApp.m_activity == ActTextSharing))
      theApp.m_textMode = 1;
    m_notifyBoardOnClose = 1;
  }
  // Released before the buttons are touched, because ShowWindow can send messages while it runs.
  lock.Unlock();
  if (m_nextHidden)
    for (int id : {1225, 1226})
      if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
}

// All buttons take the size of the OK button, whatever their own was. Without that button nothing
// is moved.
void ShingleView::PlaceButtons(int width, int height) {
  CWnd* ok = GetDlgItem(IDOK);
  if (!ok) return;
  RECT r;
  ok->GetWindowRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Ten is four buttons in each group plus the middle pair.
  HDWP defer = ::BeginDeferWindowPos(10);
  for (const ViewButtonPlace& place : LayOutViewButtons(theApp.m_btnPosition, width, height, w, h)) {
    CWnd* button = GetDlgItem(place.id);
    if (!button || !defer) continue;
    // Each call may return a different handle, so the result must replace the old one. Null means
    // the whole batch is lost: the remaining buttons are skipped and EndDeferWindowPos is not
    // called.
    defer = ::DeferWindowPos(defer, button->m_hWnd, nullptr, place.rect.left, place.rect.top,
                             place.rect.right - place.rect.left, place.rect.bottom - place.rect.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (defer) ::EndDeferWindowPos(defer);
}

void ShingleView::OnPaint() {
  // Constructed before the early returns because it validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (HasPlayer()) return;
  // The browser view paints itself; it only has to be on top.
  if (m_shareMarkView && m_shareMarkView->m_hWnd) {
    ::SetWindowPos(m_shareMarkView->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  HDC dc = paint.GetSafeHdc();
  RECT client;
  GetClientRect(&client);
  const int c = client.right, d = client.bottom;
  // The base canvas is scaled by the smaller ratio so that it fits the client area in both
  // directions. Pictures are centred in the client, while text starts at the left edge.
  const double f = std::min(d / static_cast<double>(kBaseCanvasHeight), c / static_cast<double>(kBaseCanvasWidth));
  const int g = Round(kBaseCanvasWidth * f), h = Round(kBaseCanvasHeight * f);
  if (g < 1 || h < 1) return;
  if (m_viewTextMode == 1) {
    PaintText(dc, g, h);
    return;
  }
  PaintPictures(dc, (c - g) / 2, (d - h) / 2, g, h);
}

void ShingleView::PaintText(HDC dc, int g, int h) {
  RECT client;
  GetClientRect(&client);
  // The white page is as wide as the fitted canvas but runs the full height of the client area.
  RECT page = {0, 0, g, client.bottom};
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &page, white);
  ::DeleteObject(white);
  RECT okRect = {0, 0, 0, 0};
  if (CWnd* ok = GetDlgItem(IDOK)) ok->GetWindowRect(&okRect);
  // The shorter side is the button's thickness whether it lies flat or stands on its side.
  const int margin = std::min(okRect.right - okRect.left, okRect.bottom - okRect.top);
  CFont font;
  // The font height is a twentieth of the canvas height, so 800 gives 40 and the text grows with
  // the window.
  if (!CreateCaptionFont(font, h / 20, 0, "ＭＳ Ｐ明朝")) return;
  HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
  DrawMarkedText(dc, m_text, m_marks, margin, margin, g - margin);
  ::SelectObject(dc, old);
}

void ShingleView::PaintPictures(HDC dc, int x0, int y0, int g, int h) {
  RECT client;
  GetClientRect(&client);
  // A work without a background colour lies on white.
  const COLORREF fill = m_backgroundColour == kCellNoColour ? RGB(255, 255, 255) : (m_backgroundColour & 0xFFFFFF);
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  // One pixel larger on each side, so the one-pixel frame lies around the canvas and not on it.
  RECT frame = {x0 - 1, y0 - 1, x0 + g + 1, y0 + h + 1};
  ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));

  // Fit: the work into the canvas, the background into the work's fitted size (the canvas
  // when there is no work picture).
  const int b = m_workImage.Width(), a = m_workImage.Height();
  // v, like D below, stays 0 without a picture and then suppresses its drawing. On a 1000 x 700
  // canvas a 500 x 500 work gets v = 1.4 and becomes 700 x 700; a 200 x 100 background is then
  // fitted into that square with D = 3.5, giving 700 x 350.
  double v = 0;
  int workW = g, workH = h;
  if (a > 0 && b > 0) {
    v = std::min(h / static_cast<double>(a), g / static_cast<double>(b));
    workW = Round(b * v);
    workH = Round(a * v);
  }
  const int B = m_backgroundImage.Width(), A = m_backgroundImage.Height();
  double D = 0;
  int backW = 0, backH = 0;
  if (A > 0 && B > 0) {
    D = std::min(workH / static_cast<double>(A), workW / static_cast<double>(B));
    backW = Round(B * D);
    backH = Round(A * D);
  }
  bool zoomed;
  ZoomArea area;
  int displayMode;
  {
    // The flag and the area are read together so that they match. The area is stored as edges and
    // turned into width and height here.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    zoomed = theApp.m_areaZoomed;
    area.left = theApp.m_zoomedArea.left;
    area.top = theApp.m_zoomedArea.top;
    area.width = theApp.m_zoomedArea.right - theApp.m_zoomedArea.left;
    area.height = theApp.m_zoomedArea.bottom - theApp.m_zoomedArea.top;
    displayMode = theApp.m_boardDisplayMode;
  }
  // Display mode 2 centres the background across the canvas: a width of 700 on 1000 moves it by
  // 150. The work is not shifted.
  const int shift = displayMode == 2 ? (g - backW) / 2 : 0;
  // An area from the other PC that cannot zoom is shown unzoomed.
  if (!zoomed || !ZoomAreaUsable(area)) {
    if (backW > 0 && backH > 0) m_backgroundImage.Draw(dc, x0 + shift, y0, backW, backH);
    if (v > 0) m_workImage.Draw(dc, x0, y0, workW, workH);
    return;
  }
  DrawPart part;
  // The background is drawn first and the work over it. A picture for which ZoomViewPart returns
  // false is left out.
  if (D > 0 && ZoomViewPart(area, g, h, B, A, D, displayMode == 2, &part))
    m_backgroundImage.Draw(dc, x0 + part.dx, y0 + part.dy, part.dw, part.dh, 0, part.sx, part.sy, part.sw, part.sh);
  if (v > 0 && ZoomViewPart(area, g, h, b, a, v, false, &part))
    m_workImage.Draw(dc, x0 + part.dx, y0 + part.dy, part.dw, part.dh, 0, part.sx, part.sy, part.sw, part.sh);
}

void ShingleView::OnMove(int, int) {
  Default();
  // Text and pictures are painted by this window and are drawn afresh after a move; the share-mark
  // page is a child window with its own painting.
  if (!m_shareMarkView) Invalidate(TRUE);
}

void ShingleView::OnRepaint() { Invalidate(TRUE); }

// A result of 1 asks the modal loop for another idle round, so the animation goes on for as long
// as StepAnimation reports more to do.
LRESULT ShingleView::OnKickIdle(WPARAM, LPARAM) { return HasPlayer() && m_player->StepAnimation() ? 1 : 0; }

LRESULT ShingleView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A new screen size: the opener builds the view again.
  if (message == WM_DISPLAYCHANGE) {
    // Ends directly, without OnOK's message to the parent and its wait.
    EndDialog(kViewReopen);
    return 0;
  }
  return CVariableDialog::WindowProc(message, wParam, lParam);
}

void ShingleView::OnNext() { OnCancel(); }

// Repeats the alignment made in LoadItem, as the activity may have changed while the view was
// open. With another window pending the mode is left alone and only the flag set earlier counts.
bool ShingleView::AlignTextModeOnClose() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (theApp.m_pendingWindowKind > 0) return m_notifyBoardOnClose > 0;
  if (theApp.m_textMode == 1 && theApp.m_activity == ActPaintboard) {
    theApp.m_textMode = 0;
    m_notifyBoardOnClose = 1;
  } else if (theApp.m_textMode == 0 && (theApp.m_activity == ActTextMarking || theApp.m_activity == ActTextSharing)) {
    theApp.m_textMode = 1;
    m_notifyBoardOnClose = 1;
  }
  return m_notifyBoardOnClose > 0;
}

void ShingleView::OnOK() {
  // The lock is already released when the parent is told, so the handler of 1046 can take it.
  // SendMessage returns only after that handler has finished; the half second and the closing
  // follow.
  if (AlignTextModeOnClose()) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, 1046, 0);
    m_sleep(500);
  }
  EndDialog(kViewClosed);
}

// Each child's window is destroyed before its object is deleted, and the pointer is nulled so that
// the destructor does not delete it again.
void ShingleView::OnDestroy() {
  if (m_shareMarkView) {
    if (m_shareMarkView->m_hWnd) m_shareMarkView->DestroyWindow();
    delete m_shareMarkView;
    m_shareMarkView = nullptr;
  }
  if (m_player) {
    if (m_player->m_hWnd) m_player->DestroyWindow();
    delete m_player;
    m_player = nullptr;
  }
  m_text.clear();
  m_marks.clear();
  {
    // The block ends the lock before PopWindow is called.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_viewedWork.Empty();
  }
  theApp.PopWindow(this);
  m_workImage.Clear();
  m_backgroundImage.Clear();
  Default();
}
