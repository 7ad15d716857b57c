// The document's questionnaire side: ANKE forms and RSLT charts on a page, the result
// data asked of the result server once, and the conversion of questionnaires into pictures.
#include <windows.h>

#include <imagehlp.h>

#include <cstring>
#include <string>

#include "librvd/EnqueteConvertWalk.h"
#include "librvd/EnqueteForm.h"
#include "librvd/EnqueteResult.h"
#include "librvd/NoteData.h"
#include "picture/dib.h"
#include "picture/filemap.h"
#include "picture/image.h"

namespace {

// Draws questionnaire forms and result charts on a page, and rewrites a note with those chunks
// turned into PNG pictures. The conversion maps the note and lets WalkEnqueteCopy drive hooks that
// write bytes, follow page sizes, collect page offsets and render a chunk. The copy goes either
// straight to the target or through a temporary file that is moved into place at the end. Page
// drawing and rendering share the result data, the result time and the server request. Rendering
// also depends on the source size, which the size hook keeps up to date during the walk.
constexpr COLORREF kFormTransparent = 0x383838;
constexpr COLORREF kChartTransparent = 0xF8F8F8;

std::string FolderOf(const std::string& path) {
  std::string::size_type cut = std::string::npos;
  for (std::string::size_type i = 0; i < path.size(); ++i) {
    // In CP932 the second byte of a character can be 0x5C, the code of the backslash; stepping
    // over pairs keeps such a byte from being taken for a separator.
    if (IsLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/') cut = i;
  }
  return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

// A file created by the system with a unique name; empty when it cannot be made.
std::string MakeTempFile(const std::string& folder, const char* prefix) {
  char path[MAX_PATH] = {};
  // The 0 makes the system create the empty file at once, so callers must delete or move it even
  // when their own work fails.
  if (GetTempFileNameA(folder.c_str(), prefix, 0, path) == 0) return std::string();
  return path;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  FileMap map;
  if (!map.Open(path.c_str())) return false;
  bytes.assign(reinterpret_cast<const char*>(map.Data()), map.m_size);
  return true;
}

// An owned memory device context with a bitmap compatible with the screen.
struct OffscreenPicture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  bool Make(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context because a fresh memory context would give a
    // monochrome one.
    if (dc) bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    if (!dc || !bitmap) return false;
    SetStretchBltMode(dc, HALFTONE);
    old = SelectObject(dc, bitmap);
    return true;
  }
  void Fill(int width, int height, COLORREF colour) {
    SetBkColor(dc, colour);
    RECT all = {0, 0, width, height};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
  }
  ~OffscreenPicture() {
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first; a
    // half-made picture is cleaned up here too.
    if (old) SelectObject(dc, old);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
  }
};

}  // namespace

void NoteData::FetchResultData() {
  // Data given through SetOption keep the server from being asked; while the string stays empty,
  // every further chart asks again.
  if (!m_resultData.empty()) return;
  AskResultServer(m_socket, m_path, m_resultData);
}

bool NoteData::DrawEnquete(PageDrawState& s, ByteRange payload) {
  if (!s.OnRequestedPage()) return false;
  EnqueteForm form;  // no answer string: a page shows no check marks
  if (!form.Parse(payload.data, payload.size)) return false;
  int x = 0, y = 0;
  int advance = AdvanceFlow(s, form.m_width, form.m_height, &x, &y, s.vertical != 0);
  form.Draw(s.target, x, y, s.dibTarget);
  s.position += advance;
  return true;
}

bool NoteData::DrawResult(PageDrawState& s, ByteRange payload) {
  if (!s.OnRequestedPage()) return false;
  EnqueteResult chart;
  if (!chart.Parse(payload.data, payload.size)) return false;
  FetchResultData();
  // A result time of 0 stands for the present; any other value is passed on with SetResultTime.
  const bool now = m_resultTime == 0;
  if (!chart.SetResultData(m_resultData, now, now)) return false;
  if (!now) chart.SetResultTime(m_resultTime, true);
  RECT page = {0, 0, kDefaultPageWidth, kDefaultPageHeight};
  chart.Draw(s.target, page, s.dibTarget);
  return true;
}

bool NoteData::RenderEnqueteToPng(const uint8_t* chunk, size_t chunkSize, const std::string& pngPath,
                                  int* displayWidth, int* displayHeight) {
  if (chunkSize < 8) return false;
  const uint8_t* payload = chunk + 8;
  const size_t size = chunkSize - 8;
  OffscreenPicture picture;
  int width = 0, height = 0;
  COLORREF transparent = kFormTransparent;
  if (TagIs(chunk, "ANKE")) {
    EnqueteForm form;
    form.m_answer = m_answer;
    if (!form.Parse(payload, size)) return false;
    // A source width of 1236 gives k = 2, so a form of 300 by 100 becomes 600 by 200 pixels while
    // the display size stays 300 by 100.
    const double k = m_sourceSize.width / 618.0;
    width = static_cast<int>(form.m_width * k + 0.5);
    height = static_cast<int>(form.m_height * k + 0.5);
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (!picture.Make(width, height)) return false;
    picture.Fill(width, height, kFormTransparent);
    form.m_scale = static_cast<float>(k);
    form.Draw(picture.dc, 0, 0, 0);
    *displayWidth = form.m_width;
    *displayHeight = form.m_height;
  } else if (TagIs(chunk, "RSLT")) {
    EnqueteResult chart;
    if (!chart.Parse(payload, size)) return false;
    width = m_sourceSize.width;
    height = m_sourceSize.height;
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (!picture.Make(width, height)) return false;
    FetchResultData();
    const bool now = m_resultTime == 0;
    if (!chart.SetResultData(m_resultData, now, now)) return false;
    if (!now) chart.SetResultTime(m_resultTime, true);
    picture.Fill(width, height, kChartTransparent);
    RECT all = {0, 0, width, height};
    chart.Draw(picture.dc, all, 0);
    transparent = kChartTransparent;
    *displayWidth = kDefaultPageWidth;
    *displayHeight = kDefaultPageHeight;
  } else {
    return false;
  }
  // GDI may hold drawing calls back in a batch; they must be carried out before the pixels are
  // read.
  GdiFlush();
  return SaveDcAsPng(picture.dc, width, height, pngPath.c_str(), transparent);
}

bool NoteData::WriteEnqueteAsPicture(const uint8_t* chunk, size_t chunkSize, enquete::RenderedPicture& out) {
  std::string png = MakeTempFile(GetTempFolder(), "nmr");
  if (png.empty()) return false;
  bool ok = RenderEnqueteToPng(chunk, chunkSize, png, &out.width, &out.height) &&
            ReadWholeFile(png, out.png);
  DeleteFileA(png.c_str());
  return ok;
}

bool NoteData::ConvertEnqueteTag(const char* target, bool viaTempFile) {
  if (!IsOpen()) return false;
  FileMap map;
  if (!map.Open(m_path.c_str())) return false;
  int64_t header = FindNoteHeader(map.Data(), map.m_size);
  if (header < 0) return false;

  // There are three routes: a target without viaTempFile is written in place; a target with it
  // goes through a temporary file beside the target; no target replaces the note itself, through a
  // file beside the note.
  const bool direct = target != nullptr && !viaTempFile;
  std::string outputPath;
  if (direct)
    outputPath = target;
  else
    outputPath = MakeTempFile(FolderOf(target != nullptr ? std::string(target) : m_path), "nmr");
  if (outputPath.empty()) return false;
  HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    if (!direct) DeleteFileA(outputPath.c_str());
    return false;
  }

  auto write = [&](const uint8_t* data, size_t size) {
    while (size > 0) {
      // WriteFile counts in a DWORD, so large data go out in pieces of at most 1 GiB.
      DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(output, data, chunk, &written, nullptr) || written != chunk) return false;
      data += chunk;
      size -= chunk;
    }
    return true;
  };
  enquete::ConvertHooks hooks;
  hooks.write = write;
  hooks.size = [&](uint32_t width, uint32_t height) {
    PageDrawState s;
    // The state is thrown away; what counts is that ReadSize updates m_sourceSize, from which
    // RenderEnqueteToPng takes its scale.
    ReadSize(s, width, height);
  };
  hooks.page = [&](int page, int64_t offset) {
    if (page > static_cast<int>(m_pageOffsets.size())) m_pageOffsets.push_back(offset);
  };
  hooks.render = [&](const uint8_t* chunk, size_t size, enquete::RenderedPicture& picture) {
    return WriteEnqueteAsPicture(chunk, size, picture);
  };
  enquete::ConvertOutcome outcome =
      enquete::WalkEnqueteCopy(map.Data(), map.m_size, static_cast<size_t>(header), hooks);
  bool ok = outcome != enquete::ConvertOutcome::Failed;
  // A note without questionnaires, converted straight into a path, arrives there unchanged.
  if (outcome == enquete::ConvertOutcome::NoQuestionnaires && direct)
    ok = write(map.Data(), map.m_size);
  // CloseHandle comes first in the expression so that it runs even after a failure.
  ok = CloseHandle(output) && ok;
  // Windows does not replace a file that is still mapped, and the destination may be this very
  // note.
  map.Close();

  if (direct) {
    if (!ok) DeleteFileA(outputPath.c_str());  // never leave half a note behind
    return ok;
  }
  // Without questionnaires nothing is moved and the temporary file is just deleted, yet the result
  // is true.
  if (ok && outcome == enquete::ConvertOutcome::Converted) {
    std::string destination = target != nullptr ? std::string(target) : m_path;
    if (target != nullptr) ok = MakeSureDirectoryPathExists(target) != FALSE;
    ok = ok && MoveFileExA(outputPath.c_str(), destination.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
    if (ok && target == nullptr) Reopen();
  }
  DeleteFileA(outputPath.c_str());
  return ok;
}

// The note itself was replaced: its header is read again and its page offsets forgotten.
void NoteData::Reopen() {
  // Cleared before the file is opened, since old offsets are wrong for the new file even if
  // reading it fails.
  m_pageOffsets.clear();
  FileMap map;
  if (!map.Open(m_path.c_str())) return;
  int64_t at = FindNoteHeader(map.Data(), map.m_size);
  if (at >= 0) memcpy(m_header.bytes, map.Data() + at, kNoteHeaderSize);
}
