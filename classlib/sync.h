#pragma once
// Synchronisation objects: critical section, event, mutex, semaphore, and the scoped
// CSingleLock that takes one of them and gives it back when it goes out of scope.
#include <windows.h>

class CSyncObject {
 public:
  CSyncObject() = default;
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  virtual ~CSyncObject();

  // Waits at most `timeout` ms; true when the object was taken.
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  operator HANDLE() const { return m_hObject; }

  HANDLE m_hObject = nullptr;
};

// In-process lock; recursive on the owning thread. Has no handle.
class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  BOOL Lock() { EnterCriticalSection(&m_sect); return TRUE; }
  BOOL Lock(DWORD timeout) override;
  BOOL Unlock() override { LeaveCriticalSection(&m_sect); return TRUE; }
  operator CRITICAL_SECTION*() { return &m_sect; }

  CRITICAL_SECTION m_sect;
};

// Unlock of an automatic (auto-reset) event sets it again, so the event can serve as a
// lock that one thread holds at a time; a manual-reset event is left as it is.
class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCTSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES attributes = nullptr);
  BOOL SetEvent() { return m_hObject && ::SetEvent(m_hObject); }
  BOOL ResetEvent() { return m_hObject && ::ResetEvent(m_hObject); }
  BOOL PulseEvent() { return m_hObject && ::PulseEvent(m_hObject); }
  BOOL Unlock() override;

 private:
  BOOL m_manualReset;
};

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCTSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES attributes = nullptr);
  BOOL Unlock() override { return m_hObject && ReleaseMutex(m_hObject); }
};

class CSemaphore : public CSyncObject {
 public:
  explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCTSTR name = nullptr,
                      LPSECURITY_ATTRIBUTES attributes = nullptr);
  BOOL Unlock() override { return Unlock(1, nullptr); }
  BOOL Unlock(LONG count, LPLONG previousCount) {
    return m_hObject && ReleaseSemaphore(m_hObject, count, previousCount);
  }
};

class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  ~CSingleLock() { Unlock(); }

  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return m_acquired; }

 private:
  CSyncObject* m_object;
  BOOL m_acquired = FALSE;
};
