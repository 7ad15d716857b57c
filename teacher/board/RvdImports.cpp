// The note library's imports (librvd.dll, bound at load time by ordinal), as the
// thumbnail worker's table.
#include "librvd/librvd.h"
#include "teacher/board/presentThumbnailThread.h"

namespace {

void* Open(const char* path) { return OpenRvd(path); }
int LoadProfile(void* note, const char* iniPath) { return LoadRvdProfile(static_cast<NoteData*>(note), iniPath); }
int SetWorkFolder(void* note, const char* folder, int create) {
  return SetRvdWorkFolder(static_cast<NoteData*>(note), folder, create);
}
int Draw(void* note, HDC dc, int x, int y, int width, int height, int page, int center, int dibTarget, int mode) {
  return DrawRvd(static_cast<NoteData*>(note), dc, x, y, width, height, page, center, dibTarget, mode);
}
void Close(void* note) { CloseRvd(static_cast<NoteData*>(note)); }

}  // namespace

const RvdFunctions kRvdImports = {&Open, &LoadProfile, &SetWorkFolder, &Draw, &Close};
