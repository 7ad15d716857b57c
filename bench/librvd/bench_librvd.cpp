// The thumbnail worker's cycle on one note: open, draw page 1 in mode 0 into 24-bit DIB
// sections of 933 x 546 and 160 x 120, close. Beside it the same page drawn directly:
// pictures by the picture library, text by TextOutA. And page 40 against page 1 of a
// fresh 40-page note (the walk has to pass the 39 pages before it).
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>

#include "librvd/librvd.h"
#include "picture/image.h"
#include "tests/support/note_fixtures.h"
#include "tests/support/picture_fixtures.h"

using note_fixtures::Esc;
using note_fixtures::NoteBuilder;

namespace {

// Compares drawing a note through the library with drawing the same content by hand, and an early
// page with a late one. The notes are built once in a shared fixture, from pictures whose pixels
// follow a formula and so are the same in each run, and are written to a temp folder. Library
// draws open and close the note every time, so nothing is kept in an open note between iterations.
// The by-hand side decodes its pictures from the fixture's memory instead. Both sides draw into
// the same kind of section and clear it first.
std::string Png(int width, int height, int seed) {
  picture_fixtures::PngSpec shape;
  shape.width = width;
  shape.height = height;
  shape.colourType = 2;
  shape.samples = [seed](int x, int y) {
    return std::vector<uint32_t>{static_cast<uint32_t>((x * 3 + seed) & 255), static_cast<uint32_t>((y * 5) & 255),
                                 static_cast<uint32_t>((x + y + seed) & 255)};
  };
  return picture_fixtures::MakePng(shape);
}

const char kText[] = "今日の授業のまとめ\r\n";

struct Fixture {
  std::string folder;
  std::string note;
  std::string pages40;
  std::string background = Png(64, 64, 1);
  std::string first = Png(240, 160, 2);
  std::string second = Png(180, 120, 3);
  std::string text;

  Fixture() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "bench_librvd_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    text = std::string(kText) + Esc('1') + "見出し" + Esc('B') + "太字" + "\r\n" + Esc('2') + "本文の行" +
           "\r\n" + Esc('3') + "sample text 123" + "\r\n";
    NoteBuilder b;
    b.Header(1).Page(1).Background(0xF0, 0x10, background).Text(text).ImageHeader(240, 160)
        .Object("PNG", first).Text("\r\n").ImageHeader(180, 120).Object("PNG", second)
        .Sound(note_fixtures::RiffData("WAVE")).End();
    note = folder + "note.rvd";
    Write(note, b.Bytes());
    NoteBuilder many;
    many.Header(40);
    // All 40 pages have the same content, so a difference between drawing page 1 and page 40 comes
    // from reaching the page, not from what is on it.
    for (int p = 1; p <= 40; ++p)
      many.Page(p).Background(0xF0, 0x10).Text(text).ImageHeader(100, 60).Object("PNG", second);
    many.End();
    pages40 = folder + "pages40.rvd";
    Write(pages40, many.Bytes());
  }
  ~Fixture() {
    DeleteFileA(note.c_str());
    DeleteFileA(pages40.c_str());
    // Comes after the two deletes, since a folder that still holds files is not removed.
    RemoveDirectoryA(folder.c_str());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
  }
};

Fixture& TheFixture() {
  // Built on the first call, which each benchmark makes before its loop, so making the notes is
  // not timed. Its destructor clears the folder at normal exit.
  static Fixture f;
  return f;
}

struct Section {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  int width, height;
  Section(int w, int h) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Section() {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear() {
    RECT r = {0, 0, width, height};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
};

void DrawNote(const std::string& path, Section& s, int page) {
  NoteData* note = OpenRvd(path.c_str());
  s.Clear();
  DrawRvd(note, s.dc, 0, 0, s.width, s.height, page, 0, 0, 0);
  CloseRvd(note);
}

void BM_WorkerCycle_Library(benchmark::State& state) {
  Fixture& f = TheFixture();
  Section big(933, 546), small(160, 120);
  for (auto _ : state) {
    DrawNote(f.note, big, 1);
    DrawNote(f.note, small, 1);
  }
}
BENCHMARK(BM_WorkerCycle_Library)->Unit(benchmark::kMillisecond);

// The same page by hand: the file read, pictures decoded and drawn by the picture
// library, the text drawn glyph by glyph with TextOutA in fonts of the same sizes, the
// icon copied from its bitmap.
void DrawByHand(Fixture& f, Section& s) {
  s.Clear();
  HANDLE file = CreateFileA(f.note.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char buffer[512];
  DWORD n = 0;
  // Stands for the file access only: at most 512 bytes are read and the buffer is not used
  // further.
  ReadFile(file, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(file);
  // Undone by RestoreDC at the end. If the mapping stayed, the next Clear of the 160 x 120 section
  // would fill only about 41 x 31 pixels.
  int saved = SaveDC(s.dc);
  SetMapMode(s.dc, MM_ANISOTROPIC);
  SetWindowExtEx(s.dc, 618, 395, nullptr);
  // The largest 618 x 395 shape that fits, with the sides compared by cross products to avoid
  // division. For 933 x 546, 368535 is not below 337428, so the height rules and gives 854 x 546;
  // 160 x 120 gives 160 x 102.
  SetViewportExtEx(s.dc, s.width * 395 < s.height * 618 ? s.width : s.height * 618 / 395,
                   s.width * 395 < s.height * 618 ? s.width * 395 / 618 : s.height, nullptr);
  Image background, first, second;
  background.Load(f.background.data(), f.background.size(), false, 1);
  // 7 rows of 10 tiles; the last ones start at y = 384 and x = 576 and run past the page's edges.
  for (int y = 0; y < 395; y += 64)
    for (int x = 0; x < 618; x += 64) background.Draw(s.dc, x, y, 64, 64);
  SetBkMode(s.dc, TRANSPARENT);
  // One size for each line of the fixture's text: the first before any Esc digit, the others after
  // '1', '2' and '3'.
  int sizes[] = {12, 24, 21, 15};
  int y = 0;
  for (int level = 0; level < 4; ++level) {
    // Points to units at 96 per inch: 12 gives -16 and 24 gives -32. Negative asks for the
    // character height without internal leading, and the mapping mode then scales it.
    HFONT font = CreateFontA(-MulDiv(sizes[level], 96, 72), 0, 0, 0, level == 1 ? 700 : 400, 0, 0, 0,
                             SHIFTJIS_CHARSET, OUT_TT_PRECIS, 0, PROOF_QUALITY, FIXED_PITCH | FF_MODERN,
                             "ＭＳ ゴシック");
    HGDIOBJ old = SelectObject(s.dc, font);
    const char* line = level == 0 ? "今日の授業のまとめ" : level == 1 ? "見出し太字" : level == 2 ? "本文の行" : "sample text 123";
    int x = 0;
    SIZE size = {0, 0};
    // A lead byte and its trail byte go out together, as half a character could be neither
    // measured nor drawn. The test follows the system's ANSI code page.
    for (const char* p = line; *p; p += IsDBCSLeadByte(static_cast<BYTE>(*p)) ? 2 : 1) {
      int len = IsDBCSLeadByte(static_cast<BYTE>(*p)) ? 2 : 1;
      GetTextExtentPoint32A(s.dc, p, len, &size);
      TextOutA(s.dc, x, y, p, len);
      x += size.cx;
    }
    y += size.cy;
    SelectObject(s.dc, old);
    DeleteObject(font);
  }
  first.Load(f.first.data(), f.first.size(), false, 1);
  // y now lies below the four lines. The second picture starts 160 lower, under this one, and the
  // icon goes at x = 180, at that picture's right edge.
  first.Draw(s.dc, 0, y, 240, 160);
  second.Load(f.second.data(), f.second.size(), false, 1);
  second.Draw(s.dc, 0, y + 160, 180, 120);
  // The sound object's icon, from the library's resources as a document loads it.
  HBITMAP icon = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA("librvd.dll"), MAKEINTRESOURCEA(101),
                                                 IMAGE_BITMAP, 28, 28, LR_DEFAULTCOLOR));
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ oldIcon = SelectObject(mem, icon);
  StretchBlt(s.dc, 180, y + 160, 28, 28, mem, 0, 0, 28, 28, SRCCOPY);
  SelectObject(mem, oldIcon);
  DeleteDC(mem);
  DeleteObject(icon);
  RestoreDC(s.dc, saved);
}

void BM_WorkerCycle_ByHand(benchmark::State& state) {
  Fixture& f = TheFixture();
  Section big(933, 546), small(160, 120);
  for (auto _ : state) {
    DrawByHand(f, big);
    DrawByHand(f, small);
  }
}
BENCHMARK(BM_WorkerCycle_ByHand)->Unit(benchmark::kMillisecond);

void BM_FreshNote_Page(benchmark::State& state) {
  Fixture& f = TheFixture();
  Section s(160, 120);
  for (auto _ : state) DrawNote(f.pages40, s, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FreshNote_Page)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
