#include "classlib/sync.h"

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
  return m_hObject && WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0;
}

CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_sect); }

CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }

BOOL CCriticalSection::Lock(DWORD timeout) {
  if (timeout == INFINITE) return Lock();
  // A critical section cannot wait with a limit: poll until the time is up.
  const ULONGLONG deadline = GetTickCount64() + timeout;
  for (;;) {
    if (TryEnterCriticalSection(&m_sect)) return TRUE;
    if (GetTickCount64() >= deadline) return FALSE;
    Sleep(1);
  }
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes)
    : m_manualReset(manualReset) {
  m_hObject = CreateEvent(attributes, manualReset, initiallyOwn, name);
}

BOOL CEvent::Unlock() {
  if (m_manualReset) return TRUE;
  return SetEvent();
}

CMutex::CMutex(BOOL initiallyOwn, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes) {
  m_hObject = CreateMutex(attributes, initiallyOwn, name);
}

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCTSTR name, LPSECURITY_ATTRIBUTES attributes) {
  m_hObject = CreateSemaphore(attributes, initialCount, maxCount, name);
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object) {
  if (initialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!m_object) return FALSE;
  if (m_acquired) return TRUE;
  m_acquired = m_object->Lock(timeout);
  return m_acquired;
}

BOOL CSingleLock::Unlock() {
  if (!m_acquired) return TRUE;
  m_acquired = FALSE;
  return m_object->Unlock();
}
