#pragma once
// The thumbnail grid's render worker: draws one member's work (a note file through the
// note library, a text, or a picture over its lesson picture) into its own canvas and
// writes the thumbnail PNG, off the user-interface thread. Jobs come as thread
// messages; the reply goes back to the grid's window.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <list>

#include "classlib/cstring.h"
#include "classlib/gdi.h"
#include "classlib/sync.h"
#include "classlib/thread.h"
#include "picture/image.h"

#define WM_THUMBNAIL_RESUME (WM_APP + 1)
#define WM_THUMBNAIL_QUIT (WM_APP + 2)

// The note library's five calls the worker makes, as a table so that tests can count
// them; the program's table is the library's imports.
struct RvdFunctions {
  void* (*Open)(const char* path);
  int (*LoadProfile)(void* note, const char* iniPath);
  int (*SetWorkFolder)(void* note, const char* folder, int create);
  int (*Draw)(void* note, HDC dc, int x, int y, int width, int height, int page, int center,
              int dibTarget, int mode);
  void (*Close)(void* note);
};
extern const RvdFunctions kRvdImports;

// One render request; the worker owns it from the post on and frees it after replying.
struct ThumbnailJob {
  int canvasWidth = 0;
  int canvasHeight = 0;
  CString sourcePath;
  CString lessonPicturePath;
  CString thumbnailPath;
  HWND owner = nullptr;
  UINT message = WM_APP;
  LPARAM replyParam = 0;
  bool forced = false;
  COLORREF backgroundColour = 0xFF000000;
  uint64_t itemTime = 0;
  std::atomic<uint64_t>* backgroundTime = nullptr;
};

class presentThumbnailThread : public CWinThread {
  DECLARE_DYNCREATE(presentThumbnailThread)
 public:
  presentThumbnailThread();
  ~presentThumbnailThread() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Settings file (the note library's profile) and the note library's work folder.
  void SetSource(const CString& settingsPath, const CString& workFolder);
  // Fits the 933 x 546 canvas into a cell picture of width x height; true when a
  // canvas bitmap is selected.
  bool SetCanvasSize(int width, int height);
  bool PostJob(const CString& sourcePath, const CString& lessonPicturePath, const CString& thumbnailPath,
               HWND owner, UINT message, LPARAM replyParam, COLORREF backgroundColour, uint64_t itemTime,
               std::atomic<uint64_t>* backgroundTime);
  // Pause: jobs already queued wait for the resume, jobs posted meanwhile are rendered.
  // A resume matches its pause by a counter; a pause asked while a resume is on its way
  // holds.
  bool SetPaused(bool paused);
  CString GetMemberName(int seat, const CString& itemPath);

  CString m_settingsPath;
  CString m_workFolder;
  CEvent m_lock;  // automatic reset, signalled: a lock
  CDC m_memDC;
  CBitmap m_canvas;  // 24-bit bottom-up DIB section
  HGDIOBJ m_oldBitmap = nullptr;
  int m_canvasWidth = 0;
  int m_canvasHeight = 0;
  int m_bitmapWidth = 0;
  int m_bitmapHeight = 0;
  COLORREF m_backgroundColour = RGB(255, 255, 255);
  CFont m_font;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_paused{false};
  std::list<ThumbnailJob*> m_deferred;
  uint64_t m_pauseStamp = 0;     // counts the pauses
  bool m_pauseRequested = false;  // the grid's side of the paused flag
  const RvdFunctions* m_rvd = &kRvdImports;
  // The lesson picture is the same for most cells: kept decoded while its file (path,
  // last-write time, size) stays the same. Worker thread only.
  Image m_lessonPicture;
  CString m_lessonPicturePath;
  uint64_t m_lessonPictureTime = 0;
  uint64_t m_lessonPictureSize = 0;

 protected:
  void OnRenderJob(WPARAM wParam, LPARAM lParam);
  void OnResume(WPARAM wParam, LPARAM lParam);
  void OnQuit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  int RenderNote(const ThumbnailJob& job);
  int RenderPicture(const ThumbnailJob& job);
  int RenderText(const ThumbnailJob& job);
  bool WriteThumbnail(const ThumbnailJob& job);
  void FillCanvas(const ThumbnailJob& job, COLORREF colour);
  void FreeDeferred();
  const Image* LoadLessonPicture(const CString& path);
};

// The caption font of text works: height, weight and face, Shift-JIS, swiss family.
bool CreateCaptionFont(CFont& font, int height, int weight, const char* face);
