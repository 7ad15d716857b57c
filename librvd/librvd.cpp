// The ten exports and the entry point. Every export that takes a handle answers 0 (or
// does nothing) for a null one; nothing here shows a message or writes a log.
#include "librvd/librvd.h"

#include <cstring>
#include <new>

#include "librvd/NoteData.h"

extern "C" {

// The caller owns the returned note and releases it with CloseRvd. A note that fails to open is
// deleted here, so null leaves nothing to close.
NoteData* OpenRvd(const char* path) {
  NoteData* note = new (std::nothrow) NoteData();
  if (note == nullptr) return nullptr;
  if (!note->Open(path)) {
    delete note;
    return nullptr;
  }
  return note;
}

// The caller's block must have room for kNoteHeaderSize bytes; on a 0 result it is left unwritten.
int GetRvdHeaderInfo(NoteData* note, void* out) {
  if (note == nullptr || out == nullptr || !note->IsOpen()) return 0;
  memcpy(out, note->m_header.bytes, kNoteHeaderSize);
  return 1;
}

// The int flags count as true for any non-zero value. The null last argument means that no extra
// output is requested, unlike in DrawRvdMemo.
int DrawRvd(NoteData* note, HDC dc, int x, int y, int width, int height, int page, int center,
            int dibTarget, int drawMode) {
  if (note == nullptr) return 0;
  return note->DrawPage(dc, x, y, width, height, page, center != 0, dibTarget != 0, drawMode,
                        nullptr)
             ? 1
             : 0;
}

// Shares DrawPage with DrawRvd, but fixes the draw mode at 1 and hands on the caller's out
// pointer.
int DrawRvdMemo(NoteData* note, HDC dc, int x, int y, int width, int height, int page, int center,
                int dibTarget, int* out) {
  if (note == nullptr) return 0;
  return note->DrawPage(dc, x, y, width, height, page, center != 0, dibTarget != 0, 1, out) ? 1 : 0;
}

// The 1 only says that the note was not null; it does not tell whether the profile was read.
int LoadRvdProfile(NoteData* note, const char* iniPath) {
  if (note == nullptr) return 0;
  note->LoadProfile(iniPath);
  return 1;
}

int SetRvdRedource(NoteData* note, HBITMAP bitmap, unsigned kind) {
  if (note == nullptr) return 0;
  return note->SetIcon(bitmap, kind) ? 1 : 0;
}

int SetRvdWorkFolder(NoteData* note, const char* folder, int create) {
  if (note == nullptr) return 0;
  return note->SetWorkFolder(folder, create != 0) ? 1 : 0;
}

// The option pointer is passed on unchecked, since its meaning depends on the type.
int SetRvdOption(NoteData* note, int type, const NoteOption* option) {
  if (note == nullptr) return 0;
  return note->SetOption(type, option) ? 1 : 0;
}

int ConvertRvdEnqueteTag(NoteData* note, const char* target, int viaTempFile) {
  if (note == nullptr) return 0;
  return note->ConvertEnqueteTag(target, viaTempFile != 0) ? 1 : 0;
}

// The handle is invalid afterwards and must not be closed twice.
void CloseRvd(NoteData* note) { delete note; }

}  // extern "C"

// Thread notifications fall through both branches and change nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH)
    g_noteModule = instance;
  else if (reason == DLL_PROCESS_DETACH) {
    // At process exit (reserved non-null) the system frees everything anyway.
    if (reserved == nullptr) DeleteSpareBackBuffer();
    g_noteModule = nullptr;
  }
  return TRUE;
}
