// A program linked through the import library: it binds librvd.dll by ordinal only and
// calls the exports as the thumbnail worker does (open, draw page 1, close).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "librvd/librvd.h"
#include "support/note_fixtures.h"
#include "support/temp_folder.h"

namespace {

// Reads this program's own import table in memory, then runs one note through the linked exports.
// The first test walks the import descriptors to librvd.dll and counts how its entries are bound;
// the second opens, draws and closes a page, with the drawing surface set up directly in GDI. The
// calls in the second test are what put entries in the table that the first one reads.
TEST(ImportLibrary, BindsByOrdinalOnly) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS64* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  const IMAGE_IMPORT_DESCRIPTOR* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  int ordinals = 0, names = 0;
  bool found = false;
  for (; d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "librvd.dll") != 0) continue;
    found = true;
    // The loader writes the bound addresses over FirstThunk, so the ordinal flags survive in
    // OriginalFirstThunk; the other is the fallback when that is 0.
    const IMAGE_THUNK_DATA64* thunk =
        reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    for (; thunk->u1.AddressOfData != 0; ++thunk) {
      if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) ++ordinals;
      else ++names;
    }
  }
  ASSERT_TRUE(found);
  EXPECT_GE(ordinals, 3);
  EXPECT_EQ(names, 0);
}

TEST(ImportLibrary, WorkerCycle) {
  TempFolder folder;
  folder.Write("w.rvd", note_fixtures::NoteBuilder().Header(1).Page(1).Background(0x90, 0).End().Bytes());
  EXPECT_EQ(OpenRvd((folder / "missing.rvd").c_str()), nullptr);
  NoteData* note = OpenRvd((folder / "w.rvd").c_str());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(SetRvdWorkFolder(note, (folder / "threadwork").c_str(), 1), 1);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 160;
  info.bmiHeader.biHeight = 120;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(DrawRvd(note, dc, 0, 0, 160, 120, 1, 0, 0, 0), 1);
  // The page fits the width, about 160 x 102 from the top-left corner, so (10, 10) lies in its red
  // background.
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  CloseRvd(note);
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
}

}  // namespace
