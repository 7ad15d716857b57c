#pragma once
// What the board uses of work that is not in this build yet. BoardPending.cpp holds the
// stand-ins; each goes when its real code lands.
#include <windows.h>

#include "classlib/cstring.h"
#include "classlib/wnd.h"

// Tells that a feature is not in this build yet: logs a warning and shows
// "この機能はまだ使えません。", whose OK presses itself after 5 seconds.
void ShowPendingFeature(const char* feature);

// --- Stand-ins of the board's commands: each screen says it is not in this build and
// returns what a cancel returns.

// The minimised bar (template 468, window kind 14): result 1 "一覧", 2 "初期". The
// stand-in returns 1, back to the board.
class CMiniBtn {
 public:
  explicit CMiniBtn(CWnd* parent = nullptr) : m_parent(parent) {}
  INT_PTR DoModal();
  int m_oneButton = 0;
  int m_frontPeriod = 5000;
  UINT_PTR m_frontTimer = 0;
  bool m_leftHalf = true;
  CWnd* m_parent;
};

