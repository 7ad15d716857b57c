#pragma once
// The note library's exports (librvd.dll, bound by ordinal through its import library).
#include <windows.h>

#include <cstdint>

class NoteData;

// What SetRvdOption reads; the meaning of both fields depends on the option type.
struct NoteOption {
  const char* text;
  void* value;
};

extern "C" {
NoteData* OpenRvd(const char* path);                                            // 1
int GetRvdHeaderInfo(NoteData* note, void* out256);                             // 2
int DrawRvd(NoteData* note, HDC dc, int x, int y, int width, int height, int page, int center,
            int dibTarget, int drawMode);                                       // 3
int DrawRvdMemo(NoteData* note, HDC dc, int x, int y, int width, int height, int page,
                int center, int dibTarget, int* out);                           // 4
int LoadRvdProfile(NoteData* note, const char* iniPath);                        // 5
int SetRvdRedource(NoteData* note, HBITMAP bitmap, unsigned kind);              // 6
int SetRvdWorkFolder(NoteData* note, const char* folder, int create);           // 7
int SetRvdOption(NoteData* note, int type, const NoteOption* option);           // 8
int ConvertRvdEnqueteTag(NoteData* note, const char* target, int viaTempFile);  // 9
void CloseRvd(NoteData* note);                                                  // 10
}
