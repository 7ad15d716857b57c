#pragma once
// A message-only window that collects the thumbnail worker's replies (WM_APP: result,
// cell) and hands them to a grid when one is set, as the grid's window will.
#include <windows.h>

#include <functional>
#include <vector>

#include "teacher/board/ctrlPresentThumbnail.h"

class ReplyWindow {
 public:
  struct Reply {
    WPARAM result;
    LPARAM cell;
  };
  ReplyWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &ReplyWindow::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BoardTestReplies";
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ReplyWindow() { DestroyWindow(m_hwnd); }

  // Pumps messages until `count` replies came in all (false after 30 s).
  bool WaitFor(size_t count) {
    DWORD start = GetTickCount();
    while (m_replies.size() < count) {
      if (GetTickCount() - start > 30000) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    return true;
  }

  HWND m_hwnd = nullptr;
  std::vector<Reply> m_replies;
  ctrlPresentThumbnail* m_grid = nullptr;
  std::function<void(const Reply&)> m_onReply;  // runs before the grid sees the reply

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    ReplyWindow* self = reinterpret_cast<ReplyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_APP && self) {
      self->m_replies.push_back({w, l});
      if (self->m_onReply) self->m_onReply({w, l});
      if (self->m_grid) self->m_grid->OnRenderDone(w, l);
      return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
  }
};
