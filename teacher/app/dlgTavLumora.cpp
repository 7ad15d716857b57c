/*
 * Runs the teacher's tool bar, a topmost dialog docked to the left or right screen edge whose
 * buttons follow the login, the blackboard connection and the running activity. The session fields
 * belong to theApp and are copied out under m_stateLock, so that no server request or message box
 * runs while it is held. Commands typically check the session with ServerRequest(0), change the
 * shared state and then have UpdateButtons read it again and lay out the bar. Further steps log
 * in, end an activity, pick the screen to capture and hide pen tools.
 */
#include "teacher/app/dlgTavLumora.h"

#include <shellapi.h>

#include <cstdlib>
#include <vector>

#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "teacher/app/ButtonArt.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CPptControl.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/app/resource.h"
#include "teacher/connect/CLogin.h"
#include "teacher/connect/CaptureReply.h"
#include "teacher/board/ctrlPresentThumbnail.h"
#include "teacher/connect/PenWindows.h"
#include "teacher/tools/CCapScreen.h"

namespace {

// Top of a window of height h by [Config] DlgPosition: 0 top, 2 bottom, else centred.
int TopByPosition(int position, int top, int bottom, int height) {
  if (position == 0) return top;
  if (position == 2) return bottom - height;
  // For an area from 0 to 1040 and a height of 400 this gives (0 + 1040 - 400) / 2 = 320.
  return (top + bottom - height) / 2;
}

// What the bar shows follows these shared members; they are copied under the lock.
struct BarState {
  bool loggedIn;
  bool boardConnected;
  int activity;
};

// The board counts as connected here only with a board path as well, which is stricter than
// BoardPeerConnected. The slide-show button can therefore be hidden while commands still reach the
// blackboard PC.
BarState ReadBarState() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  BarState state;
  state.loggedIn = theApp.m_sessionId.GetLength() >= 2;
  state.boardConnected =
      !theApp.m_peerHost.IsEmpty() && theApp.m_mediaBoard == 0 && !theApp.m_boardPath.IsEmpty();
  state.activity = theApp.m_activity;
  return state;
}

const char* const kSource = "dlgTavLumora.cpp";

// A login counts only with a session check of 1 or more and a session id of at least
// two characters.
bool LoginSucceeded(int check) {
  // A failed check ends here, so a session id left from an earlier login cannot pass for a new
  // one.
  if (check < 1) return false;
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_sessionId.GetLength() >= 2;
}

// Drops only the id and password. The session id and the activity ids stay, and OnReconnect clears
// those itself.
void ForgetLogin() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_loginId.Empty();
  theApp.m_password.Empty();
}

int CurrentUserId() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_userId;
}

// Host and port are copied under the same lock as the test, so they belong together. They are
// filled in even when the result is false.
bool BoardPeerConnected(CString* host = nullptr, CString* port = nullptr) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  if (host) *host = theApp.m_peerHost;
  if (port) *port = theApp.m_peerPort;
  return !theApp.m_peerHost.IsEmpty() && theApp.m_mediaBoard == 0;
}

// A [Cap] switch: "ON" in any case.
bool CapSwitchOn(const char* key) { return theApp.GetProfileString("Cap", key, "ON").CompareNoCase("ON") == 0; }

// Hides the windows a finder lists (a minimized one is recorded as null); returns how
// many it hid.
int HideListed(WNDENUMPROC finder, PenWindowList& list) {
  // The finder receives this vector through its LPARAM and must treat it as such. Entries are
  // appended to the list, and a minimized window takes a slot without being counted: three found
  // with one minimized add three entries and return 2. RestorePenWindows skips the null, so that
  // window stays minimized.
  std::vector<HWND> found;
  EnumWindows(finder, reinterpret_cast<LPARAM>(&found));
  int hidden = 0;
  for (HWND window : found) {
    if (list.count >= PenWindowList::kCapacity) break;  // the rest stay in the picture
    if (IsIconic(window)) {
      list.windows[list.count++] = nullptr;
    } else {
      ShowWindow(window, SW_HIDE);
      list.windows[list.count++] = window;
      ++hidden;
    }
  }
  return hidden;
}

}  // namespace

// The position in this table is the index used with m_bitmaps, so the order must match the Bmp
// constants or buttons get each other's pictures.
const UINT dlgTavLumora::kBitmapIds[BitmapCount] = {
    IDB_BAR_FLIP_LEFT, IDB_BAR_FLIP_RIGHT, IDB_BAR_AREA,    IDB_BAR_SEND,
    IDB_BAR_ANALYZER,  IDB_BAR_LIST,       IDB_BAR_END,     IDB_BAR_MINIMIZE,
    IDB_BAR_CONNECT,   IDB_BAR_ALARM,      IDB_BAR_SEND_END, IDB_BAR_AREA_COMMENT};

BEGIN_MESSAGE_MAP(dlgTavLumora, CVariableDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_BAR_FLIP, OnFlipSide)
  ON_COMMAND(ID_BAR_UPDATE_BUTTONS, UpdateButtons)
  ON_COMMAND(IDC_BAR_CONNECT, OnConnect)
  ON_COMMAND(IDC_BAR_RECONNECT, OnReconnect)
  ON_COMMAND(IDC_BAR_END, OnEnd)
  ON_COMMAND(IDC_BAR_LIST, OnList)
  // Area capture, camera, text delivery and slide show (dlgTavLumoraShow.cpp).
  ON_COMMAND(IDC_BAR_AREA, OnArea)
  ON_BN_DOUBLECLICKED(IDC_BAR_AREA, OnAreaDoubleClick)
  ON_COMMAND(IDC_BAR_POWERPOINT, OnPowerPoint)
  ON_COMMAND_RANGE(32788, 32789, OnTextSend)
  ON_COMMAND(32790, OnBlankTextEdit)
  ON_COMMAND(32794, OnCamera)
  // Send button and send menus (dlgTavLumoraSend.cpp).
  ON_WM_CONTEXTMENU()
  ON_COMMAND(32793, OnSendDistributeOnly)
  ON_COMMAND(32780, OnSendImage)
  ON_COMMAND(32775, OnSendImageStrokes)
  ON_COMMAND(32777, OnSendBlankImage)
  ON_COMMAND(32776, OnSendBlankStrokes)
  ON_COMMAND(32783, OnSendPhoto)
  ON_COMMAND(32785, OnSendPhotoStrokes)
  ON_COMMAND(32786, OnSendWorksheet)
  ON_COMMAND(32779, OnSendWorksheet)
  ON_COMMAND(32787, OnSendToBlackboard)
  // Quiz, alarm and minimise (dlgTavLumoraQuiz.cpp, dlgTavLumoraMinimize.cpp).
  ON_COMMAND(IDC_BAR_MINIMIZE, OnMinimize)
  ON_COMMAND(IDC_BAR_ANALYZER, OnAnalyzer)
  ON_COMMAND(IDC_BAR_ALARM, OnAlarm)
  ON_MESSAGE(WM_APP + 0x200, OnToolClosed)
  ON_MESSAGE(WM_APP + 13, OnBoardTimer)
END_MESSAGE_MAP()

void (*g_runCollectionBoard)(CWnd* bar) = nullptr;

// The hook starts as null, and until it is set the list button does nothing.
void dlgTavLumora::OnList() {
  if (g_runCollectionBoard) g_runCollectionBoard(this);
}

dlgTavLumora::dlgTavLumora(CWnd* parent) : CVariableDialog(IDD_TAVLUMORA_DIALOG, parent) {
  m_hIcon = theApp.LoadIcon(IDR_MAINFRAME);
  if (m_hIcon == nullptr) {
    m_hIcon = CreateAppIcon(::GetSystemMetrics(SM_CXICON));
    // Marks the icon as created here, so that the destructor destroys it. One from LoadIcon is a
    // shared resource and must not be destroyed.
    m_ownIcon = true;
  }
  m_toggleBtn = theApp.GetProfileString("Config", "ToggleBtn", "0").CompareNoCase("1") == 0;
}

dlgTavLumora::~dlgTavLumora() {
  if (m_ownIcon && m_hIcon) ::DestroyIcon(m_hIcon);
  if (m_pptIcon) ::DestroyIcon(m_pptIcon);
}

void dlgTavLumora::DoDataExchange(CDataExchange*) {}

LRESULT dlgTavLumora::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) {
    // Keep the docking side on the new primary work area.
    UpdateMonitorFromWindow(m_hWnd);
    RECT area = {};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    CRect window;
    GetWindowRect(window);
    // The side comes from m_dockRight, not from where the window is now, because the display
    // change may have moved it. A bar 60 wide docked right on an area ending at 1920 goes to 1860.
    int left = theApp.m_dockRight ? area.right - window.Width() : area.left;
    int top = TopByPosition(theApp.m_dlgPosition, area.top, area.bottom, window.Height());
    SetWindowPos(&wndTopMost, left, top, 0, 0, SWP_NOSIZE);
  }
  return CVariableDialog::WindowProc(message, wParam, lParam);
}

BOOL dlgTavLumora::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  theApp.PushWindow(this, WindowKindToolBar);

  // Start at the left edge of the system work area.
  RECT area = {};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  CRect client, window;
  GetClientRect(client);
  GetWindowRect(window);
  theApp.m_dockRight = 0;
  int top = 0;
  // The outer height is built from the client height, two dialog frames and the caption. With a
  // bottom of 1040, frames of 3, a client height of 500 and a caption of 23, the bottom position
  // is 1040 - 6 - 500 - 23 = 511 and the centred one 255.
  if (theApp.m_dlgPosition == 2)
    top = area.bottom - 2 * ::GetSystemMetrics(SM_CYDLGFRAME) - client.Height() -
          ::GetSystemMetrics(SM_CYCAPTION);
  else if (theApp.m_dlgPosition != 0)
    top = (area.bottom - 2 * ::GetSystemMetrics(SM_CYDLGFRAME) - client.Height() -
           ::GetSystemMetrics(SM_CYCAPTION)) / 2;
  SetWindowPos(&wndTopMost, 0, top, window.Width(), window.Height(), SWP_SHOWWINDOW);

  SetIcon(m_hIcon, TRUE);
  SetForegroundWindow();
  SetActiveWindow();

  CString loginId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    loginId = theApp.m_loginId;
  }
  // The caption is chosen now although the send button is hidden further down, because
  // UpdateButtons later shows the button without setting its text.
  if (theApp.m_autoSend < 1) {
    SetDlgItemText(IDOK, "保存");
  } else if (loginId.IsEmpty()) {
    SetDlgItemText(IDOK, "接続");
    GetDlgItem(IDC_BAR_RECONNECT)->ShowWindow(SW_HIDE);
  } else {
    SetDlgItemText(IDOK, "送信");
    GetDlgItem(IDC_BAR_RECONNECT)->ShowWindow(SW_SHOW);
  }

  // The slide-show button shows the shell's icon for presentations, else its caption.
  SHFILEINFOA info = {};
  CString sample = theApp.m_programFolder + "\\icon.ppt";
  // Without SHGFI_USEFILEATTRIBUTES the shell needs the sample file to exist; if it does not, the
  // button keeps its caption. The returned icon belongs to the caller, so it is kept in m_pptIcon
  // for the destructor.
  if (::SHGetFileInfoA(sample, 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) {
    m_pptIcon = info.hIcon;
    CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
    ppt->ModifyStyle(0, BS_ICON);
    ppt->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_pptIcon));
  }

  // Without a board the slide-show button goes away, the list button takes its place, the end
  // button moves to the list button's top and the bar gets shorter by one button. All three
  // rectangles are read before anything moves, since each target is another button's old place.
  if (!ReadBarState().boardConnected) {
    CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
    CWnd* list = GetDlgItem(IDC_BAR_LIST);
    CWnd* end = GetDlgItem(IDC_BAR_END);
    CRect pptRect, listRect, endRect;
    ppt->GetWindowRect(pptRect);
    list->GetWindowRect(listRect);
    end->GetWindowRect(endRect);
    ScreenToClient(pptRect);
    ScreenToClient(listRect);
    ScreenToClient(endRect);
    ppt->ShowWindow(SW_HIDE);
    HDWP move = ::BeginDeferWindowPos(2);
    const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, pptRect.left, pptRect.top, 0, 0, flags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, endRect.left, listRect.top, 0, 0, flags);
    ::EndDeferWindowPos(move);
    SetWindowPos(&wndTopMost, 0, 0, client.Width(), client.Height() - pptRect.Height(),
                 SWP_NOMOVE | SWP_SHOWWINDOW);
  }

  SetDlgItemText(IDC_BAR_FLIP, "→");
  // One offset is added to every id, so each picture set must keep the same spacing between its
  // ids as the base set.
  int offset = GetBitmapSetOffset();
  for (int i = 0; i < BitmapCount; ++i) m_bitmaps[i].Load(kBitmapIds[i] + offset);
  const struct {
    int control;
    int bitmap;
  } pictures[] = {{IDC_BAR_FLIP, BmpFlipLeft}, {IDC_BAR_AREA, BmpArea},     {IDOK, BmpSend},
                  {IDC_BAR_ANALYZER, BmpAnalyzer}, {IDC_BAR_LIST, BmpList}, {IDC_BAR_END, BmpEnd},
                  {IDC_BAR_MINIMIZE, BmpMinimize}, {IDC_BAR_CONNECT, BmpConnect},
                  {IDC_BAR_ALARM, BmpAlarm}};
  for (const auto& p : pictures)
    SendDlgItemMessage(p.control, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[p.bitmap].GetHandle()));

  // The bar starts in its logged-out form; UpdateButtons brings these buttons back once a session
  // exists. The list button takes part in this only when m_tableViewBtn is above 0.
  GetDlgItem(IDOK)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_BAR_AREA)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_BAR_ANALYZER)->ShowWindow(SW_HIDE);
  if (theApp.m_tableViewBtn > 0) GetDlgItem(IDC_BAR_LIST)->ShowWindow(SW_HIDE);

  if (m_frontTimer != 0) KillTimer(m_frontTimer);
  m_frontTimer = SetTimer(kFrontTimerId, static_cast<UINT>(m_frontPeriod));

  // [Config] StartUpDlg: 1 right edge, 2 minimized, 3 both.
  if (theApp.m_startUpDlg % 2 == 1) OnFlipSide();
  // The value 3 passes both tests (3 % 2 and 3 / 2 are both 1), so the bar first flips from the
  // left edge to the right and is then minimized. The value 2 passes only this one.
  if (theApp.m_startUpDlg / 2 == 1) OnMinimize();

  if (theApp.m_loginRequest > 0) {
    // SendMessage runs OnConnect before it returns, and OnConnect must still see m_loginRequest
    // set to log in from the files. Clearing it earlier would open the login dialog instead.
    SendMessage(WM_COMMAND, IDC_BAR_CONNECT, 0);
    theApp.m_loginRequest = 0;
  }
  return TRUE;
}

// The present side is judged by the window's left edge against the middle of the work area, so a
// bar that was moved by hand goes to the opposite half. On an area from 0 to 1920, a bar 60 wide
// at 0 goes to 1860, and from there back to 0. The arrow then shows the way the next click leads.
void dlgTavLumora::OnFlipSide() {
  RECT work = GetWorkArea();
  CRect window;
  GetWindowRect(window);
  int left;
  if (window.left < (work.left + work.right) / 2) {
    left = work.right - window.Width();
    SetDlgItemText(IDC_BAR_FLIP, "←");
    SendDlgItemMessage(IDC_BAR_FLIP, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[BmpFlipRight].GetHandle()));
    theApp.m_dockRight = 1;
  } else {
    left = work.left;
    SetDlgItemText(IDC_BAR_FLIP, "→");
    SendDlgItemMessage(IDC_BAR_FLIP, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[BmpFlipLeft].GetHandle()));
    theApp.m_dockRight = 0;
  }
  int top = TopByPosition(theApp.m_dlgPosition, work.top, work.bottom, window.Height());
  SetWindowPos(&wndTopMost, left, top, 0, 0, SWP_NOSIZE);
}

// Works out the whole layout from the current state and can be called any number of times. It also
// runs as the command ID_BAR_UPDATE_BUTTONS, which handlers post when the update may wait for the
// message loop.
void dlgTavLumora::UpdateButtons() {
  // A re-layout must not show the bar while the minimized bar stands in for it.
  const UINT showFlag = theApp.m_miniBar ? 0 : SWP_SHOWWINDOW;
  const BarState state = ReadBarState();

  // Only with the ToggleBtn setting do the send and area buttons change their pictures while an
  // activity runs.
  if (m_toggleBtn) {
    bool running = state.activity > 0;
    SendDlgItemMessage(IDOK, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[running ? BmpSendEnd : BmpSend].GetHandle()));
    SendDlgItemMessage(IDC_BAR_AREA, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[running ? BmpAreaComment : BmpArea].GetHandle()));
  }

  // The positions below are in dialog units, and MapDialogRect turns them into pixels for the
  // dialog's font.
  auto dialogPoint = [this](int x, int y) {
    CRect r(x, y, x, y);
    MapDialogRect(r);
    return r.TopLeft();
  };
  CWnd* ppt = GetDlgItem(IDC_BAR_POWERPOINT);
  CWnd* list = GetDlgItem(IDC_BAR_LIST);
  CWnd* end = GetDlgItem(IDC_BAR_END);
  const UINT moveFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
  CRect size;
  HDWP move = ::BeginDeferWindowPos(3);
  if (state.boardConnected) {
    ppt->ShowWindow(SW_SHOW);
    CPoint p = dialogPoint(2, 183), l = dialogPoint(2, 216), e = dialogPoint(2, 248);
    move = ::DeferWindowPos(move, ppt->m_hWnd, nullptr, p.x, p.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, l.x, l.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, e.x, e.y, 0, 0, moveFlags);
    size.SetRect(0, 0, 36, 284);
  } else {
    // The remaining buttons close the gap: list goes from 216 to 183 and end from 248 to 216,
    // while the bar's height falls from 284 to 252 dialog units.
    ppt->ShowWindow(SW_HIDE);
    CPoint l = dialogPoint(2, 183), e = dialogPoint(2, 216);
    move = ::DeferWindowPos(move, list->m_hWnd, nullptr, l.x, l.y, 0, 0, moveFlags);
    move = ::DeferWindowPos(move, end->m_hWnd, nullptr, e.x, e.y, 0, 0, moveFlags);
    size.SetRect(0, 0, 36, 252);
  }
  ::EndDeferWindowPos(move);
  MapDialogRect(size);
  SetWindowPos(&wndTopMost, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | showFlag);

  auto show = [this](int id, bool visible) { GetDlgItem(id)->ShowWindow(visible ? SW_SHOW : SW_HIDE); };
  if (state.loggedIn) {
    show(IDC_BAR_CONNECT, false);
    show(IDOK, true);
    show(IDC_BAR_AREA, state.activity != ActPractice && state.activity != ActTextSharing);
    show(IDC_BAR_ANALYZER, true);
    if (theApp.m_tableViewBtn > 0) show(IDC_BAR_LIST, true);
    show(IDC_BAR_RECONNECT, true);
  } else {
    show(IDC_BAR_CONNECT, true);
    show(IDOK, false);
    show(IDC_BAR_AREA, false);
    show(IDC_BAR_ANALYZER, false);
    if (theApp.m_tableViewBtn > 0) show(IDC_BAR_LIST, false);
    show(IDC_BAR_RECONNECT, false);
    // This must come after the layout, which shows the slide-show button for any connected board.
    // Its place in the bar stays empty until a login.
    show(IDC_BAR_POWERPOINT, false);
  }
}

// Raises the bar again when a window of another program or thread has come to the foreground.
// Timers other than the served one are ignored.
void dlgTavLumora::KeepInFront(CWnd* wnd, UINT_PTR timerId, UINT_PTR servedId) {
  if (timerId != servedId) return;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  wnd->GetWindowPlacement(&placement);
  // A minimized or hidden bar is left alone. SWP_SHOWWINDOW below would otherwise bring it back
  // while a capture, a login or the minimized bar needs it out of the way.
  if (placement.showCmd == SW_SHOWMINIMIZED || !wnd->IsWindowVisible()) return;
  HWND front = ::GetForegroundWindow();
  if (front == nullptr) return;
  DWORD process = 0;
  DWORD thread = ::GetWindowThreadProcessId(front, &process);
  // When the foreground window belongs to this thread, such as the bar's own message box, raising
  // the bar would take the activation away from it. The viewer threads tested next are spared in
  // the same way.
  if (process == ::GetCurrentProcessId() && thread == ::GetCurrentThreadId()) return;
  if (ctrlPresentThumbnail::IsRunningViewerThread(thread)) return;
  wnd->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  wnd->SetActiveWindow();
}

void dlgTavLumora::OnTimer(UINT_PTR id) {
  KeepInFront(this, id);
  CVariableDialog::OnTimer(id);
}

void dlgTavLumora::OnCancel() {
  // Esc and the system close request do not end the program; only the end button does.
}

void dlgTavLumora::OnPaint() {
  if (!IsIconic()) {
    CVariableDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
  CRect client;
  GetClientRect(client);
  // Centres the icon: a client width of 36 and an icon of 32 give (36 - 32 + 1) / 2 = 2.
  int x = (client.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR dlgTavLumora::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void dlgTavLumora::OnDestroy() {
  if (m_frontTimer != 0) {
    KillTimer(m_frontTimer);
    m_frontTimer = 0;
  }
  theApp.PopWindow(this);
  CVariableDialog::OnDestroy();
}

// --- steps shared by the commands ---

CString dlgTavLumora::ActivityName(int activity) {
  switch (activity) {
    case ActPaintboard: return "画像配信";
    case ActPractice: return "アンケート";
    case ActHomework: return "ワークシート配信";
    case ActTextMarking: return "テキスト配信";
    case ActTextSharing: return "テキスト共有";
    default: return "";
  }
}

// The words stop at a verb stem, so the question or notice they are put into has to complete the
// sentence. An unknown activity gives an empty string, as in ActivityName.
CString dlgTavLumora::ActivityEndWords(int activity) {
  switch (activity) {
    case ActPaintboard:
    case ActPractice:
    case ActHomework: return "を締め切り";
    case ActTextMarking: return "を中止して終了し";
    case ActTextSharing: return "を終了し";
    default: return "";
  }
}

// A text delivery is ended with the code of text sharing; other activities end with their own
// number.
int dlgTavLumora::EndCode(int activity) { return activity == ActTextMarking ? ActTextSharing : activity; }

// Lets a command that needs a login ask for one. Only the area and quiz commands get LoginRunAgain
// after a good login, telling the caller to start over; the screen and sheet commands get
// LoginStop even then. For the area command the bar is shown again on every way out.
dlgTavLumora::LoginOutcome dlgTavLumora::LoginFirst(LoginCommand command) {
  CLogin login(this);
  if (login.DoModal() != IDOK) {
    if (command == LoginForArea) ShowWindow(SW_SHOW);
    return LoginStop;
  }
  const int check = theApp.ServerRequest(0);
  if (LoginSucceeded(check)) {
    SetDlgItemText(IDOK, "送信");
    GetDlgItem(IDC_BAR_RECONNECT)->ShowWindow(SW_SHOW);
    if (command == LoginForArea || command == LoginForScreen) {
      theApp.ConnectBoard(CurrentUserId());
      UpdateButtons();
    }
    if (command == LoginForArea || command == LoginForQuiz) {
      ShowWindow(SW_SHOW);
      return LoginRunAgain;
    }
    return LoginStop;
  }
  // A failed login differs by command: the area command says nothing, the quiz speaks only when
  // the check answered, and the other two always tell the teacher. The typed id and password are
  // dropped in each case.
  switch (command) {
    case LoginForArea:
      ForgetLogin();
      ShowWindow(SW_SHOW);
      break;
    case LoginForQuiz:
      // A check that answered (1 with too short a session, -1 failed) tells the teacher.
      if (check != 0) theApp.ShowBox("この先生はログインしていません。", MB_OK);
      ForgetLogin();
      break;
    case LoginForScreen:
    case LoginForSheet:
      theApp.ShowBox("この先生はログインしていません。", MB_OK);
      ForgetLogin();
      break;
  }
  return LoginStop;
}

// Returns true when the calling command may go on, which includes the case that nothing is
// running. Both texts are format strings that receive the activity phrase, so each needs one %s
// and no other placeholder.
bool dlgTavLumora::ConfirmEndActivity(LPCTSTR question, LPCTSTR notice) {
  const int activity = theApp.Activity();
  if (activity <= 0) return true;
  const CString phrase = ActivityName(activity) + ActivityEndWords(activity);
  CString text;
  text.Format(question, phrase.GetString());
  {
    CMessageBox box(this);
    if (box.ShowMessage(0, text) == IDCANCEL) return false;
  }
  // An end the server did not take stops the command: nothing is said to have ended.
  if (theApp.ServerRequest(EndCode(activity)) < 1) {
    theApp.ShowBox("接続が切れました。", MB_OK);
    return false;
  }
  theApp.SetActivity(ActNone);
  if (!notice) return true;
  Sleep(500);
  text.Format(notice, phrase.GetString());
  CMessageBox box(this);
  box.m_autoOkSeconds = static_cast<int>(theApp.GetProfileInt("Config", "AutoOkBtn", 5));
  // Cancelling the notice also returns false and stops the command, although the activity has
  // already ended by then.
  return box.ShowMessage(1, text) != IDCANCEL;
}

// Returns false only when the teacher cancels; with no practice id there is nothing to close and
// no question. The lock is released before the box opens, since holding it through a modal box
// would block every other user of the state.
bool dlgTavLumora::CloseQuestionnaire(LPCTSTR question, bool wait) {
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_practiceId.IsEmpty()) return true;
  }
  {
    CMessageBox box(this);
    if (box.ShowMessage(0, question) == IDCANCEL) return false;
  }
  theApp.ServerRequest(19);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_analyzerView = 0;
  }
  if (wait) Sleep(500);
  return true;
}

// Returns 0 when the caller should capture this PC's screen, and 1 when the command is finished
// here, either cancelled or passed to the blackboard PC.
int dlgTavLumora::AskCaptureSource() {
  CString host, port;
  if (!BoardPeerConnected(&host, &port)) return 0;
  int answer;
  {
    CMessageBox box(this);
    answer = box.ShowMessage(0, "この画面を送信しますか？　電子黒板の画面を送信しますか?", "やめる", "この画面", "電子黒板");
  }
  if (answer == IDCANCEL) return 1;
  // IDOK stands for the last button, the blackboard's screen. The middle button gives another
  // answer and leaves the capture to the caller.
  if (answer != IDOK) return 0;

  int command;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The stroke flag wins over the worksheet flag, and both win over the paint mode: strokes with
    // a worksheet send 503, paint mode 3 alone sends 504, and with none of these it is 501.
    command = theApp.m_strokeFlag ? 503 : theApp.m_worksheetFlag ? 502 : theApp.m_paintMode == 3 ? 504 : 501;
  }
  char reply[1024] = {};
  // A blackboard PC that is gone or no longer knows this PC captured nothing.
  if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), command, "", reply) <= 0)
    theApp.ShowBox("接続が切れました。", MB_OK);
  reply[sizeof reply - 1] = '\0';
  CaptureReply fields;
  // The blackboard PC started the activity, so its ids replace the ones held here and later
  // commands refer to that activity. An empty reply skips this and leaves the state as it was.
  if (reply[0] && SplitCaptureReply(reply, fields)) {
    if (fields.nameRefused) LogWarn("電子黒板の授業フォルダ名が不正です", kSource, "AskCaptureSource()");
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_activity = fields.activity;
    theApp.m_paintboardId = fields.paintboardId.c_str();
    theApp.m_homeworkId = fields.homeworkId.c_str();
    theApp.m_practiceId = fields.practiceId.c_str();
    theApp.m_socialReadingId = fields.socialReadingId.c_str();
    if (fields.lessonName.empty()) {
      theApp.m_lessonFolder.Empty();
    } else {
      std::string root = (theApp.m_textMode == 1 ? theApp.m_textMarkPath : theApp.m_subjectScreenPath).GetString();
      // The root is cut at the marker, before the lesson name is added. A root of D:\data\{<}\x
      // with the lesson L1 becomes D:\data and then D:\data\L1. Without the marker the whole path
      // is kept.
      size_t marker = root.find("\\{<}\\");
      if (marker != std::string::npos) root.resize(marker);
      theApp.m_lessonFolder = WithTrailingBackslash(root + "\\" + fields.lessonName).c_str();
    }
  }
  theApp.ServerRequest(0);
  UpdateButtons();
  // Also 1 after a lost connection, so the caller does not send this PC's screen in place of the
  // one the teacher chose.
  return 1;
}

// Looks for pen software in three stages and stops at the first that finds something. The result
// is the window to capture, or null, with its capture mode in mode. The list names the windows
// hidden on the way, and the caller must pass it to RestorePenWindows after the capture.
HWND dlgTavLumora::HidePenWindows(PenWindowList& list, int& mode) {
  list = PenWindowList();
  mode = 0;
  HWND capture = nullptr;
  int hidden = 0;
  if (CapSwitchOn("KELTO_PEN_SOFT")) {
    std::vector<HWND> main;
    EnumWindows(FindPenWindowProc, reinterpret_cast<LPARAM>(&main));
    // The main pen window is the one to capture, so it is not hidden. It still counts as a hit,
    // which keeps the later stages from running.
    if (!main.empty() && !::IsIconic(main.front())) {
      capture = main.front();
      mode = 1;
      hidden = 1;
    }
    hidden += HideListed(FindPenToolbarProc, list);
    if (hidden >= 1) return capture;
  }
  if (CapSwitchOn("Inkrest")) {
    // This point is reached only when nothing was hidden, so the entries dropped here can only be
    // nulls and no hidden window is lost.
    list = PenWindowList();
    if (HideListed(FindInkrestWindowProc, list) >= 1) return capture;
  }
  const int rules = static_cast<int>(theApp.GetProfileInt("Cap", "Max", 0));
  // Sections are read from Cap_1 upwards, and the first with neither text nor class ends the
  // search: with Max at 3 and an empty Cap_2, Cap_3 is not read.
  for (int n = 1; n <= rules; ++n) {
    CString section;
    section.Format("Cap_%d", n);
    CString text = theApp.GetProfileString(section, "Text", "");
    CString className = theApp.GetProfileString(section, "Class", "");
    if (text.IsEmpty() && className.IsEmpty()) break;
    // A null class or title matches any, so a rule may give just one of them. An empty string
    // would not do the same for the title.
    HWND window = ::FindWindowA(className.IsEmpty() ? nullptr : className.GetString(),
                                text.IsEmpty() ? nullptr : text.GetString());
    if (window) {
      capture = window;
      mode = static_cast<int>(theApp.GetProfileInt(section, "mode", 0));
      break;
    }
  }
  return capture;
}

void dlgTavLumora::RestorePenWindows(const PenWindowList& list) {
  for (int i = 0; i < list.count; ++i)
    if (list.windows[i]) ::ShowWindow(list.windows[i], SW_SHOW);
}

// --- login, reconnection and end of the lesson ---

void dlgTavLumora::StartBrowser(const std::string& commandLine) { WinExec(commandLine.c_str(), SW_SHOW); }

void dlgTavLumora::OnConnect() {
  if (theApp.m_loginRequest > 0) {
    // Started for a login: the hand-off files log in without the dialog.
    if (theApp.ReadIdFile()) {
      if (LoginSucceeded(theApp.ServerRequest(0))) {
        theApp.ConnectBoard(CurrentUserId());
        UpdateButtons();
      } else {
        ForgetLogin();
      }
    }
    // Cleared on failure too, so the next press of the button opens the login dialog.
    theApp.m_loginRequest = 0;
    return;
  }

  ShowWindow(SW_HIDE);
  ForgetLogin();
  CLogin login(this);
  if (login.DoModal() == IDOK) {
    if (LoginSucceeded(theApp.ServerRequest(0))) {
      theApp.ConnectBoard(CurrentUserId());
      UpdateButtons();
      ShowWindow(SW_SHOW);
      return;
    }
    if (theApp.ShowBox("この先生はログインしていません。\nログインのためブラウザーを開きますか？", MB_YESNO) == IDYES) {
      std::string command = BrowserStartCommand(
          theApp.GetProfileString("system", "Browser", "C:\\Program Files\\Internet Explorer\\iexplore.exe").GetString(),
          theApp.m_serverUrl.GetString(),
          theApp.GetProfileString("system", "TeacherLogin", "../apk/help/start.html").GetString());
      // An empty command means that no start command could be built from the address, and the
      // browser is not started.
      if (command.empty())
        LogWarn("ログインページのアドレスが不正なためブラウザーを開きません", kSource, "OnConnect()");
      else
        StartBrowser(command);
    }
    ForgetLogin();
  }
  ShowWindow(SW_SHOW);
}

// Closes the present teacher's work before another login: the activity, the quiz monitor and the
// questionnaire end while the old session is still known, and only then are its ids cleared.
// Without a stored login id it goes straight to the dialog.
void dlgTavLumora::OnReconnect() {
  CString previousSession;
  int previousUser = 0;
  CString loginId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    loginId = theApp.m_loginId;
  }
  if (!loginId.IsEmpty()) {
    theApp.ServerRequest(0);
    // Posted, not called, so the bar is laid out when messages are next dispatched. The login
    // dialog's own loop can do that, after the session has been cleared.
    PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
    CString session;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      session = theApp.m_sessionId;
      previousUser = theApp.m_userId;
    }
    if (!session.IsEmpty()) {
      previousSession = session;
      const int activity = theApp.Activity();
      if (theApp.m_autoSend > 0 && activity > 0) {
        theApp.ServerRequest(activity);
        theApp.SetActivity(ActNone);
      }
      // The modeless quiz result monitor goes before the quiz is stopped; the activity
      // ended above, so its destruction sends nothing more.
      if (m_childTool) {
        m_childTool->DestroyWindow();
        delete m_childTool;
        m_childTool = nullptr;
      }
      bool practice;
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        practice = !theApp.m_practiceId.IsEmpty();
      }
      if (practice) {
        theApp.ServerRequest(19);
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        theApp.m_analyzerView = 0;
      }
    } else {
      previousUser = 0;
    }
    // One lock covers the whole reset, so no other thread that takes it sees a mix of old and
    // cleared ids.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId.Empty();
    theApp.m_loginId.Empty();
    theApp.m_password.Empty();
    theApp.m_paintboardId.Empty();
    theApp.m_distributedFile.Empty();
    theApp.m_practiceId.Empty();
    theApp.m_homeworkId.Empty();
    theApp.m_socialReadingId.Empty();
    // Group and user id survive by default and are reset only when LoginReset is not 0. The old
    // user id needed for the blackboard PC is already in previousUser.
    if (theApp.GetProfileInt("Config", "LoginReset", 0) != 0) {
      theApp.m_groupId = 0;
      theApp.m_userId = 0;
    }
  }

  CLogin login(this);
  if (login.DoModal() == IDOK) {
    const int check = theApp.ServerRequest(0);
    if (LoginSucceeded(check)) {
      CString host, port, session;
      {
        CSingleLock lock(&theApp.m_stateLock, TRUE);
        host = theApp.m_peerHost;
        port = theApp.m_peerPort;
        session = theApp.m_sessionId;
      }
      // Sent only when the session has changed or there was none before; logging in again with the
      // same session sends nothing. With no earlier session the payload is 0.
      if (!host.IsEmpty() && (previousSession.IsEmpty() || session != previousSession)) {
        // The blackboard PC lets go of the teacher who was logged in before.
        CString payload;
        payload.Format("%d", previousUser);
        char reply[1024] = {};
        theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), theApp.m_mediaBoard == 0 ? 990 : 499, payload,
                                reply);
      }
      SetDlgItemText(IDOK, "送信");
      theApp.ConnectBoard(CurrentUserId());
      UpdateButtons();
      ShowWindow(SW_SHOW);
      return;
    }
    if (check != 0) theApp.ShowBox("この先生はログインしていません。", MB_OK);
    ForgetLogin();
  }
  ShowWindow(SW_SHOW);
}

void dlgTavLumora::OnEnd() { QueryEndLesson(); }

// Ends the program's bar after settling what still runs on the server. With AutoSend off there is
// nothing to settle, and the bar just closes.
void dlgTavLumora::QueryEndLesson() {
  if (theApp.m_autoSend > 0) {
    // Without a valid session no activity could be ended, so the bar closes without a question.
    if (theApp.ServerRequest(0) <= 0) {
      EndDialog(IDCANCEL);
      return;
    }
    PostMessage(WM_COMMAND, ID_BAR_UPDATE_BUTTONS, 0);
    const int activity = theApp.Activity();
    if (activity > 0) {
      CMessageBox box(this);
      const char* const question = "コルベルは授業中です。授業を終了しますか?";
      if (BoardPeerConnected()) {
        // A connected blackboard adds a third choice, to close only this tool. IDOK is that last
        // button, IDCANCEL stays in the lesson, and the middle button goes on to end the activity
        // below.
        int answer = box.ShowMessage(0, question, "やめる", "授業を終わる", "ツールだけ終わる");
        if (answer == IDOK) {
          EndDialog(IDCANCEL);  // the activity goes on on the server
          return;
        }
        if (answer == IDCANCEL) return;
      } else if (box.ShowMessage(0, question, "いいえ") == IDCANCEL) {
        return;
      }
      // A text delivery ends here with its own code, 35.
      theApp.ServerRequest(activity);
      theApp.SetActivity(ActNone);
    }
    // Checked apart from the activity, because a questionnaire can still be open when no activity
    // number is set.
    bool practice;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      practice = !theApp.m_practiceId.IsEmpty();
    }
    if (practice) {
      theApp.ServerRequest(19);
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_analyzerView = 0;
      theApp.m_activity = ActNone;
    }
  }
  // SendMessage waits until the slide-show control has handled the command, so the bar still
  // exists while it does.
  if (theApp.m_pptControl) theApp.m_pptControl->SendMessage(WM_COMMAND, 3, 0);
  EndDialog(IDCANCEL);
}
