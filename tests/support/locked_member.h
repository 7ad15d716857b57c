#pragma once
// A shared member of the teacher program's application object, read or written under the
// lock the program takes for it.
#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"

template <class T>
T Locked(T appTavLumora::*member) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.*member;
}

template <class T>
void SetLocked(T appTavLumora::*member, T value) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.*member = value;
}
