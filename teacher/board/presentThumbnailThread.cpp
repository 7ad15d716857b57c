/*
 * Renders thumbnails of notes, marked texts and pictures on a worker thread and writes them as PNG
 * files. PostJob, called on the grid's thread, hands over a heap-allocated job; OnRenderJob picks
 * a renderer by file extension, draws on a shared canvas, writes the file and posts 1 or 0 to the
 * owner. A canvas size must be set before jobs are accepted. m_lock is held for a whole rendering,
 * so the canvas, source and pause setters can wait for a job to finish. The application's state
 * lock is taken inside it, so the order is m_lock first, then the state lock.
 */
#include "teacher/board/presentThumbnailThread.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <map>
#include <string>
#include <vector>

#include "classlib/file.h"
#include "picture/image.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/MarkedText.h"
#include "teacher/board/WorkItemFiles.h"

namespace {

const char kSource[] = "presentThumbnailThread.cpp";
// What the worker reads of the application for one job, copied under its lock.
struct AppSnapshot {
  CString lessonFolder;
  int displayMode = 0;
  bool zoomed = false;
  ZoomArea zoom;
};

// The state lock is held only for the copying, so a slow rendering does not block the application.
AppSnapshot TakeSnapshot() {
  AppSnapshot s;
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  s.lessonFolder = theApp.m_lessonFolder;
  s.displayMode = theApp.m_boardDisplayMode;
  s.zoomed = theApp.m_areaZoomed;
  // m_zoomedArea holds per cent of the work: left, top, right = left + width,
  // bottom = top + height.
  s.zoom.left = theApp.m_zoomedArea.left;
  s.zoom.top = theApp.m_zoomedArea.top;
  // The stored rectangle has edges, the zoom area has sizes: left 25 and right 75 become a width
  // of 50 per cent.
  s.zoom.width = theApp.m_zoomedArea.right - theApp.m_zoomedArea.left;
  s.zoom.height = theApp.m_zoomedArea.bottom - theApp.m_zoomedArea.top;
  return s;
}

// Whether the job's lesson picture lies in the lesson folder (a "%s\\%s" join on a
// folder ending in a backslash doubles it; that does not make it another folder).
bool InLessonFolder(const CString& lessonPicturePath, const CString& lessonFolder) {
  std::string folder = FolderOf(CollapseDoubledBackslashes(lessonPicturePath.GetString()));
  std::string current = CollapseDoubledBackslashes(lessonFolder.GetString());
  if (!current.empty() && FindLastSingle(current, '\\') != current.size() - 1) current += "\\";
  // An empty lesson folder matches no job, so picture jobs are dropped while no lesson is set.
  return !current.empty() && EqualNoCase(folder, current);
}

}  // namespace

IMPLEMENT_DYNCREATE(presentThumbnailThread, CWinThread)

BEGIN_MESSAGE_MAP(presentThumbnailThread, CWinThread)
  ON_THREAD_MESSAGE(WM_APP, OnRenderJob)
  ON_THREAD_MESSAGE(WM_THUMBNAIL_RESUME, OnResume)
  ON_THREAD_MESSAGE(WM_THUMBNAIL_QUIT, OnQuit)
END_MESSAGE_MAP()

bool CreateCaptionFont(CFont& font, int height, int weight, const char* face) {
  return font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face) != FALSE;
}

presentThumbnailThread::presentThumbnailThread() : m_lock(TRUE, FALSE) {}

presentThumbnailThread::~presentThumbnailThread() {
  // The canvas must leave the device context before it is deleted, since GDI does not delete a
  // bitmap that is still selected.
  if (m_memDC.GetSafeHdc() && m_oldBitmap) m_memDC.SelectObject(m_oldBitmap);
  m_font.DeleteObject();
  m_canvas.DeleteObject();
  m_memDC.DeleteDC();
  FreeDeferred();
}

BOOL presentThumbnailThread::InitInstance() { return TRUE; }

void presentThumbnailThread::FreeDeferred() {
  for (ThumbnailJob* job : m_deferred) delete job;
  m_deferred.clear();
}

int presentThumbnailThread::ExitInstance() {
  // The lock is needed because SetPaused can free the same list from the other thread.
  m_lock.Lock();
  FreeDeferred();
  m_lock.Unlock();
  // Jobs still queued behind the quit never get a reply; their records are freed here.
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE))
    if (!msg.hwnd) delete reinterpret_cast<ThumbnailJob*>(msg.wParam);
  return CWinThread::ExitInstance();
}

void presentThumbnailThread::SetSource(const CString& settingsPath, const CString& workFolder) {
  CSingleLock lock(&m_lock, TRUE);
  m_settingsPath = settingsPath;
  m_workFolder = workFolder;
}

// Prepares the canvas for later jobs; false means there is no canvas, and PostJob then refuses
// jobs. An unchanged size returns before the lock, so it does not wait for a running job.
bool presentThumbnailThread::SetCanvasSize(int width, int height) {
  PixelSize fitted = FitThumbnail(width, height);
  if (fitted.width == m_canvasWidth && fitted.height == m_canvasHeight && m_canvas.GetSafeHandle()) return true;
  CSingleLock lock(&m_lock, TRUE);
  if (!m_memDC.GetSafeHdc()) {
    CClientDC screen(nullptr);
    if (!m_memDC.CreateCompatibleDC(&screen)) return false;
  } else if (m_oldBitmap) {
    m_memDC.SelectObject(m_oldBitmap);
    m_oldBitmap = nullptr;
  }
  m_canvasWidth = fitted.width;
  m_canvasHeight = fitted.height;
  // The bitmap is kept when the new canvas fits in it: one of 320 x 240 also serves 200 x 150, but
  // 400 x 150 needs a new one. The bitmap can therefore be larger than the canvas, which
  // WriteThumbnail allows for.
  if (m_canvas.GetSafeHandle() && (m_bitmapWidth < fitted.width || m_bitmapHeight < fitted.height)) {
    m_canvas.DeleteObject();
    m_bitmapWidth = m_bitmapHeight = 0;
  }
  if (!m_canvas.GetSafeHandle() && fitted.width > 0 && fitted.height > 0) {
    HBITMAP bitmap = CreateDibSection(fitted.width, fitted.height, 24);
    if (bitmap) {
      m_canvas.Attach(bitmap);
      m_bitmapWidth = fitted.width;
      m_bitmapHeight = fitted.height;
    }
  }
  if (!m_canvas.GetSafeHandle()) return false;
  m_oldBitmap = m_memDC.SelectObject(m_canvas.GetSafeHandle());
  return true;
}

bool presentThumbnailThread::PostJob(const CString& sourcePath, const CString& lessonPicturePath,
                                     const CString& thumbnailPath, HWND owner, UINT /*message*/,
                                     LPARAM replyParam, COLORREF backgroundColour, uint64_t itemTime,
                                     std::atomic<uint64_t>* backgroundTime) {
  // The canvas size changes only on this (the grid's) thread, so it is read without
  // the lock, which a rendering job holds.
  if (!m_canvas.GetSafeHandle()) return false;
  const int width = m_canvasWidth, height = m_canvasHeight;
  ThumbnailJob* job = new (std::nothrow) ThumbnailJob;
  if (!job) return false;
  // The size travels with the job, because the canvas may have changed by the time the job is
  // rendered.
  job->canvasWidth = width;
  job->canvasHeight = height;
  job->sourcePath = sourcePath;
  job->lessonPicturePath = lessonPicturePath;
  job->thumbnailPath = thumbnailPath;
  job->owner = owner;
  job->message = WM_APP;
  job->replyParam = replyParam;
  // A job posted during a pause is rendered despite it; only jobs queued before the pause are
  // deferred.
  job->forced = m_paused.load();
  job->backgroundColour = backgroundColour;
  job->itemTime = itemTime;
  job->backgroundTime = backgroundTime;
  // From a successful post on, the worker owns the job and frees it. Posting fails when the thread
  // has no message queue or the queue is full, and the job is then freed here.
  if (!PostThreadMessage(WM_APP, reinterpret_cast<WPARAM>(job), 0)) {
    delete job;
    return false;
  }
  return true;
}

bool presentThumbnailThread::SetPaused(bool paused) {
  if (paused == m_pauseRequested) return true;
  CSingleLock lock(&m_lock, TRUE);
  m_pauseRequested = paused;
  if (paused) {
    // The pause takes effect here, but it ends only in OnResume on the worker. The new stamp makes
    // a resume still queued from an earlier pause out of date: after pause (1), resume (1) and
    // pause (2), the message carrying 1 is ignored.
    m_paused = true;
    ++m_pauseStamp;
  } else if (!PostThreadMessage(WM_THUMBNAIL_RESUME, static_cast<WPARAM>(m_pauseStamp), 0)) {
    FreeDeferred();
  }
  return true;
}

CString presentThumbnailThread::GetMemberName(int seat, const CString& itemPath) {
  // The leading :: selects the global function; without it the method would call itself.
  return ::GetMemberName(seat, itemPath);
}

void presentThumbnailThread::OnResume(WPARAM stamp, LPARAM) {
  if (m_stopping) return;
  CSingleLock lock(&m_lock, TRUE);
  if (static_cast<uint64_t>(stamp) != m_pauseStamp) return;  // a later pause holds
  // The deferred jobs go back to the queue in their old order. They cannot run before the pause
  // flag is cleared below, because OnRenderJob needs the lock held here.
  for (ThumbnailJob* job : m_deferred)
    if (!PostThreadMessage(WM_APP, reinterpret_cast<WPARAM>(job), 0)) delete job;
  m_deferred.clear();
  m_paused = false;
}

void presentThumbnailThread::OnQuit(WPARAM, LPARAM) { ::PostQuitMessage(0); }

void presentThumbnailThread::OnRenderJob(WPARAM wParam, LPARAM) {
  ThumbnailJob* job = reinterpret_cast<ThumbnailJob*>(wParam);
  if (!job) return;
  // While the thread is stopping, jobs are freed without a reply to their owner.
  if (m_stopping) {
    delete job;
    return;
  }
  CSingleLock lock(&m_lock, TRUE);
  if (m_paused && !job->forced) {
    m_deferred.push_back(job);
    return;
  }
  if (job->forced) {
    // A forced job supersedes deferred ones for the same thumbnail file; otherwise they would
    // render it again after the pause. The dropped jobs send no reply.
    for (auto it = m_deferred.begin(); it != m_deferred.end();) {
      if ((*it)->thumbnailPath.CompareNoCase(job->thumbnailPath) == 0) {
        delete *it;
        it = m_deferred.erase(it);
      } else {
        ++it;
      }
    }
  }
  int result = 0;
  std::string extension = ExtensionOf(job->sourcePath.GetString());
  if (EqualNoCase(extension, ".rvd"))
    result = RenderNote(*job);
  else if (EqualNoCase(extension, ".ini") || EqualNoCase(extension, ".txt"))
    result = RenderText(*job);
  else
    result = RenderPicture(*job);
  ::PostMessage(job->owner, WM_APP, static_cast<WPARAM>(result), job->replyParam);
  delete job;
}

void presentThumbnailThread::FillCanvas(const ThumbnailJob& job, COLORREF colour) {
  m_memDC.FillSolidRect(0, 0, job.canvasWidth, job.canvasHeight, colour);
}

int presentThumbnailThread::RenderNote(const ThumbnailJob& job) {
  if (!m_rvd) {
    LogWarn("no note library", kSource, "OnRenderJob");
    return 0;
  }
  void* note = m_rvd->Open(job.sourcePath);
  if (!note) {
    LogWarn(FormatStdString("note file not opened: %s", job.sourcePath.GetString()), kSource, "OnRenderJob");
    return 0;
  }
  // Settings and work folder are applied between opening and drawing, and each is skipped when
  // empty.
  if (!m_settingsPath.IsEmpty()) m_rvd->LoadProfile(note, m_settingsPath);
  if (!m_workFolder.IsEmpty()) m_rvd->SetWorkFolder(note, m_workFolder, 1);
  FillCanvas(job, m_backgroundColour);
  int result = 0;
  if (m_rvd->Draw(note, m_memDC.GetSafeHdc(), 0, 0, job.canvasWidth, job.canvasHeight, 1, 0, 0, 0) == 1)
    result = WriteThumbnail(job) ? 1 : 0;
  else
    LogWarn(FormatStdString("note page not drawn: %s", job.sourcePath.GetString()), kSource, "OnRenderJob");
  m_rvd->Close(note);
  return result;
}

int presentThumbnailThread::RenderPicture(const ThumbnailJob& job) {
  AppSnapshot app = TakeSnapshot();
  if (!InLessonFolder(job.lessonPicturePath, app.lessonFolder)) return 0;  // the lesson changed
  Image work;
  if (!work.LoadFile(job.sourcePath, false, 4) || work.Width() < 1 || work.Height() < 1) {
    LogWarn(FormatStdString("picture not loaded: %s", job.sourcePath.GetString()), kSource, "OnRenderJob");
    return 0;
  }
  const int W = job.canvasWidth, H = job.canvasHeight;
  const int iw = work.Width(), ih = work.Height();
  // The smaller ratio makes the whole work fit: 1600 x 900 on a canvas of 320 x 240 gives 0.2,
  // hence 320 x 180. Adding 0.5 rounds to the nearest pixel.
  double s = std::min(W / static_cast<double>(iw), H / static_cast<double>(ih));
  int fw = static_cast<int>(iw * s + 0.5), fh = static_cast<int>(ih * s + 0.5);
  const bool zoom = app.zoomed && ZoomAreaUsable(app.zoom);

  if (const Image* picture = LoadLessonPicture(job.lessonPicturePath)) {
    const Image& lesson = *picture;
    const int bw = lesson.Width(), bh = lesson.Height();
    // The lesson picture is fitted into the work's scaled size, not the canvas. Within 320 x 180,
    // a picture of 800 x 600 gets 0.3, hence 240 x 180; in display mode 2 it is centred at x = 40,
    // otherwise it starts at 0.
    double s2 = std::min(fw / static_cast<double>(bw), fh / static_cast<double>(bh));
    int bgW = static_cast<int>(bw * s2 + 0.5), bgH = static_cast<int>(bh * s2 + 0.5);
    FillCanvas(job, m_backgroundColour);
    if (!zoom) {
      int x = app.displayMode == 2 ? (W - bgW) / 2 : 0;
      lesson.Draw(m_memDC.GetSafeHdc(), x, 0, bgW, bgH, 1);
    } else {
      DrawPart part;
      if (ZoomLessonPart(app.zoom, W, H, bw, bh, s2, app.displayMode == 2, &part))
        lesson.Draw(m_memDC.GetSafeHdc(), part.dx, 0, part.dw, part.dh, 0, part.sx, part.sy, part.sw, part.sh);
    }
    // Checked and written in one step, so a cell of a lesson that was left meanwhile
    // (and may be gone) is never written.
    CSingleLock hold(&theApp.m_stateLock, TRUE);
    // The time is stored only while it is still 0, so the first job to get here sets it and later
    // ones leave it unchanged.
    if (InLessonFolder(job.lessonPicturePath, theApp.m_lessonFolder) && job.backgroundTime &&
        job.backgroundTime->load() == 0)
      job.backgroundTime->store(job.itemTime);
  } else {
    // The value 0xFF000000 means that the job brings no colour of its own; the thread's background
    // colour is used then.
    FillCanvas(job, job.backgroundColour == 0xFF000000 ? m_backgroundColour : job.backgroundColour);
  }
  if (!zoom) {
    // The work is drawn after the background, so the lesson picture lies beneath it.
    work.Draw(m_memDC.GetSafeHdc(), 0, 0, W, H, 1);
  } else {
    DrawPart part;
    if (ZoomWorkPart(app.zoom, W, H, iw, ih, &part))
      work.Draw(m_memDC.GetSafeHdc(), 0, 0, part.dw, part.dh, 0, part.sx, part.sy, part.sw, part.sh);
  }
  {
    // A lesson left while this job rendered gets no thumbnail of the old one.
    CSingleLock hold(&theApp.m_stateLock, TRUE);
    if (!InLessonFolder(job.lessonPicturePath, theApp.m_lessonFolder)) return 0;
  }
  return WriteThumbnail(job) ? 1 : 0;
}

// Keeps the last lesson picture decoded, as many jobs can share one. It is reloaded when path,
// write time or size differs. The result belongs to the thread object and holds only until the
// next call; null means no usable picture, and the caller then fills with a plain colour.
const Image* presentThumbnailThread::LoadLessonPicture(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (path.IsEmpty() || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return nullptr;
  uint64_t time = FileTimeValue(data.ftLastWriteTime);
  uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (m_lessonPicture.HasPicture() && path.CompareNoCase(m_lessonPicturePath) == 0 && time == m_lessonPictureTime &&
      size == m_lessonPictureSize)
    return &m_lessonPicture;
  // Emptied before loading, so that a failed load leaves no path that could match the next
  // request.
  m_lessonPicturePath.Empty();
  if (!m_lessonPicture.LoadFile(path, false, 4) || m_lessonPicture.Width() < 1 || m_lessonPicture.Height() < 1) {
    m_lessonPicture.Clear();
    return nullptr;
  }
  m_lessonPicturePath = path;
  m_lessonPictureTime = time;
  m_lessonPictureSize = size;
  return &m_lessonPicture;
}

int presentThumbnailThread::RenderText(const ThumbnailJob& job) {
  AppSnapshot app = TakeSnapshot();
  // Marks that cannot be read (no [Data], too large) leave the text unmarked, as the
  // enlarged view shows it.
  std::vector<TextMark> marks;
  // Only an .ini source has marks to read; a .txt source is drawn with an empty list.
  if (EqualNoCase(ExtensionOf(job.sourcePath.GetString()), ".ini")) ReadTextMarksFile(job.sourcePath, &marks);
  // The text: the newest "s<name up to its last _>*.txt" of the lesson folder.
  CString textPath = FindShownTextFile(app.lessonFolder, job.sourcePath, job.lessonPicturePath);
  FillCanvas(job, RGB(252, 252, 252));
  std::u16string text;
  if (!ReadShownText(textPath, &text)) return 0;

  HDC dc = m_memDC.GetSafeHdc();
  int saved = m_memDC.SaveDC();
  // The font follows the canvas: 240 pixels of height give a font height of 12, so about twenty
  // lines fit whatever the size.
  if (!CreateCaptionFont(m_font, job.canvasHeight / 20, 0, "ＭＳ Ｐ明朝")) {
    m_memDC.RestoreDC(saved);
    return 0;
  }
  HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
  DrawMarkedText(dc, text, marks, 0, 0, job.canvasWidth);
  ::SelectObject(dc, oldFont);
  // The old font is selected back first, as a font must not be deleted while a device context uses
  // it. m_font is then free for the next text job.
  m_font.DeleteObject();
  m_memDC.RestoreDC(saved);
  return WriteThumbnail(job) ? 1 : 0;
}

// Builds a DIB in memory, header first and pixels directly after it, from the canvas area the job
// covers, and has it written as PNG. No colour table is needed between them because the canvas has
// 24 bits per pixel.
bool presentThumbnailThread::WriteThumbnail(const ThumbnailJob& job) {
  DIBSECTION section = {};
  // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
  // smaller size and the canvas is refused.
  if (!m_canvas.GetSafeHandle() || ::GetObject(m_canvas.GetSafeHandle(), sizeof section, &section) != sizeof section ||
      !section.dsBm.bmBits) {
    LogWarn("canvas not readable", kSource, "WriteThumbnail");
    return false;
  }
  // GDI may still hold drawing calls in its batch; they must be carried out before the pixels are
  // read directly from memory.
  GdiFlush();
  const int bits = section.dsBmih.biBitCount;
  const int sectionWidth = section.dsBmih.biWidth;
  const int sectionHeight = section.dsBmih.biHeight < 0 ? -section.dsBmih.biHeight : section.dsBmih.biHeight;
  const int width = std::min(job.canvasWidth, sectionWidth);
  const int height = std::min(job.canvasHeight, sectionHeight);
  if (width < 1 || height < 1) return false;
  // DIB rows are padded to four bytes: 101 pixels of 24 bits are 303 bytes, stored as 304. Source
  // and target have separate strides because the bitmap may be wider than the canvas.
  const size_t srcStride = ((static_cast<size_t>(bits) * sectionWidth + 31) / 32) * 4;
  const size_t dstStride = ((static_cast<size_t>(bits) * width + 31) / 32) * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + dstStride * height);
  BITMAPINFOHEADER header = section.dsBmih;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  // The sign of the height is kept, since it tells the row order and the rows are copied in the
  // order they are stored.
  header.biHeight = section.dsBmih.biHeight > 0 ? height : -height;
  header.biSizeImage = 0;
  header.biClrUsed = 0;
  memcpy(dib.data(), &header, sizeof header);
  const uint8_t* source = static_cast<const uint8_t*>(section.dsBm.bmBits);
  // A bottom-up section keeps its top rows last in memory.
  const int firstRow = section.dsBmih.biHeight > 0 ? sectionHeight - height : 0;
  // With a bottom-up bitmap 300 rows high and a canvas of 200, copying starts at stored row 100;
  // the 100 rows before it are the unused bottom part.
  for (int row = 0; row < height; ++row)
    memcpy(dib.data() + sizeof header + dstStride * row, source + srcStride * (firstRow + row), dstStride);
  if (!WriteDibAsPng(dib.data(), job.thumbnailPath, false)) {
    LogWarn(FormatStdString("thumbnail not written: %s", job.thumbnailPath.GetString()), kSource, "WriteThumbnail");
    return false;
  }
  return true;
}
