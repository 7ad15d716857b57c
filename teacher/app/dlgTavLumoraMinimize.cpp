// The tool bar's minimize command: the blackboard PC's display, or the bar replaced by
// the minimized bar until the teacher presses it.
#include <cstdlib>

#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CMiniBtn.h"
#include "teacher/app/MonitorLayout.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"

namespace {

// The board link's thread reads the member, so it is written under the lock.
void SetMiniBar(CMiniBtn* mini) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_miniBar = mini;
}

}  // namespace

void dlgTavLumora::OnMinimize() {
  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    // The link posts 1001 on several commands and the board minimises itself too: one
    // minimized bar at a time.
    if (theApp.m_miniBar) return;
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  if (!host.IsEmpty() && theApp.m_mediaBoard == 0) {
    int answer;
    {
      CMessageBox box(this);
      answer = box.ShowMessage(0, "電子黒板表示とこのダイアログ、どちらを最小化しますか?", "やめる", "このダイアログ",
                               "黒板表示");
    }
    if (answer == IDCANCEL) return;
    if (answer == IDOK) {
      // The blackboard PC closes its screens and minimizes its own bar; this bar stays.
      char state[2048] = {};
      theApp.BuildScreenState(state, sizeof state, 0);
      char reply[1024] = {};
      // A blackboard PC that is gone or no longer knows this PC closed nothing.
      if (theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), 402, state, reply) <= 0)
        theApp.ShowBox("接続が切れました。", MB_OK);
      return;
    }
  }

  ShowWindow(SW_HIDE);
  CMiniBtn mini(this);
  mini.m_oneButton = 1;
  SetMiniBar(&mini);
  mini.DoModal();
  // Placed in the half opposite to where the minimized bar ended, the side flip brings
  // the bar back to that edge, on the monitor the minimized bar was on.
  const RECT work = GetWorkArea();
  SetWindowPos(nullptr, mini.m_leftHalf ? work.right : work.left, work.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  OnFlipSide();
  ShowWindow(SW_SHOW);
  SetMiniBar(nullptr);
}
