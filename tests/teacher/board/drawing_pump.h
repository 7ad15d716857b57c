#pragma once
// Pumps messages the way the board's modal loop does: each window from the message's own
// up to its top-level one may take it first (the grid's and the overlay's drawing layers
// see the mouse there), then it is dispatched. Pump of board_window.h skips that step.
#include <windows.h>

#include "classlib/wnd.h"

inline void PumpTranslated(int rounds = 5) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (CWnd::WalkPreTranslateTree(nullptr, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// A left-button stroke through the points, posted to window and pumped as above.
inline void PostStroke(HWND window, std::initializer_list<POINT> points) {
  const POINT* p = points.begin();
  PostMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p->x, p->y));
  for (const POINT* q = p + 1; q != points.end(); ++q)
    PostMessage(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(q->x, q->y));
  const POINT* last = points.end() - 1;
  PostMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(last->x, last->y));
  PumpTranslated(3);
}
