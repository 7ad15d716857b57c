// Threads: the function and run-time class forms, suspended start, priority, thread
// messages through the message map, auto-delete, AfxEndThread, AfxGetThread.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "classlib/classlib.h"

namespace {

// Exercises thread start, message delivery and thread end through CWinThread and AfxBeginThread.
// The function-form tests start a thread suspended, keep its object by clearing m_bAutoDelete,
// resume it, wait on its handle and then delete the object. Results come back through the globals
// or a pointer passed as the parameter, and the plain vectors are read only after the thread has
// ended, so they need no lock. The class-form workers get their work as posted thread messages,
// and a stop message carries the exit code. Waits for an expected end are bounded by kWait, in
// milliseconds.
const DWORD kWait = 10000;

// Atomic because a test reads it while the other thread still exists. Tests that check the count
// reset it first, since other tests leave it raised.
std::atomic<int> g_runs{0};

// The parameter is a number carried in a pointer, not an address: 42 passed in comes back as exit
// code 42.
UINT __cdecl CountRun(LPVOID param) {
  ++g_runs;
  return static_cast<UINT>(reinterpret_cast<UINT_PTR>(param));
}

UINT __cdecl EndEarly(LPVOID) {
  AfxEndThread(5);
  ++g_runs;  // never reached
  return 1;
}

// The parameter points to a local of the test, so the test must wait for the thread before it
// reads the variable or leaves its scope.
UINT __cdecl ReportCurrentThread(LPVOID param) {
  *static_cast<CWinThread**>(param) = AfxGetThread();
  return 0;
}

// Starts suspended, keeps the object, and returns it.
CWinThread* StartKept(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL) {
  // Suspension closes a race: a thread already running could finish and delete its object before
  // m_bAutoDelete is cleared on the next line.
  CWinThread* thread = AfxBeginThread(proc, param, priority, 0, CREATE_SUSPENDED);
  if (thread) thread->m_bAutoDelete = FALSE;
  return thread;
}

// Call it only after the thread's handle is signalled; until then Windows reports STILL_ACTIVE
// (259) as the code.
DWORD ExitCode(HANDLE thread) {
  DWORD code = 0;
  ::GetExitCodeThread(thread, &code);
  return code;
}

TEST(Thread, SuspendedFunctionThreadRunsOnlyWhenResumed) {
  g_runs = 0;
  CWinThread* thread = StartKept(CountRun, reinterpret_cast<LPVOID>(UINT_PTR{42}));
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(thread->m_nThreadID, 0u);
  // The wait has to time out: a thread that ran despite CREATE_SUSPENDED would finish well within
  // 100 ms.
  EXPECT_EQ(::WaitForSingleObject(thread->m_hThread, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(g_runs, 0);
  // ResumeThread returns the suspend count from before the call, so 1 means this single call sets
  // the thread running.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, kWait), WAIT_OBJECT_0);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(ExitCode(*thread), 42u);
  delete thread;
}

TEST(Thread, PriorityIsSetBeforeTheThreadRuns) {
  const int priorities[] = {THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                            THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_LOWEST};
  for (int priority : priorities) {
    CWinThread* thread = StartKept(CountRun, nullptr, priority);
    ASSERT_NE(thread, nullptr);
    // Read before the resume, so the value must come from AfxBeginThread and not from anything the
    // thread does.
    EXPECT_EQ(thread->GetThreadPriority(), priority);
    thread->ResumeThread();
    ::WaitForSingleObject(thread->m_hThread, kWait);
    delete thread;
  }
}

TEST(Thread, AfxEndThreadEndsAtOnceWithItsCode) {
  g_runs = 0;
  CWinThread* thread = StartKept(EndEarly, nullptr);
  ASSERT_NE(thread, nullptr);
  thread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, kWait), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCode(*thread), 5u);
  // Zero shows that the increment after AfxEndThread did not run; code 5 instead of 1 shows the
  // same for the return.
  EXPECT_EQ(g_runs, 0);
  delete thread;
}

TEST(Thread, AfxGetThreadIsTheRunningThreadsObject) {
  CWinThread* seen = nullptr;
  CWinThread* thread = StartKept(ReportCurrentThread, &seen);
  ASSERT_NE(thread, nullptr);
  thread->ResumeThread();
  ::WaitForSingleObject(thread->m_hThread, kWait);
  EXPECT_EQ(seen, thread);
  delete thread;
}

// A message-loop thread made through its run-time class.
const UINT WM_JOB = WM_APP + 1;
// Both numbers lie in the range Windows leaves to applications, so they cannot collide with system
// messages. Both worker classes use them.
const UINT WM_STOP = WM_APP + 2;
// Created by the test before the thread starts and set by the worker in InitInstance.
HANDLE g_ready = nullptr;
std::vector<WPARAM> g_jobs;
std::atomic<bool> g_workerDeleted{false};
// A plain pointer is enough: it is written before g_ready is set and read after the wait on
// g_ready.
CWinThread* g_workerSeen = nullptr;

class CWorker : public CWinThread {
  // AfxBeginThread is given only the run-time class, so the class must be able to create its own
  // object.
  DECLARE_DYNCREATE(CWorker)
 public:
  ~CWorker() override { g_workerDeleted = true; }
  BOOL InitInstance() override {
    g_workerSeen = AfxGetThread();
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
    ::SetEvent(g_ready);
    // TRUE lets the thread go on to its message loop; FALSE would end it before any job is
    // handled.
    return TRUE;
  }

 protected:
  void OnJob(WPARAM wParam, LPARAM) { g_jobs.push_back(wParam); }
  // The posted number becomes the quit code and from there the thread's exit code, 7 in the test
  // below.
  void OnStop(WPARAM wParam, LPARAM) { ::PostQuitMessage(static_cast<int>(wParam)); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CWorker, CWinThread)

BEGIN_MESSAGE_MAP(CWorker, CWinThread)
  ON_THREAD_MESSAGE(WM_JOB, OnJob)
  ON_THREAD_MESSAGE(WM_STOP, OnStop)
END_MESSAGE_MAP()

TEST(Thread, RuntimeClassThreadDispatchesThreadMessagesInOrder) {
  g_ready = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  g_jobs.clear();
  g_workerDeleted = false;
  // Suspended so that the handle can be duplicated while the object surely exists; this thread
  // keeps auto-delete on.
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CWorker), THREAD_PRIORITY_NORMAL, 0,
                                      CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CWorker)));
  HANDLE handle = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), thread->m_hThread, ::GetCurrentProcess(), &handle, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  thread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(g_ready, kWait), WAIT_OBJECT_0);
  EXPECT_EQ(g_workerSeen, thread);
  for (WPARAM job : {1, 2, 3}) EXPECT_TRUE(thread->PostThreadMessage(WM_JOB, job, 0));
  // Posted last from the same thread, so jobs 1, 2 and 3 are taken from the queue before the loop
  // is told to quit.
  EXPECT_TRUE(thread->PostThreadMessage(WM_STOP, 7, 0));
  // The object deletes itself when the thread ends: only the duplicate handle is used.
  ASSERT_EQ(::WaitForSingleObject(handle, kWait), WAIT_OBJECT_0);
  EXPECT_EQ(ExitCode(handle), 7u);  // ExitInstance returns the quit code
  EXPECT_EQ(g_jobs, (std::vector<WPARAM>{1, 2, 3}));
  EXPECT_TRUE(g_workerDeleted);
  ::CloseHandle(handle);
  ::CloseHandle(g_ready);
}

// A worker that does nothing of its own to its queue, as a render worker is written: the
// queue must already exist when AfxBeginThread returns.
std::vector<WPARAM> g_plainJobs;

// Unlike CWorker it neither touches its queue nor signals that it is ready, so the test's posts
// depend on what AfxBeginThread has set up.
class CPlainWorker : public CWinThread {
  DECLARE_DYNCREATE(CPlainWorker)
 public:
  BOOL InitInstance() override { return TRUE; }

 protected:
  void OnJob(WPARAM wParam, LPARAM) { g_plainJobs.push_back(wParam); }
  void OnStop(WPARAM wParam, LPARAM) { ::PostQuitMessage(static_cast<int>(wParam)); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CPlainWorker, CWinThread)

BEGIN_MESSAGE_MAP(CPlainWorker, CWinThread)
  ON_THREAD_MESSAGE(WM_JOB, OnJob)
  ON_THREAD_MESSAGE(WM_STOP, OnStop)
END_MESSAGE_MAP()

TEST(Thread, MessagesPostedRightAfterStartAreKept) {
  struct Case {
    const char* name;
    DWORD flags;
    bool postWhileSuspended;
  } cases[] = {{"running", 0, false}, {"suspended, posted before resume", CREATE_SUSPENDED, true},
               {"suspended, posted right after resume", CREATE_SUSPENDED, false}};
  for (const Case& c : cases) {
    g_plainJobs.clear();
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CPlainWorker), THREAD_PRIORITY_NORMAL, 0,
                                        c.flags);
    ASSERT_NE(thread, nullptr) << c.name;
    thread->m_bAutoDelete = FALSE;  // it cannot end before the stop below
    // The thread has not been resumed yet, so this post succeeds only if its queue was made during
    // start-up.
    if (c.postWhileSuspended) {
      EXPECT_TRUE(thread->PostThreadMessage(WM_JOB, 1, 0)) << c.name;
    }
    if (c.flags & CREATE_SUSPENDED) {
      EXPECT_EQ(thread->ResumeThread(), 1u) << c.name;
    }
    if (!c.postWhileSuspended) {
      EXPECT_TRUE(thread->PostThreadMessage(WM_JOB, 1, 0)) << c.name;
    }
    EXPECT_TRUE(thread->PostThreadMessage(WM_STOP, 0, 0)) << c.name;
    // A lost stop would leave this wait hanging, as a window waiting for its worker would.
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, kWait), WAIT_OBJECT_0) << c.name;
    // Exactly one job: the message was neither lost nor delivered twice.
    EXPECT_EQ(g_plainJobs, (std::vector<WPARAM>{1})) << c.name;
    delete thread;
  }
}

TEST(Thread, ClassWithoutDynamicCreationIsRefused) {
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWnd)), nullptr);  // creatable, but not a thread
  // The cast selects the function form, as a bare nullptr could also mean a run-time class.
  EXPECT_EQ(AfxBeginThread(static_cast<AFX_THREADPROC>(nullptr), nullptr), nullptr);
}

}  // namespace
