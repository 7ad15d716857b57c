#include "classlib/thread.h"

#include <process.h>

#include "classlib/app.h"
#include "classlib/wnd.h"

namespace {
thread_local CWinThread* t_pThread = nullptr;
}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() : CWinThread(nullptr, nullptr) {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(nullptr),
      m_pActiveWnd(nullptr),
      m_bAutoDelete(TRUE),
      m_hThread(nullptr),
      m_nThreadID(0),
      m_pfnThreadProc(pfnThreadProc),
      m_pThreadParams(pParam),
      m_msgCur(),
      m_bInRun(FALSE) {}

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
  if (t_pThread == this) t_pThread = nullptr;
}

namespace {
// Hand-over between CreateThread and the new thread; lives on the creator's stack.
struct ThreadStartup {
  CWinThread* pThread;
  HANDLE hReady;  // set by the new thread once its message queue exists
  HANDLE hGo;     // set by the creator once the thread is suspended as asked
};
}  // namespace

unsigned __stdcall CWinThread::ThreadEntry(void* pParam) {
  ThreadStartup* pStartup = static_cast<ThreadStartup*>(pParam);
  CWinThread* pThread = pStartup->pThread;
  const HANDLE hGo = pStartup->hGo;
  // Make the message queue before the creator goes on, so thread messages posted to a
  // thread that was just started (or is still suspended) are kept rather than refused.
  MSG msg;
  ::PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  ::SetEvent(pStartup->hReady);  // pStartup is not touched after this
  ::WaitForSingleObject(hGo, INFINITE);
  ::CloseHandle(hGo);
  t_pThread = pThread;
  UINT nResult;
  if (pThread->m_pfnThreadProc) {
    nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
  } else if (pThread->InitInstance()) {
    nResult = static_cast<UINT>(pThread->Run());
  } else {
    nResult = static_cast<UINT>(pThread->ExitInstance());
  }
  CWnd::DeleteTempMap();
  t_pThread = nullptr;
  if (pThread->m_bAutoDelete) pThread->Delete();
  return nResult;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize,
                              LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (m_hThread) return FALSE;
  ThreadStartup startup = {this, ::CreateEvent(nullptr, TRUE, FALSE, nullptr),
                           ::CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  if (!startup.hReady || !startup.hGo) {
    if (startup.hReady) ::CloseHandle(startup.hReady);
    if (startup.hGo) ::CloseHandle(startup.hGo);
    return FALSE;
  }
  // Start suspended so the handle and id are stored before the thread runs; then let it
  // make its queue, and suspend it again when the caller asked for a suspended thread.
  unsigned threadId = 0;
  uintptr_t handle = _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry,
                                    &startup, CREATE_SUSPENDED, &threadId);
  if (!handle) {
    ::CloseHandle(startup.hReady);
    ::CloseHandle(startup.hGo);
    return FALSE;
  }
  m_hThread = reinterpret_cast<HANDLE>(handle);
  m_nThreadID = threadId;
  ::ResumeThread(m_hThread);
  ::WaitForSingleObject(startup.hReady, INFINITE);
  ::CloseHandle(startup.hReady);
  if (dwCreateFlags & CREATE_SUSPENDED) ::SuspendThread(m_hThread);
  ::SetEvent(startup.hGo);  // the thread closes it
  return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount == 0) CWnd::DeleteTempMap();
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // WM_SYSTIMER
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

int CWinThread::Run() {
  m_bInRun = TRUE;
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  MSG peek;
  for (;;) {
    while (bIdle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) {
        m_bInRun = FALSE;
        return ExitInstance();
      }
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  const CMsgMapEntry* entry = FindMessageEntry(GetMessageMap(), pMsg->message, 0, 0);
  if (!entry || entry->nMessage == WM_COMMAND || entry->nMessage == WM_NOTIFY) return FALSE;
  LRESULT result = 0;
  return entry->pfn(this, pMsg->message, pMsg->wParam, pMsg->lParam, &result);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg->hwnd) return DispatchThreadMessageEx(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  if (m_pMainWnd) return m_pMainWnd;
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp != this ? pApp->m_pMainWnd : nullptr;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority,
                           UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pfnThreadProc) return nullptr;
  CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete pThread;
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  CWinThread* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
  if (!pThread) return nullptr;
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete pThread;
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
  return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  CWinThread* pThread = t_pThread;
  t_pThread = nullptr;
  if (pThread && bDelete && pThread->m_bAutoDelete) pThread->Delete();
  _endthreadex(nExitCode);
}

CWinThread* AfxGetThread() {
  if (t_pThread) return t_pThread;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_nThreadID == ::GetCurrentThreadId()) return pApp;
  return nullptr;
}
