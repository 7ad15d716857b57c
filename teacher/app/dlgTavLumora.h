#pragma once
// The teacher program's main window: a narrow bar of picture buttons, always on top,
// docked at the left or the right edge of the chosen monitor. Its modal loop is the
// program's main loop.
#include <string>

#include "classlib/controls.h"
#include "teacher/app/CBitmapResource.h"
#include "teacher/app/CVariableDialog.h"

class CCapScreen;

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

  // Tool-bar commands the board and the enlarged view hand to the bar; not in this build
  // yet (ToolBarPending.cpp): each says so and leaves m_textSendResult 2 (nothing sent).
  void OnTextSend();       // 32789
  void OnBlankTextEdit();  // 32790
  void OnCamera();         // 32794
  // Ends the bar's modal loop with IDCANCEL unless the teacher withdraws.
  virtual void QueryEndLesson();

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
