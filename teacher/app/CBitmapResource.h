#pragma once
// A bitmap of the program's resources turned into a bitmap ready for the display.
#include <windows.h>

class CBitmapResource {
 public:
  CBitmapResource() = default;
  virtual ~CBitmapResource();
  CBitmapResource(const CBitmapResource&) = delete;
  CBitmapResource& operator=(const CBitmapResource&) = delete;

  // Loads picture resourceId (a resource of the program, else the program's own drawing
  // of it) and keeps a display-compatible copy; a second Load replaces the first.
  virtual void Load(UINT resourceId);
  // The kept bitmap, null before a successful Load.
  virtual HBITMAP GetHandle();
  // The kept bitmap's description; returns its size in bytes, 0 when there is none.
  virtual int GetInfo(BITMAP* info);

 private:
  HBITMAP m_bitmap = nullptr;
};

// A new bitmap of width x height compatible with dc holding all of source stretched
// into it; null when it cannot be made.
HBITMAP ScaleBitmap(HBITMAP source, int width, int height, HDC dc);

// Picture resourceId of the program: its bitmap resource when there is one, else the
// program's own drawing (ButtonArt.h). The caller deletes it; null when neither exists.
HBITMAP LoadProgramBitmap(UINT resourceId);
