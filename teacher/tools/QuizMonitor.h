#pragma once
// How the quiz's callers (the tool bar and the collection board) reach the result monitor
// after the quiz dialogs: the monitor itself is opened through one replaceable function,
// so the quiz steps can be tried without it.
#include "classlib/cstring.h"
#include "classlib/wnd.h"

class CCapScreen;

struct ResultMonitorRequest {
  CWnd* parent = nullptr;
  const char* practiceId = nullptr;  // the quiz or history entry shown; null: none
  int chartKind = -1;                // -1 the configured default, 1 the summary
  const char* caption = nullptr;     // a history entry's date; null keeps the caption
  int historyIndex = 0;              // the history entry shown; 0 not known
  bool modeless = false;
};

// Runs the monitor modally and returns null, or creates it modeless and returns it (its
// holder deletes it after the monitor's 0x8200). The program's CCapScreen by default; null:
// nothing opens (logged).
using ResultMonitorFn = CCapScreen* (*)(const ResultMonitorRequest& request);
extern ResultMonitorFn g_resultMonitor;
CCapScreen* OpenResultMonitor(const ResultMonitorRequest& request);

// After CSetAnaraizerStart (result 1 chart, 6 summary, 2 stop) with its practice id copy:
// the monitor for the quiz: modeless from the tool bar, modal from the board after the
// board has appended the quiz to the history; modal without an id when the quiz was never
// started. Result 2 stops a started quiz. Returns the modeless monitor, else null.
CCapScreen* ShowQuizResult(CWnd* parent, int startResult, const CString& practiceIdCopy, bool fromBoard);

// The newest history entry in the monitor (modal), with m_analyzerHistory set while it
// runs. False (nothing opened) when the history is empty.
bool ShowNewestQuizHistory(CWnd* parent);
