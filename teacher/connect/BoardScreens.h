#pragma once
// What the board link reads from screens that it mirrors, as interfaces the screens
// implement: the countdown windows answer command 330, the collection board gives its
// state to the screen-state record. A screen without them counts as having nothing.
#include <string>

class ICountdownState {
 public:
  virtual ~ICountdownState() = default;
  // Remaining seconds, first-bell second, second-bell second, end-bell flag, then the
  // background, first-bell and second-bell colours.
  virtual void GetCountdownState(int values[4], unsigned colors[3]) = 0;
};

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
