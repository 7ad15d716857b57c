/*
 * Runs the teacher program from its first setting to its last clean-up. The constructor points the
 * profile functions at the INI file, then sets up the work folder and the log. InitInstance hands
 * over to a copy that is already running, or lets InitApplication register the window class and
 * load the settings, then enters RunMainLoop. That loop starts the board server thread when
 * MediaBoard is 1, shows the tool bar as a modal dialog and calls Shutdown when it ends. Because
 * the board server thread runs beside the tool bar, shared members are used under m_stateLock,
 * mostly through StateHold, and slow calls work on copies taken under it.
 */
#include "teacher/app/appTavLumora.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>

#include "teacher/app/MonitorLayout.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/log.h"

#include "teacher/app/CPptControl.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/dlgTavLumora.h"

AppBoxHook g_appBoxHook = nullptr;

namespace {

const char* const kSource = "appTavLumora.cpp";
// RegisterWindowClass registers this name and InitInstance searches for it to find a running copy,
// so both must use the same text.
const char* const kWindowClass = "TavLumora";

bool FileExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The test for INVALID_FILE_ATTRIBUTES has to stay: that value has every bit set, the directory
// bit too, so a missing path would otherwise count as a folder.
bool FolderExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString ModuleFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string full(path);
  size_t slash = FindLastSingleByte(full, '\\');
  return CString(slash == std::string::npos ? full : full.substr(0, slash));
}

// Lets PathCanonicalizeA resolve an appended "\..": "D:\Corvelle\teacher" becomes "D:\Corvelle".
// When the call fails, the folder itself is returned.
CString ParentFolder(const CString& folder) {
  char joined[MAX_PATH * 2] = {};
  char normal[MAX_PATH * 2] = {};
  snprintf(joined, sizeof joined, "%s\\..", folder.GetString());
  if (!PathCanonicalizeA(normal, joined)) return folder;
  return CString(normal);
}

// The application whose login id goes into trace lines.
appTavLumora* g_traceApp = nullptr;

// Construct hands this function to the log as the source of the login id. The id is copied under
// the lock, so a login on another thread cannot change the string while it is read. Without an
// application object the id is empty.
std::string TraceLoginId() {
  appTavLumora* app = g_traceApp;
  if (!app) return std::string();
  app->m_stateLock.Lock();
  std::string id = app->m_loginId.GetString();
  app->m_stateLock.Unlock();
  return id;
}

// Holds the application's lock for one scope.
class StateHold {
 public:
  explicit StateHold(appTavLumora& app) : m_app(app) { m_app.m_stateLock.Lock(); }
  ~StateHold() { m_app.m_stateLock.Unlock(); }
  // A copy would unlock the same lock a second time when it is destroyed, so copying is ruled out.
  StateHold(const StateHold&) = delete;
  StateHold& operator=(const StateHold&) = delete;

 private:
  appTavLumora& m_app;
};

// Reads the lines of a hand-off file (shared read access, ANSI text); false when the
// file cannot be opened.
bool ReadTextLines(const CString& path, std::vector<std::string>& lines, size_t maxLines) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  // The size is tested before each read: reading goes on until 1,048,576 bytes (256 full chunks)
  // are reached, so the text can pass that mark by less than one chunk. A read error ends the loop
  // just as the end of the file does, and the text read so far is used.
  while (text.size() < (1u << 20) && ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
    text.append(chunk, got);
  CloseHandle(file);
  size_t begin = 0;
  // Empty lines inside the text are kept, because callers pick lines by position. "a\r\n\r\nb\r\n"
  // gives "a", "" and "b"; the last line break adds no further line, and an empty file gives no
  // lines at all.
  while (lines.size() < maxLines && begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return true;
}

// "\\server\share" of a network path.
CString ServerShareOf(const CString& path) {
  std::string text = path.GetString();
  // The search starts behind the two leading backslashes. In "\\srv\share\sub" the server ends at
  // position 5 and the share at 11, so the first 11 characters, "\\srv\share", are returned. A
  // path without a backslash after the server comes back whole.
  size_t serverEnd = FindSingleByte(text, '\\', 2);
  if (serverEnd == std::string::npos) return path;
  size_t shareEnd = FindSingleByte(text, '\\', serverEnd + 1);
  return CString(shareEnd == std::string::npos ? text : text.substr(0, shareEnd));
}

// The notice shown while the share is checked.
class ShareNotice {
 public:
  explicit ShareNotice(const CString& root) {
    if (g_appBoxHook) return;  // unattended: nothing on the screen
    m_notice = new CfindPatner(2);
    if (!m_notice->Create(IDD_FINDPATNER, nullptr)) {
      delete m_notice;
      m_notice = nullptr;
      return;
    }
    m_notice->ShowWindow(SW_SHOW);
    m_notice->m_text.Format("コルベル確認中･･･\n%s", root.GetString());
    m_notice->SetDlgItemText(IDC_MESSAGE_TEXT, m_notice->m_text);
  }
  ~ShareNotice() { Close(); }
  ShareNotice(const ShareNotice&) = delete;
  ShareNotice& operator=(const ShareNotice&) = delete;

  // May be called repeatedly: the pointer is cleared after the first call, so the destructor finds
  // nothing left to do. CheckServerShare closes the notice early so that it is gone before an
  // error box appears.
  void Close() {
    if (m_notice) {
      m_notice->DestroyWindow();
      delete m_notice;
      m_notice = nullptr;
    }
  }

 private:
  CfindPatner* m_notice = nullptr;
};

}  // namespace

// Tests write access by really creating a file, then deletes it again. CREATE_NEW fails on an
// existing name, and only that failure leads to another of the eight tries; any other error, such
// as denied access or a missing folder, gives false at once.
bool ProbeFolderWritable(const char* folder) {
  // A name of our own, created anew: a file someone else keeps there is never touched.
  for (int attempt = 0; attempt < 8; ++attempt) {
    char path[MAX_PATH * 2];
    snprintf(path, sizeof path, "%s\\~tavlumora_probe_%lu_%lu_%d.tmp", folder, GetCurrentProcessId(),
             GetTickCount(), attempt);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      DeleteFileA(path);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// 32795 is also the number a second start sends to the running copy in InitInstance, so the two
// places must change together.
BEGIN_MESSAGE_MAP(appTavLumora, CWinAppEx)
  ON_COMMAND(1008, OnOpenPptControl)
  ON_COMMAND(3, OnClosePptControl)
  ON_COMMAND(32795, OnRelogin)
END_MESSAGE_MAP()

appTavLumora::appTavLumora() : CWinAppEx(TRUE) {
  m_programFolder = ModuleFolder();
  Construct();
}

appTavLumora::appTavLumora(const CString& programFolder) : CWinAppEx(TRUE) {
  // Construct appends its own backslash before the settings file name, so one at the end of the
  // given folder is removed first.
  m_programFolder = WithoutTrailingBackslash(programFolder.GetString()).c_str();
  Construct();
}

// The log must stop asking for the login id before this object is gone, or TraceLoginId would read
// a destroyed member. An object that is no longer the registered one leaves the registration of
// the newer object alone.
appTavLumora::~appTavLumora() {
  if (g_traceApp == this) {
    SetLogLoginIdSource(nullptr);
    g_traceApp = nullptr;
  }
}

// The order matters: the profile name must be set before the first GetProfileString, and
// SetupWorkFolder must fill m_workFolder before InitLog receives it. The login id source is set
// once the log has been started.
void appTavLumora::Construct() {
  m_cameraOwner = nullptr;
  CString profile = m_programFolder + "\\" + kSettingsFileName;
  SetProfileFile(profile);
  if (!FileExists(profile)) ShowBox("DODAZOZUV.INIファイルがありません。\n標準値で作成します。", MB_OK);

  SetupWorkFolder();
  InitLog(GetProfileString("system", "log", "INFO").GetString(), m_workFolder.GetString());
  g_traceApp = this;
  SetLogLoginIdSource(TraceLoginId);

  m_dataFolder = GetProfileString("system", "ambrel_corvelle", "");
  // An empty m_dataFolder switches the hand-off files off: ReadMetaFile and ReadIdFile then return
  // 0 without looking for a file.
  if (!m_dataFolder.IsEmpty() && !FolderExists(m_dataFolder)) m_dataFolder.Empty();
  m_distributionImgType = 1;
  CString render = GetProfileString("Config", "Render", "SOFT");
  // 1 for "soft", 2 for "hard", both in any case, and 0 for other texts. A missing key reads as
  // "SOFT" and so gives 1.
  m_renderMode = render.CompareNoCase("soft") == 0 ? 1 : render.CompareNoCase("hard") == 0 ? 2 : 0;
}

// The name is released with free, so it must always come from the malloc family, as _strdup does;
// a literal or a CString buffer stored here would break the next call.
void appTavLumora::SetProfileFile(const CString& path) {
  free(const_cast<char*>(m_pszProfileName));
  m_pszProfileName = _strdup(path);
}

// The hook is asked first, so unattended runs never open a window. On the board server thread only
// boxes with a single OK button close themselves; a question still goes to MessageBoxA, because it
// needs a real answer.
int appTavLumora::ShowBox(const CString& text, unsigned type) {
  if (g_appBoxHook) return g_appBoxHook(text, type);
  // On the board server thread a plain notice never holds the link: it closes itself.
  if ((type & MB_TYPEMASK) == MB_OK && m_boardServerThread && GetCurrentThreadId() == m_boardServerThread->m_nThreadID) {
    ShowBoardThreadBox(text);
    return IDOK;
  }
  HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  return MessageBoxA(owner, text, "TavLumora", type | MB_SETFOREGROUND);
}

// Returns FALSE on every path: either a running copy has been brought forward, or the modal tool
// bar has already ended, so no further message loop is wanted.
BOOL appTavLumora::InitInstance() {
  CString commandLine = m_lpCmdLine;
  if (commandLine.Find("-ambrel_login") >= 0) m_loginRequest = 1;

  if (HWND running = FindWindowA(kWindowClass, nullptr)) {
    // SendMessageA returns only after the running copy has handled the command, so its login step
    // comes before its window is restored or brought forward.
    if (m_loginRequest > 0) SendMessageA(running, WM_COMMAND, 32795, 0);
    if (IsIconic(running))
      ShowWindow(running, SW_RESTORE);
    else
      SetForegroundWindow(running);
    LogWarn("起動済み停止", kSource, "InitInstance()");
    return FALSE;
  }

  LogInfo("TavLumora Start", kSource, "InitInstance()");
  if (InitApplication()) RunMainLoop();
  LogInfo("TavLumora Stop", kSource, "InitInstance()");
  m_miniBar = nullptr;
  return FALSE;
}

void appTavLumora::RunMainLoop() {
  if (m_mediaBoard == 1) {
    // The thread is created suspended so that m_bAutoDelete is off before it runs. Otherwise the
    // thread object could delete itself at its end, while Shutdown still stops the thread and
    // deletes the object. It also means m_boardServerThread is set before ShowBox can compare
    // thread ids on that thread.
    m_boardServerThread =
        AfxBeginThread(BoardServerThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
    if (m_boardServerThread) {
      m_boardServerThread->m_bAutoDelete = FALSE;
      m_boardServerThread->ResumeThread();
    }
  }
  // The result is kept because CoUninitialize must match a successful call only; S_FALSE, for COM
  // already initialised on this thread, counts as success and needs its match too.
  HRESULT com = CoInitialize(nullptr);
  {
    // The board server thread may already be running here, so even these first values are set
    // under the lock.
    StateHold hold(*this);
    m_lastBoardImage.Empty();
    m_pendingWindowKind = 0;
    m_windowStack.clear();
  }

  // A number above 0 needs at least two monitors: MonitorNumber 1 on a PC with one screen falls
  // back to 0. A negative number is passed on as it is and overrides the maximize setting
  // LoadSettings has read.
  int monitor = GetProfileInt("Config", "MonitorNumber", 0);
  if (monitor > 0) {
    LogWarn("表示するモニタ1以上", kSource, "InitInstance()");
    if (GetSystemMetrics(SM_CMONITORS) < 2) {
      LogWarn("マルチで無いマスター表示", kSource, "InitInstance()");
      monitor = 0;
    }
  } else if (monitor < 0) {
    m_maximizeScreen = false;
    LogWarn("マルチモニタフル表示", kSource, "InitInstance()");
  }
  SelectDisplayMonitor(monitor);
  WindowRatePercent = WindowRateFromText(GetProfileString("Config", "WindowRate", "0").GetString());

  {
    dlgTavLumora bar;
    {
      StateHold hold(*this);
      m_pMainWnd = &bar;
    }
    bar.DoModal();
    // Shutdown runs while the tool bar object still exists and m_pMainWnd still points to it.
    Shutdown();
    // Declared after the tool bar and so destroyed before it: m_pMainWnd is already null and the
    // lock free when the tool bar's destructor runs.
    StateHold hold(*this);
    m_pMainWnd = nullptr;
  }
  // Released only after the tool bar object is gone: it may still hold COM objects.
  if (SUCCEEDED(com)) CoUninitialize();
}

void appTavLumora::Shutdown() {
  CString peerHost, peerPort;
  int userId;
  {
    // Copies the peer's data so that the network call below does not hold the lock and block the
    // other threads.
    StateHold hold(*this);
    peerHost = m_peerHost;
    peerPort = m_peerPort;
    userId = m_userId;
  }
  // Only a PC with MediaBoard 0 and a known peer signs off, with command 990 and its user id. The
  // result is not used, so a peer that does not answer does not stop the shutdown steps.
  if (m_mediaBoard == 0 && !peerHost.IsEmpty()) {
    char reply[1024] = {};
    CString payload;
    payload.Format("%d", userId);
    SendBoardCommand(peerHost, static_cast<UINT>(atoi(peerPort)), 990, payload, reply);
  }

  // The name is taken and cleared in one locked step; the windows are closed after the lock is
  // free, since EnumWindows calls back for one window after another.
  CString lastImage;
  {
    StateHold hold(*this);
    lastImage = m_lastBoardImage;
    m_lastBoardImage.Empty();
  }
  CloseWindowsShowing(lastImage);

  RemoveShortcuts();
  // The shares are disconnected unless networkkill is set to something other than 0. The list is
  // emptied in both cases.
  if (GetProfileInt("system", "networkkill", 0) == 0)
    for (const std::string& share : m_connectedShares) DisconnectShare(share.c_str());
  m_connectedShares.clear();
  {
    StateHold hold(*this);
    m_windowStack.clear();
  }
  // The thread has to be stopped before its object is deleted further down; with m_bAutoDelete
  // off, this function is the one that frees it.
  if (m_boardServerThread) StopBoardServer(m_boardServerThread);
  for (const std::string& file : m_tempFiles)
    if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(file.c_str());
  m_tempFiles.clear();
  delete m_boardServerThread;
  m_boardServerThread = nullptr;
}

void appTavLumora::CloseWindowsShowing(const CString& picture) {
  if (picture.IsEmpty()) return;
  // EnumWindows returns only when the enumeration is over, so the pointer into the caller's string
  // stays valid for each callback.
  EnumWindows(CloseWindowsByTitleProc, reinterpret_cast<LPARAM>(picture.GetString()));
}

bool appTavLumora::InitApplication() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // Names the base class on purpose: this class's own InitInstance calls InitApplication, and a
  // plain call would start that chain again.
  if (!CWinAppEx::InitInstance()) return false;
  if (!RegisterWindowClass()) return false;
  AfxEnableControlContainer();
  {
    StateHold hold(*this);
    m_strokeFlag = false;
    m_worksheetFlag = false;
  }
  CheckInternetExplorer();
  bool result = LoadSettings();
  // The server address is known only after LoadSettings, so the cookie step has to follow it. It
  // also runs when the settings failed, and the earlier result is still what is returned.
  std::string host = ServerHostOf(m_serverUrl.GetString());
  DeleteIECacheCookie(host.empty() ? nullptr : host.c_str());
  return result;
}

// Copies the system's dialog class "#32770" under the program's own name, so a window of this
// class behaves like a dialog and can still be found by name. A class that is already registered
// counts as success, as with a second application object in the same process.
bool appTavLumora::RegisterWindowClass() {
  WNDCLASSA dialogClass = {};
  if (!GetClassInfoA(nullptr, "#32770", &dialogClass)) return false;
  WNDCLASSA existing = {};
  if (GetClassInfoA(AfxGetInstanceHandle(), kWindowClass, &existing)) return true;
  dialogClass.hInstance = AfxGetInstanceHandle();
  dialogClass.lpszClassName = kWindowClass;
  return RegisterClassA(&dialogClass) != 0;
}

// DetectClassroom decides the path with MediaBoard 0: below 0 stops the program, above 0 skips the
// share check, and 0 goes on with the board address from the INI file. Settings that depend on the
// share come after its check, because some of them create folders below it.
bool appTavLumora::LoadSettings() {
  m_serverShare.Empty();
  m_mediaBoard = GetProfileInt("system", "MediaBoard", 1);

  int classroom = 0;
  if (m_mediaBoard == 0) {
    classroom = DetectClassroom();
    if (classroom < 0) return false;
    if (classroom > 0) {
      if (GetProfileString("system", "ie_start", "off").CompareNoCase("on") == 0 &&
          ShowBox("ログインのためブラウザーを開きますか？\n\n電子黒板や既にログインしている場合は[いいえ]を選んでください。",
                  MB_YESNO | MB_ICONQUESTION) == IDYES)
        StartLoginBrowser();
    } else {
      m_boardIp = GetProfileString("system", "ip", "");
      if (!m_boardIp.IsEmpty()) {
        std::string host = BoardHostOf(m_boardIp.GetString());
        m_boardPath = GetProfileString("system", "boardPath", "");
        // With ip "board1:9000" the host is "board1" and the path becomes
        // "\\board1\corvelle\slatehouse\board\temp". A path that cannot be reached is emptied
        // below.
        if (m_boardPath.IsEmpty()) m_boardPath.Format("\\\\%s\\corvelle\\slatehouse\\board\\temp", host.c_str());
        if (!PathExists(m_boardPath)) m_boardPath.Empty();
      }
    }
  }

  // Emptied at the top of this method, so a share that is already set here came from the classroom
  // step and takes precedence over the INI file.
  if (m_serverShare.IsEmpty()) {
    m_serverShare = GetProfileString("system", "corvelle", "");
    if (m_serverShare.IsEmpty()) {
      // Without a setting, the folder above the program folder becomes the share and is written
      // back, so the next start reads it from the INI file.
      m_serverShare = ParentFolder(m_programFolder);
      WriteProfileString("system", "corvelle", m_serverShare);
    }
    m_serverShare = WithoutTrailingBackslash(m_serverShare.GetString()).c_str();
  }

  if (classroom == 0 && !CheckServerShare()) return false;

  const std::string share = m_serverShare.GetString();
  // With the share "\\srv\corvelle", the default "\image" becomes "\\srv\corvelle\image\", while
  // "D:\pics" only gains its closing backslash.
  m_userPath = WithTrailingBackslash(ShareRelativePath(share, ProfileWithDefault("Config", "UserPath", "\\image"))).c_str();
  m_userForm = ProfileWithDefault("Config", "UserForm", "U%06d\\*").c_str();
  m_itemExtensions = SplitExtensions(ProfileWithDefault("socialboad", "Ext", "rvd"));
  {
    // The INI file is read and written before the lock is taken, so other threads wait only for
    // the assignment. The port and the choice id below follow the same order.
    CString subject = ShareRelativePath(share, ProfileWithDefault("Config", "SubjectScreenPath", "\\image\\pb_img\\{<}\\")).c_str();
    StateHold hold(*this);
    m_subjectScreenPath = subject;
  }
  m_subjectScreenFile = ProfileWithDefault("Config", "SubjectScreenFile", "subject.png").c_str();
  {
    StateHold hold(*this);
    m_textMode = 0;
    m_activityNumber = 0;
  }
  CString textMark = GetProfileString("Config", "TextMkPath", "");
  // This path is optional: no default is written back, and it is dropped when its test folder does
  // not exist. For "\mark\{<}\x" the folder tested is "mark" below the share.
  if (!textMark.IsEmpty()) {
    textMark = ShareRelativePath(share, textMark.GetString()).c_str();
    if (!FolderExists(TextMarkTestFolder(textMark.GetString()).c_str())) textMark.Empty();
  }
  {
    StateHold hold(*this);
    m_textMarkPath = textMark;
  }
  m_selectImagePath =
      WithoutTrailingBackslash(ShareRelativePath(share, ProfileWithDefault("Config", "SelectImagePath", "\\wideSlateCap"))).c_str();
  CString pictureLog = GetProfileString("Config", "log", "");
  if (pictureLog.IsEmpty() || pictureLog.CompareNoCase("off") == 0) {
    CreateDirectoryA(m_selectImagePath + "\\log", nullptr);
    m_keepPictureLog = 1;
  } else {
    m_keepPictureLog = 0;
  }

  {
    int port = GetProfileInt("system", "port", 9000);
    StateHold hold(*this);
    m_port = port;
  }
  m_pcName = GetProfileString("system", "name", "");
  if (m_pcName.IsEmpty()) {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    // The buffer holds 16 characters, so index 15 is its last place and the name is always
    // terminated. The name is then stored in the INI file and stays the same even if the computer
    // is renamed.
    name[15] = '\0';
    m_pcName = name;
    WriteProfileString("system", "name", m_pcName);
  }
  m_synchroName = GetProfileString("system", "synchroName", "off").CompareNoCase("on") == 0;
  m_maximizeScreen = GetProfileString("system", "screen", "").CompareNoCase("maximize") == 0;
  {
    StateHold hold(*this);
    m_boardDisplayMode = 1;
  }

  if (m_serverUrl.IsEmpty()) {
    m_serverUrl = ProfileWithDefault("Config", "URL", kDefaultServerUrl).c_str();
    // The closing slash must be there before UR2 is appended, or the two parts would run together.
    // An address that is already set is kept and [Config] URL is not read.
    if (m_serverUrl.IsEmpty() || m_serverUrl[m_serverUrl.GetLength() - 1] != '/') m_serverUrl += "/";
    m_serverBaseUrl = m_serverUrl + GetProfileString("Config", "UR2", "");
  }

  m_sendImageFormat = NormalizeSendImageFormat(GetProfileString("Config", "SendImageFmt", "auto").GetString()).c_str();
  m_tableViewBtn = GetProfileInt("Config", "TableViewBtn", 0);
  m_startUpDlg = GetProfileInt("Config", "StartUpDlg", 0);
  m_autoSend = GetProfileInt("Config", "AutoSend", 0);
  m_autoNotChanges = GetProfileInt("Config", "AutoNotChanges", 0);
  m_dlgPosition = GetProfileInt("Config", "DlgPosition", 0);
  // DlgPosition has to be read first: with DlgPosition 2, a BtnPosition of 0 becomes 2.
  m_btnPosition = BtnPositionRule(GetProfileInt("Config", "BtnPosition", 0), m_dlgPosition);
  m_taskBarCapOn = GetProfileInt("Config", "TaskBarCapON", 0);
  m_placeholderOption = GetProfileInt("Config", "{<}", 0);
  {
    int choice = GetProfileInt("Analyzer", "ChoiceID", 1);
    StateHold hold(*this);
    m_choiceId = choice;
  }
  m_pickupFullScreenMode = GetProfileInt("Config", "PikupSelFullScreenMode", 0);
  m_canvasWidth = GetProfileInt("stroke", "canvas.x", 933);
  m_canvasHeight = GetProfileInt("stroke", "canvas.y", 546);
  m_distributionRoot =
      WithoutTrailingBackslash(ShareRelativePath(share, ProfileWithDefault("Config", "WorkSheetPath", "\\homeworkDataRoot"))).c_str();
  m_sendWorkSheetFolder = GetProfileString("Config", "SendWorkSheetPathFolder", "pallv");
  // The default in the call above covers only a missing key; a key that is present but empty still
  // needs this second step.
  if (m_sendWorkSheetFolder.IsEmpty()) m_sendWorkSheetFolder = "pallv";
  CreateDirectoryA(m_distributionRoot + "\\dist", nullptr);
  m_viewer = GetProfileString("Config", "viewer", "");

  // The shortcuts carry the server address, which without a classroom configuration
  // comes only from [Config] URL above.
  if (m_mediaBoard == 0) CreateShortcuts();

  // Clears the login data at the end of loading, so ReadIdFile has to run after LoadSettings or
  // its values would be lost.
  StateHold hold(*this);
  m_loginId.Empty();
  m_password.Empty();
  m_comment.Empty();
  return true;
}

// An empty value counts as missing, so a key read this way cannot be switched off by leaving it
// blank: the default comes back and is written to the INI file.
std::string appTavLumora::ProfileWithDefault(const char* section, const char* key, const char* fallback) {
  CString value = GetProfileString(section, key, "");
  if (value.IsEmpty()) {
    value = fallback;
    WriteProfileString(section, key, value);
  }
  return value.GetString();
}

// LoadSettings calls this before it reads [Config] URL, so it works with the address m_serverUrl
// holds at that moment.
void appTavLumora::StartLoginBrowser() {
  std::string command = BrowserStartCommand(
      GetProfileString("system", "Browser", "C:\\Program Files\\Internet Explorer\\iexplore.exe").GetString(),
      m_serverUrl.GetString(), GetProfileString("system", "TeacherLogin", "../apk/help/start.html").GetString());
  if (command.empty()) {
    LogWarn("ログインページのアドレスが不正なためブラウザーを開きません", kSource, "LoadSettings()");
    return;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes the command line as a writable buffer, which a const string cannot
  // provide, so a terminated copy is passed.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Closing the two handles does not end the browser; it only gives up this program's hold on a
    // process it does not wait for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// Only a network path is tested, in three steps: the share is found, its folder can be opened
// (after connecting if necessary), and a file can be created in it. A local path passes without a
// test.
bool appTavLumora::CheckServerShare() {
  ShareNotice notice(m_serverShare);
  CString probe = m_serverShare + "\\sel.txt";
  if (PathIsUNCA(probe)) {
    CString server = ServerShareOf(m_serverShare);
    CString remote;
    // The share name is taken from a path that goes on below the share; the bare
    // "\\server\share" would give an empty one.
    if (ShareExists(probe, remote) != 0) {
      notice.Close();
      CString text;
      text.Format(
          "コルベル用PC(%s)が見つかりません。\n共有設定が間違っているか、コルベル用PCが起動していないか、ネットワークに接続できていません。",
          server.GetString());
      ShowBox(text, MB_OK | MB_ICONERROR);
      return false;
    }
    if (!FolderExists(m_serverShare)) {
      notice.Close();
      CString text;
      text.Format("コルベル共有パス(%s)にアクセスできません。\n", m_serverShare.GetString());
      // The text goes in by reference, so the box shows whatever it holds after the call. A
      // successful connection is not taken as proof: the folder is tested once more below.
      if (ConnectShare(m_serverShare, text) != 0) {
        ShowBox(text, MB_OK | MB_ICONERROR);
        return false;
      }
      if (!FolderExists(m_serverShare)) {
        text.Format("コルベル共有パスが有効ではありません。\n( %s )\n管理者に設定を確認してもらってください。",
                    m_serverShare.GetString());
        ShowBox(text, MB_OK | MB_ICONERROR);
        return false;
      }
    }
    if (!ProbeFolderWritable(m_serverShare)) {
      notice.Close();
      CString text;
      text.Format(
          "コルベル共有パスにデータが保存できません。\n( %s )\n管理者に共有パスのアクセス権等の設定を確認してもらってください。",
          m_serverShare.GetString());
      ShowBox(text, MB_OK | MB_ICONERROR);
      return false;
    }
  }
  notice.Close();
  return true;
}

// Returns 2 when the second line names "Copy.txt" in any case, 1 for another existing file and 0
// for everything else. The name is checked before it is joined to the folder, so a text such as
// "..\x" cannot lead out of the data folder.
int appTavLumora::ReadMetaFile() {
  if (m_dataFolder.IsEmpty()) return 0;
  std::vector<std::string> lines;
  if (!ReadTextLines(m_dataFolder + "\\meta.txt", lines, 2) || lines.size() < 2) return 0;
  const std::string& name = lines[1];
  if (name.empty()) return 0;
  if (!IsPlainDataFileName(name)) {
    LogWarn("meta.txtのファイル名が不正です", kSource, "ReadMetaFile()");
    return 0;
  }
  if (!FileExists(m_dataFolder + "\\" + name.c_str())) return 0;
  return CString(name.c_str()).CompareNoCase("Copy.txt") == 0 ? 2 : 1;
}

int appTavLumora::ReadIdFile() {
  if (m_dataFolder.IsEmpty()) return 0;
  std::vector<std::string> lines;
  if (!ReadTextLines(m_dataFolder + "\\id.txt", lines, 2)) return 0;
  // A file with fewer than two lines is filled up with empty strings, so both indexes below exist.
  // Even an empty file therefore returns 1, with an empty login id and password.
  lines.resize(2);
  AddLogSecret(lines[1]);  // the password never reaches the log, whoever logs it
  StateHold hold(*this);
  m_loginId = lines[0].c_str();
  m_password = lines[1].c_str();
  return 1;
}

void appTavLumora::OnOpenPptControl() {
  // One remote at a time: a second start brings the open one forward.
  if (m_pptControl && m_pptControl->GetSafeHwnd()) {
    m_pptControl->ShowWindow(SW_SHOWNORMAL);
    m_pptControl->SetForegroundWindow();
    return;
  }
  CPptControl* remote = new CPptControl(nullptr);
  if (!remote->Create(CPptControl::IDD, nullptr)) {
    delete remote;
    LogWarn("the slide-show remote could not be created", "appTavLumora.cpp", "OnOpenPptControl");
    return;
  }
  m_pptControl = remote;
  m_pptControl->ShowWindow(SW_SHOWNORMAL);
}

void appTavLumora::OnClosePptControl() {
  // The member is cleared first and the object freed after its window's last message,
  // so a close from inside the remote's own handler is safe and a second close is void.
  CPptControl::CloseRemote();
}

// m_loginRequest is 1 only while the tool bar handles command 1004, because SendMessageA waits for
// the handler to finish. The window pointer is copied first, so the lock is not held during that
// wait.
void appTavLumora::OnRelogin() {
  m_loginRequest = 1;
  CWnd* main;
  {
    StateHold hold(*this);
    main = m_pMainWnd;
  }
  if (main && main->GetSafeHwnd()) ::SendMessageA(main->GetSafeHwnd(), WM_COMMAND, 1004, 0);
  m_loginRequest = 0;
}

// The entry takes the window's handle at this moment and does not refresh it, so the window must
// already exist when it is pushed.
void appTavLumora::PushWindow(CWnd* wnd, int kind) {
  StateHold hold(*this);
  m_windowStack.push_back({wnd, kind});
}

void appTavLumora::PopWindow(CWnd* closing) {
  if (!closing) return;
  StateHold hold(*this);
  // Searches from the newest entry down and stops at index 1: with three entries it looks at 2,
  // then 1, and leaves the tool bar at 0. An empty stack ends the loop at once.
  for (size_t i = m_windowStack.size(); i-- > 1;) {
    if (m_windowStack[i].wnd == closing) {
      m_windowStack.erase(m_windowStack.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

std::vector<WindowStackEntry> appTavLumora::CopyWindowStack() {
  StateHold hold(*this);
  return m_windowStack;
}

void (*g_windowHandlesCopied)() = nullptr;

std::vector<WindowStackHandle> appTavLumora::CopyWindowHandles() {
  std::vector<WindowStackHandle> handles;
  {
    StateHold hold(*this);
    handles.reserve(m_windowStack.size());
    // Uses the handle stored at the push instead of asking entry.wnd, whose object may already
    // have been deleted on its own thread.
    for (const WindowStackEntry& entry : m_windowStack) handles.push_back({entry.hwnd, entry.kind});
  }
  if (g_windowHandlesCopied) g_windowHandlesCopied();
  return handles;
}

// This accessor and those below lock for a single read or write only. A caller that reads a value
// and then sets it has no protection between the two calls; such a step needs one StateHold around
// both.
bool appTavLumora::AreaZoomed() {
  StateHold hold(*this);
  return m_areaZoomed;
}

void appTavLumora::SetAreaZoomed(bool zoomed) {
  StateHold hold(*this);
  m_areaZoomed = zoomed;
}

int appTavLumora::PendingWindowKind() {
  StateHold hold(*this);
  return m_pendingWindowKind;
}

void appTavLumora::SetPendingWindowKind(int kind) {
  StateHold hold(*this);
  m_pendingWindowKind = kind;
}

int appTavLumora::Activity() {
  StateHold hold(*this);
  return m_activity;
}

void appTavLumora::SetActivity(int activity) {
  StateHold hold(*this);
  m_activity = activity;
}

int appTavLumora::PaintMode() {
  StateHold hold(*this);
  return m_paintMode;
}

void appTavLumora::SetPaintMode(int mode) {
  StateHold hold(*this);
  m_paintMode = mode;
}

void appTavLumora::SetStrokeFlag(bool on) {
  StateHold hold(*this);
  m_strokeFlag = on;
}

// InitApplication sets this flag and the stroke flag to false at the start, before the settings
// are read.
bool appTavLumora::WorksheetFlag() {
  StateHold hold(*this);
  return m_worksheetFlag;
}

void appTavLumora::SetWorksheetFlag(bool on) {
  StateHold hold(*this);
  m_worksheetFlag = on;
}
