#include "teacher/app/CPptControl.h"

#include <cstdlib>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/app/resource.h"

namespace {

int g_liveRemotes = 0;

// Closed remotes wait here for a message loop outside their own window's messages: a
// close may come from the remote's own button handler, which still runs on the object.
std::vector<CPptControl*>& ClosedRemotes() {
  static std::vector<CPptControl*> closed;
  return closed;
}

void CALLBACK FreeClosedRemotes(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  std::vector<CPptControl*> closed;
  closed.swap(ClosedRemotes());
  for (CPptControl* remote : closed) delete remote;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPptControl, CDialog)
  ON_COMMAND(IDC_PPT_FIRST, OnFirstSlide)
  ON_COMMAND(IDC_PPT_PREVIOUS, OnPreviousSlide)
  ON_COMMAND(IDC_PPT_CLICK, OnClickSlide)
  ON_COMMAND(IDC_PPT_NEXT, OnNextSlide)
  ON_COMMAND(IDC_PPT_LAST, OnLastSlide)
  ON_COMMAND(IDC_PPT_CLOSE, OnCloseShow)
  ON_WM_DESTROY()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CPptControl::CPptControl(CWnd* parent) : CDialog(IDD, parent) { ++g_liveRemotes; }

CPptControl::~CPptControl() { --g_liveRemotes; }

int CPptControl::LiveCount() { return g_liveRemotes; }

BOOL CPptControl::OnInitDialog() {
  // One picture set whatever the dialog scale.
  const struct {
    int control;
    UINT bitmap;
  } pictures[] = {{IDC_PPT_FIRST, IDB_PPT_FIRST}, {IDC_PPT_PREVIOUS, IDB_PPT_PREVIOUS},
                  {IDC_PPT_CLICK, IDB_PPT_CLICK}, {IDC_PPT_NEXT, IDB_PPT_NEXT},
                  {IDC_PPT_LAST, IDB_PPT_LAST},   {IDC_PPT_CLOSE, IDB_PPT_CLOSE}};
  for (int i = 0; i < 6; ++i) {
    m_bitmaps[i].Load(pictures[i].bitmap);
    SendDlgItemMessage(pictures[i].control, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_bitmaps[i].GetHandle()));
  }
  CDialog::OnInitDialog();
  if (m_frontTimer != 0) KillTimer(m_frontTimer);
  m_frontTimer = SetTimer(kFrontTimerId, static_cast<UINT>(m_frontPeriod));
  return TRUE;
}

void CPptControl::SendSlideCommand(int code) {
  CString host, port;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    host = theApp.m_peerHost;
    port = theApp.m_peerPort;
  }
  // Not delivered: the remote says nothing; the teacher sees the show did not move.
  char reply[1024] = {};
  theApp.SendBoardCommand(host, static_cast<UINT>(atol(port)), code, "", reply);
}

void CPptControl::OnFirstSlide() { SendSlideCommand(kCmdFirstSlide); }
void CPptControl::OnPreviousSlide() { SendSlideCommand(kCmdPreviousSlide); }
void CPptControl::OnClickSlide() { SendSlideCommand(kCmdClickSlide); }
void CPptControl::OnNextSlide() { SendSlideCommand(kCmdNextSlide); }
void CPptControl::OnLastSlide() { SendSlideCommand(kCmdLastSlide); }

void CPptControl::OnCloseShow() {
  SendSlideCommand(kCmdCloseShow);
  if (theApp.m_pptControl == this) theApp.m_pptControl = nullptr;
  DestroyWindow();
}

void CPptControl::OnCancel() {}

void CPptControl::CloseRemote() {
  CPptControl* remote = theApp.m_pptControl;
  theApp.m_pptControl = nullptr;
  if (remote) remote->DestroyWindow();
}

void CPptControl::OnTimer(UINT_PTR id) {
  dlgTavLumora::KeepInFront(this, id, kFrontTimerId);
  CDialog::OnTimer(id);
}

void CPptControl::OnDestroy() {
  if (m_frontTimer != 0) {
    KillTimer(m_frontTimer);
    m_frontTimer = 0;
  }
  CDialog::OnDestroy();
}

void CPptControl::PostNcDestroy() {
  // A remote whose window went some other way (the program's end) is not kept either.
  if (theApp.m_pptControl == this) theApp.m_pptControl = nullptr;
  ClosedRemotes().push_back(this);
  ::SetTimer(nullptr, 0, 0, &FreeClosedRemotes);
}
