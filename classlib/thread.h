#pragma once
// CWinThread: a thread with an optional message loop whose thread messages go through
// the message map (ON_THREAD_MESSAGE); AfxBeginThread starts a function or a
// CWinThread-derived class made through its run-time class.
#include <windows.h>

#include "classlib/msgmap.h"

class CWnd;

typedef UINT(__cdecl* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  // Closes the thread handle; does not wait for the thread.
  ~CWinThread() override;

  // dwCreateFlags: 0 or CREATE_SUSPENDED. The thread's message queue exists on return, so
  // thread messages may be posted at once, even to a thread still suspended.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0,
                    LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  DWORD ResumeThread();
  DWORD SuspendThread();
  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  operator HANDLE() const { return m_hThread; }

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop: idle work while the queue is empty, then messages until WM_QUIT;
  // returns ExitInstance().
  virtual int Run();
  // Thread messages (no window) go to the message map; window messages to
  // CWnd::PreTranslateMessage of the window and its parents.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Deletes the object when m_bAutoDelete (called when the thread ends).
  virtual void Delete();
  // m_pMainWnd, else the application's main window.
  virtual CWnd* GetMainWnd();
  // TRUE when a thread message found a handler.
  BOOL DispatchThreadMessageEx(MSG* pMsg);

  CWnd* m_pMainWnd;
  CWnd* m_pActiveWnd;
  BOOL m_bAutoDelete;
  HANDLE m_hThread;
  DWORD m_nThreadID;
  AFX_THREADPROC m_pfnThreadProc;
  LPVOID m_pThreadParams;
  MSG m_msgCur;
  // Set while Run() is looping: destroying the main window then ends the loop.
  BOOL m_bInRun;

 private:
  static unsigned __stdcall ThreadEntry(void* pParam);
  friend void AfxEndThread(UINT nExitCode, BOOL bDelete);
};

// Starts pfnThreadProc(pParam) on a new thread; null on failure. The object deletes
// itself when the thread ends unless m_bAutoDelete is cleared (best while suspended).
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Makes an object of pThreadClass (which needs DECLARE_DYNCREATE) and runs its
// InitInstance / Run / ExitInstance on a new thread.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread at once (no stack unwinding), deleting its auto-delete object.
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// The CWinThread of the calling thread (the application object on the main thread).
CWinThread* AfxGetThread();
