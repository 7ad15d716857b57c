#pragma once
// The DirectShow helpers that the SDK's base classes give and MinGW-w64's libraries lack,
// for the note library's movie frames and the teacher program's camera. Header only: each
// of the two builds it as it stands, with no library of its own.
#include <windows.h>
#include <strmif.h>

// Releases an interface pointer, once, and forgets it.
template <class T>
void SafeRelease(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// Frees what a media type holds (its format block and extra interface); the type stays.
inline void FreeMediaType(AM_MEDIA_TYPE& type) {
  if (type.cbFormat != 0 && type.pbFormat != nullptr) CoTaskMemFree(type.pbFormat);
  type.cbFormat = 0;
  type.pbFormat = nullptr;
  SafeRelease(type.pUnk);
}

// Frees a media type that DirectShow allocated for the caller, with what it holds.
inline void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return;
  FreeMediaType(*type);
  CoTaskMemFree(type);
}
