#pragma once
// The teacher program's main window: a narrow bar of picture buttons, always on top,
// docked at the left or the right edge of the chosen monitor. Its modal loop is the
// program's main loop.
#include <string>

#include "classlib/controls.h"
#include "teacher/app/CBitmapResource.h"
#include "teacher/app/CVariableDialog.h"

class CCapScreen;
class DlgCamera;

// The windows hidden for a capture, shown again afterwards; a null entry stands for a
// minimized window that was neither hidden nor is to be shown.
struct PenWindowList {
  enum { kCapacity = 50 };
  HWND windows[kCapacity] = {};
  int count = 0;
};

// The collection board's runner (the board library sets it in the program; without it
// the list button does nothing).
extern void (*g_runCollectionBoard)(CWnd* bar);

class dlgTavLumora : public CVariableDialog {
 public:
  explicit dlgTavLumora(CWnd* parent = nullptr);
  ~dlgTavLumora() override;

  // Picture slots of the bar (base resource ids in kBitmapIds).
  enum BitmapIndex {
    BmpFlipLeft, BmpFlipRight, BmpArea, BmpSend, BmpAnalyzer, BmpList, BmpEnd, BmpMinimize,
    BmpConnect, BmpAlarm, BmpSendEnd, BmpAreaComment, BitmapCount
  };
  static const UINT kBitmapIds[BitmapCount];
  enum : UINT_PTR { kFrontTimerId = 32105 };

  // Command 822: lays the buttons out for the login state, the running activity and the
  // board connection; anyone may post it to the main window after those change.
  void UpdateButtons();
  // Command 1003: moves the bar to the other edge of the chosen monitor's work area.
  void OnFlipSide();
  // Command 1001 and [Config] StartUpDlg: replace the bar by the minimized bar.
  void OnMinimize();

  // --- steps shared by the commands ---
  // The question texts of an activity: its name and the words that end it.
  static CString ActivityName(int activity);
  static CString ActivityEndWords(int activity);
  // The request that ends the activity before a command starts something new.
  static int EndCode(int activity);

  // Login first, for the commands that need a teacher: runs the login dialog and the
  // session check. LoginRunAgain: the command starts again (area and quiz after a
  // successful login); LoginStop: the command does nothing more now.
  enum LoginCommand { LoginForArea, LoginForQuiz, LoginForScreen, LoginForSheet };
  enum LoginOutcome { LoginStop, LoginRunAgain };
  LoginOutcome LoginFirst(LoginCommand command);
  // Asks to end the running activity (question format with "%s" for the end phrase),
  // ends it, and shows the notice (null: none). False: the command stops.
  bool ConfirmEndActivity(LPCTSTR question, LPCTSTR notice);
  // Stops a running questionnaire after asking; false: the command stops.
  bool CloseQuestionnaire(LPCTSTR question, bool wait);
  // 0: capture this PC's screen; 1: the command is finished (the blackboard PC's
  // screen was sent, or the teacher cancelled).
  int AskCaptureSource();
  // Hides the pen software's tool windows; returns the window to capture (or null)
  // and its capture mode.
  HWND HidePenWindows(PenWindowList& list, int& mode);
  static void RestorePenWindows(const PenWindowList& list);

  // --- login, reconnection and end of the lesson ---
  void OnConnect();    // 1004
  void OnReconnect();  // 1002
  void OnEnd();        // 816
  void OnList();       // 1007: the collection board
  // Ends the bar's modal loop with IDCANCEL unless the teacher withdraws.
  virtual void QueryEndLesson();

  // --- area capture, camera, text delivery and slide show (dlgTavLumoraShow.cpp) ---
  void OnArea();             // 1005
  void OnAreaDoubleClick();  // 1005, BN_DOUBLECLICKED: the area as a worksheet
  void OnCamera();           // 32794; the board and the enlarged view ask for it too
  // 32788 (send menu) and 32789 (collection board): a text file into the text folder and
  // its delivery; m_textSendResult 2 when the teacher cancelled the file choice.
  void OnTextSend(UINT command);
  void OnBlankTextEdit();    // 32790
  void OnPowerPoint();       // 1008
  // Request 31 with the parameter after the session check; 32788 then runs the
  // text-marking control.
  void StartTextDelivery(UINT command, const CString& parameter);
  // Called with the camera dialog before its run (tests give it a graph of their own).
  virtual void PrepareCamera(DlgCamera& camera);
  // Opens the slide-show remote after the blackboard PC started the show.
  virtual void OpenPptControl();

  // --- send button and send menus (dlgTavLumoraSend.cpp) ---
  // WM_CONTEXTMENU: the send menu of button 1, at the bar's edge away from the screen's.
  void OnContextMenu(CWnd* wnd, CPoint point);
  void OnSendDistributeOnly();  // 32793
  void OnSendImage();           // 32780
  void OnSendImageStrokes();    // 32775
  void OnSendBlankImage();      // 32777
  void OnSendBlankStrokes();    // 32776
  void OnSendPhoto();           // 32783
  void OnSendPhotoStrokes();    // 32785
  void OnSendWorksheet();       // 32786, 32779
  void OnSendToBlackboard();    // 32787
  // The current screen as the picture of a new distribution (or only saved without the
  // server), after the login, end and questionnaire steps and the capture-source question.
  void SendScreen();
  // Runs the built menu; its command reaches owner as WM_COMMAND.
  virtual void TrackSendMenu(HMENU popup, UINT flags, int x, int y, HWND owner);
  // Blank sheet (photo false) or writing on a photo: no picture, request 2 or 4.
  void SendBlankSheet(bool photo);
  // --- quiz, alarm and minimise (dlgTavLumoraQuiz.cpp, dlgTavLumoraMinimize.cpp) ---
  void OnAnalyzer();  // 1006
  void OnAlarm();     // 3
  // WM_APP + 0x200, and the list command before the board opens: destroys and deletes
  // the modeless quiz result monitor. Returns 1.
  LRESULT OnToolClosed(WPARAM = 0, LPARAM = 0);
  // WM_APP + 13: lParam is a new char[1024] block with the peer's countdown text; freed
  // here on every path. Returns 0.
  LRESULT OnBoardTimer(WPARAM, LPARAM lParam);
  // The modeless quiz result monitor kept in m_childTool.
  void OpenQuizMonitor(const CString& practiceId, int chartKind);

  // The keep-in-front rule of the bar and the minimized bar: when the window is shown,
  // not minimized, and another process or thread owns the foreground window, bring the
  // window to the top and activate it. Acts only for the timer it serves (32105 for
  // the bar and the minimized bar).
  static void KeepInFront(CWnd* wnd, UINT_PTR timerId, UINT_PTR servedId = kFrontTimerId);

  HICON m_hIcon = nullptr;
  CBitmapResource m_bitmaps[BitmapCount];
  CCapScreen* m_childTool = nullptr;
  UINT_PTR m_frontTimer = 0;
  int m_frontPeriod = 5000;
  bool m_toggleBtn = false;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  // Starts the browser with the login page (a command line checked by the caller).
  virtual void StartBrowser(const std::string& commandLine);

  DECLARE_MESSAGE_MAP()

 private:
  bool m_ownIcon = false;       // the icon was drawn here and is destroyed here
  HICON m_pptIcon = nullptr;    // the shell's icon on button 1008
};
