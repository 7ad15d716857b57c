/*
 * Hosts the browser control as the program's main window and turns page navigations into native
 * screens. OnBeforeNavigate2 and OnNavigateComplete2 let browser_rules judge each address, then
 * set the shared ScreenMode and m_routeArgument and post a command; the command handler later
 * reads that argument and runs the screen modally. A change of ScreenMode is also how open screens
 * learn that they must close. m_serverKnown records that the school server's address was learned,
 * and decides whether leaving by the menu or a bookmark logs out first.
 */
#include "student/app/dlgMainBrowser.h"

#include <shellapi.h>

#include <ctime>

#include "student/app/MainBrowserRules.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/dlgApVersion.h"
#include "student/app/resource.h"
#include "student/ui/GestureSuper.h"
#include "student/ui/d2dResourceFactory.h"
#include "student/ui/dlgApBookmark.h"
#include "student/ui/dlgApYesNoBox.h"

namespace {

// Accepts a string held directly or by reference, the two forms handled here. Everything else,
// null included, becomes an empty text, which the navigation handlers treat as no usable address.
CString VariantText(const VARIANT* v) {
  if (v && V_VT(v) == VT_BSTR && V_BSTR(v)) return CString(V_BSTR(v));
  if (v && V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v) && *V_BSTRREF(v)) return CString(*V_BSTRREF(v));
  return CString();
}

inline CString ToCString(const std::wstring& text) { return CString(text.c_str(), static_cast<int>(text.size())); }
inline CString ToCString(const CString& text) { return text; }

bool SplitUrl(const CString& url, CString* object) {
  DWORD service = 0;
  CString server;
  INTERNET_PORT port = 0;
  return AfxParseURL(url, service, server, *object, port) != FALSE;
}

CString ReadVersionText() {
  wchar_t path[MAX_PATH];
  if (!::GetModuleFileNameW(nullptr, path, MAX_PATH)) return CString();
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
  if (!size) return CString();
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoW(path, 0, size, block.data())) return CString();
  void* table = nullptr;
  UINT length = 0;
  // The table is only checked for being there; its entries are not used for the query that
  // follows.
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &table, &length) || length < 4)
    return CString();
  // The Japanese block, whatever the translation table lists.
  wchar_t* text = nullptr;
  if (!::VerQueryValueW(block.data(), L"\\StringFileInfo\\041103a4\\FileVersion", reinterpret_cast<void**>(&text),
                        &length) ||
      !text)
    return CString();
  return CString(text);
}

}  // namespace

bool ParseQueryString(const CString& query, std::map<std::wstring, std::wstring>* out) {
  return replies::ParseQueryString(std::wstring(query.GetString()), out);
}

bool CaptureWindowToPng(HWND window, const CString& path) {
  // Without a window the primary screen's size is used, which matches GetWindowDC: for a null
  // window it returns the device context of the screen.
  RECT rect = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (window && !::GetWindowRect(window, &rect)) return false;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC source = ::GetWindowDC(window);
  if (!source) return false;
  bool ok = false;
  HDC memory = ::CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = memory ? ::CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    // Rows of a 24-bit DIB are padded to a multiple of four bytes. A width of 5 needs 15 bytes and
    // gets 16; a width of 4 needs 12 and stays at 12.
    const UINT stride = ((static_cast<UINT>(width) * 3 + 3) / 4) * 4;
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT all = {0, 0, width, height};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY | CAPTUREBLT);
    ::GdiFlush();
    // The bits are read straight from memory here, so the GdiFlush before it is needed to finish
    // drawing that GDI may still have batched.
    ok = theResourceFactory.SaveBitmapAsPng(bits, static_cast<size_t>(stride) * height, width, height, stride,
                                            std::wstring(path.GetString()));
    ::SelectObject(memory, old);
  }
  // By now the old bitmap is selected back into the memory context; a bitmap that is still
  // selected cannot be deleted.
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
  ::ReleaseDC(window, source);
  return ok;
}

BEGIN_MESSAGE_MAP(dlgMainBrowser, CDHtmlDialog)
  ON_COMMAND(ID_BOOKMARK, OnBookmark)
  ON_COMMAND(ID_VERSION, OnVersion)
  ON_COMMAND(ID_SCREEN_CAPTURE, OnScreenCapture)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_OPEN_PAINTBOARD, OnOpenPaintboard)
  ON_COMMAND(ID_OPEN_SOCIAL_READING, OnOpenSocialReading)
  ON_COMMAND(ID_OPEN_SOCIAL_READING_CONFIRM, OnOpenSocialReadingConfirm)
  ON_COMMAND(ID_OPEN_HOMEWORK, OnOpenHomework)
  ON_COMMAND(ID_KEYBOARD, OnToggleKeyboard)
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(dlgMainBrowser, CDHtmlDialog)
  ON_EVENT(dlgMainBrowser, AFX_IDC_BROWSER, 250, OnBeforeNavigate2,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
  ON_EVENT(dlgMainBrowser, AFX_IDC_BROWSER, 252, OnNavigateComplete2, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

dlgMainBrowser::dlgMainBrowser(CWnd* parent)
    : CDHtmlDialog(IDD_MAIN_BROWSER, 0, parent),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr),
      m_paintboard(this),
      m_socialReading(this),
      m_homework(this),
      m_serverKnown(false) {}

dlgMainBrowser::~dlgMainBrowser() = default;

BOOL dlgMainBrowser::OnInitDialog() {
  CString version = ReadVersionText();
  if (!version.IsEmpty()) theTabletApp.m_version = version;
  SetHostFlags(DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_THEME);
  CDHtmlDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetTabletPenServiceProperty(m_hWnd, kTabletFlagsPressAndHold, false);
  // The menu is loaded only when the configuration asks for it with 1. Otherwise m_menu stays
  // empty and ShowMainMenu returns without showing anything.
  if (theTabletApp.GetProfileInt(_T("config"), _T("menu"), 0) == 1) m_menu.LoadMenu(IDR_MAIN_MENU);
  if (m_pBrowserApp) {
    m_pBrowserApp->put_Silent(VARIANT_TRUE);
    m_pBrowserApp->put_RegisterAsDropTarget(VARIANT_FALSE);
  }
  if (HMENU system = ::GetSystemMenu(m_hWnd, FALSE)) {
    ::DeleteMenu(system, SC_MOVE, MF_BYCOMMAND);
    ::DrawMenuBar(m_hWnd);
  }
  Place();
  return TRUE;
}

void dlgMainBrowser::Place() {
  if (theTabletApp.m_maximize) {
    ShowWindow(SW_MAXIMIZE);
    return;
  }
  RECT work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Without a title bar the caption lies above the work area's top edge.
  if (!theTabletApp.m_titleBar) work.top -= ::GetSystemMetrics(SM_CYCAPTION);
  // The height is taken after the top was raised, so the bottom edge stays on the work area's edge
  // while the caption moves out above it.
  SetWindowPos(nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT dlgMainBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A new resolution or orientation changes the work area, so the window is fitted again.
  if (message == WM_DISPLAYCHANGE) {
    Place();
    return 0;
  }
  return CDHtmlDialog::WindowProc(message, wParam, lParam);
}

void dlgMainBrowser::LearnBaseUrl(const CString& baseUrl) {
  theTabletApp.SetBaseUrl(baseUrl);
  m_serverKnown = true;
}

BOOL dlgMainBrowser::OnBeforeNavigate2(LPDISPATCH, VARIANT* URL, VARIANT* Flags, VARIANT*, VARIANT*, VARIANT*,
                                       VARIANT_BOOL*) {
  // Emptied on every navigation, so a command cannot pick up the argument of an earlier page.
  m_routeArgument.Empty();
  CString url = VariantText(URL);
  if (url.IsEmpty()) return TRUE;  // no address: not even the base class hears of it
  CString object;
  if (SplitUrl(url, &object)) {
    m_lastUrl = url;
    browser_rules::BeforeNavigateDecision d =
        browser_rules::DecideBeforeNavigate(std::wstring(url.GetString()), std::wstring(object.GetString()));
    if (d.studentPage) {
      // Mode 0 applies to a student page without a route. A routed page sets its own mode next,
      // and a screen running under another mode ends when its ContinueModal notices: dlgHomework,
      // for one, goes on only in mode 4.
      theTabletApp.ScreenMode = 0;
      if (d.route) {
        m_routeArgument = ToCString(d.argument);
        theTabletApp.ScreenMode = d.route->screenMode;
        // Posted rather than called: the handler runs a modal screen, and a direct call would hold
        // up the browser's event until that screen closed.
        PostMessage(WM_COMMAND, d.route->command, 0);
      }
    } else if (d.closePage) {
      ConfirmExitForClosePage();
    }
  }
  if (Flags && V_VT(Flags) == VT_I4) V_I4(Flags) |= navNoHistory;
  return FALSE;  // the base class's handler runs as well; the navigation goes on
}

BOOL dlgMainBrowser::OnNavigateComplete2(LPDISPATCH, VARIANT* URL) {
  CString url = VariantText(URL);
  CString object;
  if (!SplitUrl(url, &object)) return FALSE;
  // m_lastUrl still holds the address from OnBeforeNavigate2, so the rules can compare what was
  // asked for with what was reached.
  browser_rules::AfterNavigateDecision d = browser_rules::DecideAfterNavigate(
      std::wstring(url.GetString()), std::wstring(object.GetString()), std::wstring(m_lastUrl.GetString()));
  switch (d.kind) {
    case browser_rules::AfterNavigateDecision::RedirectToConfirm:
      // A server that is already known is kept here and for the paintboard confirmation; only the
      // ready page replaces it each time.
      if (!m_serverKnown) LearnBaseUrl(ToCString(d.baseUrl));
      // The whole address is stored here, not just a query. OnOpenSocialReadingConfirm passes it
      // on as the confirm address and cuts the query out itself.
      m_routeArgument = url;
      theTabletApp.ScreenMode = 3;
      PostMessage(WM_COMMAND, ID_OPEN_SOCIAL_READING_CONFIRM, 0);
      break;
    case browser_rules::AfterNavigateDecision::ReadyPage: {
      LearnBaseUrl(ToCString(d.baseUrl));
      if (!d.hasClientId) break;
      CString ac;
      int status = GetPowerStatusText(&ac, 1);
      browser_rules::ReadyPageDecision ready = browser_rules::DecideReadyPage(
          status, static_cast<int>(theTabletApp.GetProfileInt(_T("config"), _T("sendStatusTime"), 60)));
      if (ready.clearClientId) {
        theTabletApp.m_clientId.Empty();
        break;
      }
      if (ready.sendNow) SendClientStatus();
      if (ready.takeClientId) {
        theTabletApp.m_clientId = ToCString(d.clientId);
        // SetTimer takes milliseconds: 60 seconds become 60000. Loading the ready page again with
        // the same timer id replaces the running timer instead of adding a second.
        SetTimer(ID_TIMER_CLIENT_STATUS, static_cast<UINT>(ready.timerSeconds) * 1000u);
      }
      break;
    }
    case browser_rules::AfterNavigateDecision::ProcRelation:
      HandleProcRelation(ToCString(d.procQuery));
      break;
    case browser_rules::AfterNavigateDecision::PaintboardConfirm:
      if (!m_serverKnown) LearnBaseUrl(ToCString(d.baseUrl));
      break;
    default:
      break;
  }
  return FALSE;
}

BOOL dlgMainBrowser::HandleProcRelation(const CString& query) {
  int target = browser_rules::ProcRelationTarget(std::wstring(query.GetString()));
  HWND window = target == 1 ? m_paintboard.m_hWnd : target == 2 ? m_socialReading.m_hWnd : nullptr;
  // A screen that is not open has a null handle. PostMessage would take null as the thread's own
  // queue and report success, so it is caught here.
  if (!window) return FALSE;
  return ::PostMessage(window, WM_COMMAND, ID_FORCE_SEND, 0);
}

void dlgMainBrowser::OnOpenPaintboard() {
  // A window handle means that DoModal is already running, and this command was dispatched from
  // its message loop. The same task leaves the screen alone, and only another one closes it.
  if (m_paintboard.m_hWnd) {
    if (m_paintboard.IsOtherEncId(m_routeArgument)) {
      // The new task opens once the old screen has closed.
      m_paintboard.EndDialog(2);
      PostMessage(WM_COMMAND, ID_OPEN_PAINTBOARD, 0);
    }
    return;
  }
  if (m_paintboard.ParseQuery(m_routeArgument)) m_paintboard.DoModal();
}

void dlgMainBrowser::OnOpenSocialReading() {
  if (m_socialReading.m_hWnd) return;
  // Drops a confirm address left from an earlier run before the screen starts on a plain task.
  m_socialReading.SetConfirmUrl(CString());
  if (m_socialReading.ParseQuery(m_routeArgument)) m_socialReading.DoModal();
}

void dlgMainBrowser::OnOpenSocialReadingConfirm() {
  // An open screen only receives the confirm address; a second DoModal on the same object must not
  // start.
  if (m_socialReading.m_hWnd) {
    m_socialReading.SetConfirmUrl(m_routeArgument);
    return;
  }
  // Mid keeps the question mark: "page?id=5" yields "?id=5". Without one the query is empty, and
  // ParseQuery decides whether the screen opens.
  int question = m_routeArgument.Find(_T('?'));
  CString query = question >= 0 ? m_routeArgument.Mid(question) : CString();
  if (m_socialReading.ParseQuery(query)) {
    m_socialReading.SetConfirmUrl(m_routeArgument);
    m_socialReading.DoModal();
  }
}

void dlgMainBrowser::OnOpenHomework() {
  if (m_homework.m_hWnd) return;
  if (m_homework.ParseQuery(m_routeArgument)) m_homework.DoModal();
}

void dlgMainBrowser::ConfirmExitForClosePage() {
  int seconds = static_cast<int>(theTabletApp.GetProfileInt(_T("config"), _T("endAutoOkTime"), 5));
  // The owner is the last active popup, so the question appears above a screen that is open and
  // not behind it. The other boxes below do the same.
  dlgApYesNoBox box(CWnd::FromHandle(::GetLastActivePopup(m_hWnd)));
  box.m_style = 0;
  box.m_title = L"確認";
  box.m_message = L"パラバインを終了します。";
  box.m_firstLabel = L"はい";
  box.m_autoAnswerSeconds = seconds;
  if (box.DoModal() != 1) return;
  // Unlike OnAppExit, this path sends no logout. Resetting the mode tells open screens to end, as
  // EndDialog ends only this window's own loop.
  theTabletApp.ScreenMode = 0;
  EndDialog(1);
}

void dlgMainBrowser::OnAppExit() {
  dlgApYesNoBox box(CWnd::FromHandle(::GetLastActivePopup(m_hWnd)));
  box.m_style = 1;
  box.m_title = L"確認";
  box.m_message = L"終了します。良いですか？";
  box.m_firstLabel = L"はい";
  box.m_secondLabel = L"いいえ";
  box.m_autoAnswerSeconds = 0;
  if (box.DoModal() != 1) return;
  // Logout is sent only if a server address was learned, and clearing the flag keeps it from being
  // sent twice.
  if (m_serverKnown) {
    LogoutFromServer();
    m_serverKnown = false;
  }
  theTabletApp.ScreenMode = 0;
  EndDialog(1);
}

void dlgMainBrowser::OnClose() {
  OnAppExit();
  CDHtmlDialog::OnClose();  // its cancel request meets the empty OnCancel
}

void dlgMainBrowser::OnBookmark() {
  dlgApBookmark box(CWnd::FromHandle(::GetLastActivePopup(m_hWnd)));
  if (box.DoModal() != IDOK) return;
  theTabletApp.ScreenMode = 0;
  // The logout comes before Navigate, while the base address is still that of the server being
  // left; the bookmarked page may make the program learn another one.
  if (m_serverKnown) {
    LogoutFromServer();
    m_serverKnown = false;
  }
  Navigate(ToCString(box.m_url));
}

void dlgMainBrowser::OnVersion() {
  dlgApVersion box(CWnd::FromHandle(::GetLastActivePopup(m_hWnd)));
  box.DoModal();
}

void dlgMainBrowser::OnScreenCapture() {
  CWaitCursor wait;
  wchar_t name[64] = {};
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_s(&local, &now);
  std::wcsftime(name, 64, L"pallv_%Y%m%d_%H%M%S.png", &local);
  // Folder and name are joined as they are, so m_screenshotFolder has to end with a separator.
  CString path = theTabletApp.m_screenshotFolder + name;
  HWND window = m_hWnd;
  // Paintboard and social reading are windows of their own, so the capture follows the screen
  // mode; in all other modes this window is taken.
  switch (browser_rules::CaptureScreenFor(theTabletApp.ScreenMode)) {
    case 1: window = m_paintboard.m_hWnd; break;
    case 2: window = m_socialReading.m_hWnd; break;
    default: break;
  }
  ::Sleep(500);  // the menu has gone from the screen
  bool saved = CaptureWindowToPng(window, path);
  dlgApYesNoBox box(CWnd::FromHandle(::GetLastActivePopup(m_hWnd)));
  box.m_style = 0;
  box.m_title = L"確認";
  box.m_message = saved ? L"保存しました。" : L"保存できませんでした。";
  box.m_firstLabel = L"はい";
  box.m_autoAnswerSeconds = 0;
  box.DoModal();
}

void dlgMainBrowser::OnToggleKeyboard() {
  OSVERSIONINFOW version = {sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExW(&version)) return;
#pragma GCC diagnostic pop
  browser_rules::KeyboardState state;
  state.major = version.dwMajorVersion;
  state.minor = version.dwMinorVersion;
  if (state.major < 6) return;
  std::wstring exe(theTabletApp.m_keyboardExe.GetString()), windowClass(theTabletApp.m_keyboardClass.GetString());
  // The choice may change both names. They are written back to the application object, so the next
  // toggle starts from the same program and window class.
  browser_rules::ChooseBuiltInKeyboard(state.major, state.minor, &exe, &windowClass);
  theTabletApp.m_keyboardExe = ToCString(exe);
  theTabletApp.m_keyboardClass = ToCString(windowClass);
  state.exe = exe;
  state.windowClass = windowClass;
  state.closeConfigured = theTabletApp.m_keyboardClose;
  // If no such window exists, the state keeps its defaults and the rules decide without a position
  // or size.
  HWND keyboard = ::FindWindowW(windowClass.c_str(), nullptr);
  if (keyboard) {
    RECT rect = {};
    ::GetWindowRect(keyboard, &rect);
    state.found = true;
    state.minimized = ::IsIconic(keyboard) != FALSE;
    state.disabled = (::GetWindowLongW(keyboard, GWL_STYLE) & WS_DISABLED) != 0;
    state.left = rect.left;
    state.width = rect.right - rect.left;
  }
  switch (browser_rules::DecideKeyboard(state)) {
    // These commands are posted, so a keyboard program that does not respond cannot block this
    // window.
    case browser_rules::KeyboardAction::Restore: ::PostMessageW(keyboard, WM_SYSCOMMAND, SC_RESTORE, 0); break;
    case browser_rules::KeyboardAction::Close: ::PostMessageW(keyboard, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case browser_rules::KeyboardAction::Minimize: ::PostMessageW(keyboard, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    case browser_rules::KeyboardAction::Start:
      ::ShellExecuteW(nullptr, L"open", exe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      break;
    default: break;
  }
}

void dlgMainBrowser::ShowMainMenu(POINT screenPoint) {
  if (!m_menu.GetSafeHmenu()) return;
  // The point (-1, -1) stands for no position, as ShowContextMenu passes when it gets none; the
  // menu then opens at the cursor.
  if (screenPoint.x == -1 && screenPoint.y == -1) ::GetCursorPos(&screenPoint);
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  popup->EnableMenuItem(ID_SCREEN_CAPTURE,
                        MF_BYCOMMAND | (theTabletApp.m_screenshotFolder.IsEmpty() ? MF_GRAYED : MF_ENABLED));
  // With TPM_RETURNCMD the choice comes back as a value, 0 if the menu was dismissed. It is then
  // posted to this window, which has the handlers, even when another dialog owns the menu.
  UINT command = static_cast<UINT>(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y,
                                                         CWnd::FromHandle(::GetLastActivePopup(m_hWnd))));
  if (command) PostMessage(WM_COMMAND, command, 0);
}

HRESULT dlgMainBrowser::ShowContextMenu(DWORD, POINT* ppt, IUnknown*, IDispatch*) {
  POINT point = ppt ? *ppt : POINT{-1, -1};
  ShowMainMenu(point);
  // S_OK tells the browser control that the menu was dealt with, so its own context menu stays
  // away even when m_menu is not loaded.
  return S_OK;
}

HRESULT dlgMainBrowser::TranslateAccelerator(LPMSG lpMsg, const GUID*, DWORD) {
  // S_OK makes the browser control drop the key and S_FALSE lets it act on it. A negative
  // GetKeyState means that the key is down.
  if (lpMsg && browser_rules::SwallowKey(lpMsg->message, ::GetKeyState(VK_MENU) < 0, ::GetKeyState(VK_CONTROL) < 0))
    return S_OK;
  return S_FALSE;
}

void dlgMainBrowser::OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) {
  CDHtmlDialog::OnDocumentComplete(pDisp, szUrl);
  // The browser may have destroyed the window that was subclassed earlier. A dead handle is only
  // detached, since there is no window left to restore.
  if (m_gestureWnd.m_hWnd && !::IsWindow(m_gestureWnd.m_hWnd)) m_gestureWnd.Detach();
  HWND server = FindBrowserServerWindow(m_wndBrowser.m_hWnd);
  // The work is done once for each new server window; further documents in the same window leave
  // the subclassing as it is.
  if (server && server != m_gestureWnd.m_hWnd) {
    SetTabletPenServiceProperty(m_wndBrowser.m_hWnd, kTabletFlagsPressAndHold, false);
    ::DragAcceptFiles(server, FALSE);
    // A CWnd can be attached to one window at a time, so the old one is let go before the new one
    // is subclassed.
    m_gestureWnd.Release();
    m_gestureWnd.SubclassWindow(server);
  }
}

void dlgMainBrowser::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == ID_TIMER_CLIENT_STATUS) {
    SendClientStatus();
    return;
  }
  // Other timers belong to the base class and must still reach it.
  CDHtmlDialog::OnTimer(nIDEvent);
}

void dlgMainBrowser::OnDestroy() {
  KillTimer(ID_TIMER_CLIENT_STATUS);
  CDHtmlDialog::OnDestroy();
  m_gestureWnd.Release();
  // Mode 0 also ends a screen that checks its mode in ContinueModal, so it does not outlast the
  // main window.
  theTabletApp.ScreenMode = 0;
}

void dlgMainBrowser::OnSize(UINT nType, int cx, int cy) { CDHtmlDialog::OnSize(nType, cx, cy); }
