#pragma once
// What the board link reads from screens that it mirrors, as interfaces the screens
// implement: the countdown windows answer command 330 (through a message to their window),
// the collection board gives its state to the screen-state record (on its own thread). A
// screen without them counts as having nothing.
#include <windows.h>

#include <string>

class ICountdownState {
 public:
  virtual ~ICountdownState() = default;
  // Remaining seconds, first-bell second, second-bell second, end-bell flag, then the
  // background, first-bell and second-bell colours.
  virtual void GetCountdownState(int values[4], unsigned colors[3]) = 0;
};

// The board server thread never touches a window object: it sends this message to the
// countdown's window (lParam: a CountdownSnapshot to fill), and the window answers on its own
// thread. A countdown window hands the message to AnswerCountdownState.
constexpr UINT kCountdownStateMessage = WM_APP + 0x330;

struct CountdownSnapshot {
  int values[4];
  unsigned colors[3];
};

// 1 with the state filled in.
inline LRESULT AnswerCountdownState(ICountdownState& countdown, LPARAM state) {
  CountdownSnapshot* out = reinterpret_cast<CountdownSnapshot*>(state);
  if (!out) return 0;
  countdown.GetCountdownState(out->values, out->colors);
  return 1;
}

class IBoardStateSource {
 public:
  virtual ~IBoardStateSource() = default;
  // The collection board's state text (commas allowed; the record carries them as tabs).
  virtual std::string FormatBoardState() = 0;
};

// Sleeps of the board link's waits (slide-show start, countdown close, capture); tests
// put a shorter one in.
using BoardSleepFn = void (*)(unsigned ms);
extern BoardSleepFn g_boardSleep;
void BoardSleep(unsigned ms);

// How long the closing of screens waits for them before it goes on with a warning.
extern unsigned g_closeScreensWaitMs;

class CWnd;
class appTavLumora;

// This PC's screen state (play position 0) sent to the board-link peer as command 402: the
// blackboard PC closes its screens and goes back to its tool bar. The reply's length; 0
// when there is no peer or no reply (logged). Shared by the board, the enlarged view and
// the quiz result monitor (their 815 and 814).
int SendCloseScreens(appTavLumora& app);

// The tool bar's camera (its command 32794) for a screen that owns the picture taken:
// window is the camera's owner while the main window handles the command.
LRESULT OpenCameraForWindow(appTavLumora& app, CWnd* window);
