#pragma once
// The teacher program's application object: every piece of state that more than one
// screen needs, the start-up order that fills it and the shutdown order that ends it.
#include <windows.h>

#include <string>
#include <vector>

#include "classlib/app.h"
#include "classlib/cstring.h"
#include "classlib/msgmap.h"
#include "classlib/sync.h"
#include "classlib/thread.h"
#include "classlib/wnd.h"

class CPptControl;
class CMiniBtn;
struct ServerState;

// The teachers of the login dialog's list: "code\tname" per teacher (request 100).
using TeacherList = std::vector<CString>;

// One open screen: its window object, its window kind and the window it had when it was
// pushed. The object is used only on the thread that owns the window (it may be deleted
// there at any moment); another thread works on the window handle alone.
struct WindowStackEntry {
  WindowStackEntry(CWnd* window, int windowKind)
      : wnd(window), kind(windowKind), hwnd(window ? window->GetSafeHwnd() : nullptr) {}
  CWnd* wnd;
  int kind;
  HWND hwnd;
};

// What another thread may take of a window-stack entry.
struct WindowStackHandle {
  HWND hwnd;
  int kind;
};

// Called by CopyWindowHandles after the copy, once the lock is released; tests destroy
// windows at this point. Null in the program.
extern void (*g_windowHandlesCopied)();

enum WindowKind {
  WindowKindToolBar = 0,
  WindowKindPresentBoard = 1,
  WindowKindShingleView = 2,
  WindowKindTimerScreen = 3,
  WindowKindCapScreen = 4,
  WindowKindLogin = 6,
  WindowKindMessageBox = 7,
  WindowKindAnalyzerStart = 8,
  WindowKindSetAlarm = 9,
  WindowKindTimerDlg = 10,
  WindowKindFullScreen = 11,
  WindowKindSendWorkSheet = 12,
  WindowKindSetAnalyzer = 13,
  WindowKindMiniBar = 14,
  WindowKindSendChoice = 15,
  WindowKindSelectColor = 16,
  WindowKindEraserSize = 17,
  WindowKindPrint = 18,
  WindowKindLineWidth = 19,
  WindowKindTextMarkStart = 20,
  WindowKindTextMkShare = 21,
  WindowKindPicupDraw = 22,
  WindowKindCamera = 23,
};

// The running activity; its code is also the server request code that ends it.
enum ActivityCode {
  ActNone = 0,
  ActPaintboard = 9,
  ActPractice = 19,
  ActHomework = 29,
  ActTextMarking = 35,
  ActTextSharing = 39,
};

// Answers the program's own boxes instead of a person (tests, unattended runs). It gets
// the text and the MB_ style of the box and returns the button pressed (IDOK, IDYES...).
// Null: the boxes are shown.
using AppBoxHook = int (*)(const char* text, unsigned type);
extern AppBoxHook g_appBoxHook;

class appTavLumora : public CWinAppEx {
 public:
  // The program's own object: the program folder is the folder of the program file.
  appTavLumora();
  // An object working in the given program folder (no trailing backslash); tests drive
  // the start-up rules against a folder of their own with it.
  explicit appTavLumora(const CString& programFolder);
  ~appTavLumora() override;

  BOOL InitInstance() override;
  // The class library's set-up plus the settings; false stops the program. (Hides the
  // library's own InitApplication, which the entry calls first.)
  bool InitApplication();

  // Settings read at start; false stops the program.
  bool LoadSettings();
  // Hand-off files of the "-ambrel_login" start.
  int ReadMetaFile();
  int ReadIdFile();

  // Work folder, shortcuts and folder chooser.
  const char* SetupWorkFolder(char* out = nullptr, size_t outSize = 0);
  void CreateShortcuts();
  void RemoveShortcuts();
  bool BrowseForFolder(CWnd* ownerWindow, CString& out);

  // Application commands.
  void OnOpenPptControl();
  void OnClosePptControl();
  void OnRelogin();

  // Window stack: a screen pushes itself when its dialog initialises and pops itself when
  // its window is destroyed: its own latest entry goes, wherever it stands (a modeless
  // screen may close under a modal one). The first entry (the main tool bar) is never
  // popped; a window without an entry pops nothing.
  void PushWindow(CWnd* wnd, int kind);
  void PopWindow(CWnd* closing);
  // The whole entries, for the thread that owns the windows.
  std::vector<WindowStackEntry> CopyWindowStack();
  // Handles and kinds only, for the board server thread: it checks each handle with
  // IsWindow and never touches a window object.
  std::vector<WindowStackHandle> CopyWindowHandles();

  // Shared members that the board window and its grid read and write from the user-
  // interface thread while the board server thread writes them, each under m_stateLock.
  bool AreaZoomed();
  void SetAreaZoomed(bool zoomed);
  int PendingWindowKind();
  void SetPendingWindowKind(int kind);
  int Activity();
  void SetActivity(int activity);
  // The send parameters a distribution starts with: the send commands set them, the board
  // link and the capture read them.
  int PaintMode();
  void SetPaintMode(int mode);
  void SetStrokeFlag(bool on);
  bool WorksheetFlag();
  void SetWorksheetFlag(bool on);

  // Classroom connections (shares, discovery, board link): the classroom-connection
  // code defines these; results as the system gives them (0 done, else an error code).
  int DetectClassroom();
  int ShareExists(CString path, CString& remoteName);
  int ConnectShare(CString path, CString& message);
  int DisconnectShare(CString path);
  // Reply into a zero-filled 1024-byte buffer; returns the bytes received, 0 on failure.
  int SendBoardCommand(CString host, UINT port, int code, const char* payload, char* reply);
  void StopBoardServer(CWinThread* thread);

  // School server (teacher/connect). Results: 0 nothing sent or failed, -1 session check
  // failed or login refused, 1 done; 12, 22 and 32 pack two counts (low + 1000 x high).
  // argument: the request's text, or for 0 and 32 a 1024-byte buffer that receives the
  // reply; teachers: the list request 100 appends to.
  int ServerRequest(int code, char* argument = nullptr, TeacherList* teachers = nullptr);
  int PostServerRequest(int code, char* argument = nullptr, TeacherList* teachers = nullptr);
  // A session check with the given login that changes nothing of the logged-in
  // teacher's state; the reply's session, user and group go into reply (and its text into
  // replyText when given, for the restore of the running activity).
  int CheckSessionWith(const CString& loginId, const CString& password, ServerState& reply,
                       std::string* replyText = nullptr);
  bool ParseStartAppReply(const char* reply, int length);
  bool ParseSocialReadingId(const char* piece, int size, const char* member, CString& out);
  int FindLessonFolderNumber();
  void WriteHomeworkMarker(CString fileName);
  // The file of an ended distribution (folder 1 picture folder, 2 text-marking folder):
  // moved into the folder's "log" when the lesson keeps its files, else deleted.
  void EndedDistributionFile(int folder, const CString& fileName);
  // Tells the blackboard PC the running activity when it changed since activityBefore.
  void ActivityNotification(int activityBefore);
  // The copy of the members the requests work on, and writing back what changed.
  ServerState CopyServerState();
  void ApplyServerState(const ServerState& before, const ServerState& after);

  // Board link after a login (teacher PC): the configured blackboard PC, else discovery
  // through presence files, else this PC's own presence files. Always 0; the outcome is
  // m_peerHost (empty: no blackboard PC).
  int ConnectBoard(int userId);

  // Captures a window or the monitor for the capture commands and hands the
  // picture on: to the blackboard PC, the log folder, or a new distribution. False when
  // no picture was saved (nothing handed on).
  bool CaptureScreen(HWND window, int mode);
  // Before a send ends or starts anything: true when the capture's folder takes a new
  // file; otherwise the teacher is told which folder, and false.
  // (worksheet: the worksheet folder whatever the flag says now).
  bool CheckPictureFolder(bool worksheet = false);
  // The teacher's box for a picture that could not be saved into folder (empty: the
  // capture's folder), owned by owner when given.
  void ShowPictureNotSaved(const std::string& folder = std::string(), CWnd* owner = nullptr);
  // True when the picture was saved and handed on (a failed save or request: false).
  bool SaveScreenImage(HDC dc, int width, int height, int top, int left);

  // The box of the settings and start-up steps (the program's own message box once the
  // dialogs can run); returns IDOK, IDYES or IDNO.
  int ShowBox(const CString& text, unsigned type);

  // --- state; members marked "shared" are read and written under m_stateLock ---
  CWnd* m_cameraOwner = nullptr;
  int m_activityNumber = 0;  // shared
  CPptControl* m_pptControl = nullptr;
  CString m_programFolder;
  CString m_userPath;
  CString m_serverShare;
  CString m_boardPath;
  int m_keepPictureLog = 0;
  CString m_textMarkPath;     // shared
  CString m_socialReadingId;  // shared
  int m_textMode = 0;         // shared
  CString m_userForm;
  CString m_subjectScreenPath;  // shared
  CString m_subjectScreenFile;
  int m_port = 0;  // shared
  CString m_boardIp;
  int m_boardDisplayMode = 0;  // shared
  int m_lessonType = 0;
  CString m_pcName;
  int m_mediaBoard = 0;
  CString m_peerHost;  // shared
  CString m_peerPort;  // shared
  CString m_selectImagePath;
  CString m_viewSubjectFile;  // shared
  CString m_lessonFolder;     // shared
  std::vector<std::string> m_itemExtensions;
  CString m_serverUrl;
  CString m_serverBaseUrl;
  CString m_sessionId;    // shared
  CString m_paintboardId; // shared
  CString m_homeworkId;   // shared
  int m_autoSend = 0;
  int m_activity = 0;  // shared, an ActivityCode
  int m_autoNotChanges = 0;
  int m_dlgPosition = 0;
  int m_btnPosition = 0;
  int m_taskBarCapOn = 0;
  int m_placeholderOption = 0;
  CString m_loginId;   // shared
  CString m_password;  // shared; never logged, shown or written
  CString m_distributedFile;  // shared
  int m_groupId = 0;
  int m_userId = 0;    // shared
  int m_choiceId = 0;  // shared
  int m_analyzerView = 0;      // shared
  CString m_analyzerHistory;   // shared
  CString m_practiceId;        // shared
  int m_pickupFullScreenMode = 0;
  CString m_workFolder;
  CString m_dataFolder;
  int m_loginRequest = 0;
  int m_paintMode = 0;       // shared
  bool m_strokeFlag = false; // shared
  int m_distributionImgType = 0;
  bool m_worksheetFlag = false;  // shared
  int m_canvasWidth = 0;
  int m_canvasHeight = 0;
  int m_tableViewBtn = 0;
  int m_startUpDlg = 0;
  CString m_comment;
  CString m_sendImageFormat;
  int m_dockRight = 0;
  CString m_distributionRoot;
  std::vector<std::string> m_tempFiles;
  std::vector<WindowStackEntry> m_windowStack;  // shared
  int m_pendingWindowKind = 0;                  // shared
  std::vector<int> m_pendingWindowChain;        // shared
  CString m_viewedWork;                         // shared
  bool m_synchroName = false;
  CString m_sendWorkSheetFolder;
  CString m_viewer;
  int m_captureTarget = 0;
  bool m_maximizeScreen = false;
  CMiniBtn* m_miniBar = nullptr;
  RECT m_zoomedArea = {0, 0, 0, 0};  // shared
  bool m_areaZoomed = false;         // shared
  CString m_pendingBoardState;
  long long m_pendingPlaybackPos = -2;  // -2: none  // shared
  int m_textSendResult = 0;
  int m_emphasisState = 0;
  int m_renderMode = 0;
  CString m_lastBrowseFolder;
  CString m_lastBoardImage;  // shared
  std::vector<std::string> m_connectedShares;
  CCriticalSection m_stateLock;

  // The board server thread while it runs (blackboard PC only).
  CWinThread* m_boardServerThread = nullptr;

  // --- board link (teacher/connect) ---
  // The peer's countdown for command 340: closes a full-screen countdown on top, then
  // hands the values to the tool bar (WM_APP + 13). Returns 0.
  int ShowBoardTimer(const char* payload);
  // This PC's screen state into buffer (size bytes); returns its length. Runs on the
  // thread that owns the screens: it asks the collection board's object for its state.
  int BuildScreenState(char* buffer, int size, long long playbackPos);
  // mode 0 follows the peer, 1 closes this PC's screens; request is the whole received
  // request text. 0 taken, -1 refused.
  int ApplyScreenState(int mode, const char* request);
  // notify 1: command 403, 0: command 400. 0 taken, -1 refused.
  int ApplyActivityRecord(const char* payload, int notify);
  // Closes every screen above the tool bar and waits (at most 10 s) until they are gone.
  void CloseAllDialogs();
  // Teacher PC: registers with the configured blackboard PC, else announces itself.
  int ConnectBoardHost(int userId);
  // Captures the blackboard PC's screen for commands 501 to 504 and writes the reply.
  void CaptureBoardScreen(char* reply);
  // The lesson folder's name below the parent of root ("0" when there is no lesson folder).
  CString LessonFolderName(const CString& root);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void Construct();
  void SetProfileFile(const CString& path);
  bool RegisterWindowClass();
  void RunMainLoop();
  void Shutdown();
  // Closes the windows whose title holds the picture's name (without folder and
  // extension); nothing when that name is empty.
  void CloseWindowsShowing(const CString& picture);
  bool CheckServerShare();
  void StartLoginBrowser();
  // A key whose empty or missing value is replaced by the default and written back.
  std::string ProfileWithDefault(const char* section, const char* key, const char* fallback);
};

extern appTavLumora theApp;

// The board server thread's entry (the board link); its parameter is the application.
UINT __cdecl BoardServerThread(LPVOID param);
// Sends each screen of the window stack the command that ends it and returns at once
// (the teacher logged out on the board link).
void CloseDialogsForLogout();
// Enumeration callback: asks a visible, titled window whose title holds the file name
// (without folder and extension) of the path (a const char* in param) to close.
BOOL CALLBACK CloseWindowsByTitleProc(HWND window, LPARAM path);
// A notice on the board server thread: the program's box, pressed by itself after 30 s
// and logged, so the link never waits for a person.
void ShowBoardThreadBox(const char* text);
