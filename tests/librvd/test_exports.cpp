// librvd.dll through its export table by ordinal: the ten exports, null handles, the
// open rules, the icons from its own resources, options and the work folder.
#include <gtest/gtest.h>

#include <string>

#include "librvd/librvd.h"
#include "tests/librvd/note_test_util.h"

using note_fixtures::NoteBuilder;

namespace {

// Loads librvd.dll at run time and calls it through typed function pointers. Each test of the
// fixture gets its own load of the library and its own temporary folder. Note files are built in
// memory, written to that folder, opened through the library, drawn on a DibSurface and checked by
// return value and pixel. The handle from open goes into the other calls and has to be closed
// before the fixture ends, while the library's code is still loaded.
struct Exports {
  HMODULE module = nullptr;
  decltype(&OpenRvd) open = nullptr;
  decltype(&GetRvdHeaderInfo) header = nullptr;
  decltype(&DrawRvd) draw = nullptr;
  decltype(&DrawRvdMemo) memo = nullptr;
  decltype(&LoadRvdProfile) profile = nullptr;
  decltype(&SetRvdRedource) icon = nullptr;
  decltype(&SetRvdWorkFolder) folder = nullptr;
  decltype(&SetRvdOption) option = nullptr;
  decltype(&ConvertRvdEnqueteTag) convert = nullptr;
  decltype(&CloseRvd) close = nullptr;
  Exports() {
    module = LoadLibraryA("librvd.dll");
    // A failed load leaves every pointer null; SetUp then stops the test before its body can call
    // one.
    if (module == nullptr) return;
    // MAKEINTRESOURCEA puts the number in the low word of the pointer, and GetProcAddress takes
    // such a value as an ordinal instead of a name.
    auto at = [this](int ordinal) { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); };
    open = reinterpret_cast<decltype(open)>(at(1));
    header = reinterpret_cast<decltype(header)>(at(2));
    draw = reinterpret_cast<decltype(draw)>(at(3));
    memo = reinterpret_cast<decltype(memo)>(at(4));
    profile = reinterpret_cast<decltype(profile)>(at(5));
    icon = reinterpret_cast<decltype(icon)>(at(6));
    folder = reinterpret_cast<decltype(folder)>(at(7));
    option = reinterpret_cast<decltype(option)>(at(8));
    convert = reinterpret_cast<decltype(convert)>(at(9));
    close = reinterpret_cast<decltype(close)>(at(10));
  }
  ~Exports() {
    if (module != nullptr) FreeLibrary(module);
  }
};

class LibraryExports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(dll.module, nullptr) << "librvd.dll beside the test"; }
  // Writes the bytes under a fresh name, n1.rvd, n2.rvd and so on, so that several notes in one
  // test don't overwrite each other, and returns the full path.
  std::string Note(const std::string& bytes) {
    std::string name = "n" + std::to_string(++count) + ".rvd";
    folder.Write(name, bytes);
    return folder / name;
  }
  Exports dll;
  TempFolder folder;
  int count = 0;
};

TEST_F(LibraryExports, TenPlainNamesAtTheirOrdinals) {
  const char* names[] = {"OpenRvd", "GetRvdHeaderInfo", "DrawRvd", "DrawRvdMemo", "LoadRvdProfile",
                         "SetRvdRedource", "SetRvdWorkFolder", "SetRvdOption", "ConvertRvdEnqueteTag",
                         "CloseRvd"};
  for (int i = 0; i < 10; ++i) {
    // Ordinals count from 1, so names[0] belongs to ordinal 1. Both lookups have to give the same
    // address; a swapped entry would call a function through the wrong signature.
    FARPROC byOrdinal = GetProcAddress(dll.module, MAKEINTRESOURCEA(i + 1));
    ASSERT_NE(byOrdinal, nullptr) << i + 1;
    EXPECT_EQ(byOrdinal, GetProcAddress(dll.module, names[i])) << names[i];
  }
  EXPECT_EQ(GetProcAddress(dll.module, MAKEINTRESOURCEA(11)), nullptr);
}

TEST_F(LibraryExports, NullHandlesAnswerZero) {
  char header[256];
  int out[2];
  NoteOption option = {"x", nullptr};
  DibSurface surface(10, 10, 0);
  EXPECT_EQ(dll.header(nullptr, header), 0);
  EXPECT_EQ(dll.draw(nullptr, surface.dc(), 0, 0, 10, 10, 1, 0, 0, 0), 0);
  EXPECT_EQ(dll.memo(nullptr, surface.dc(), 0, 0, 10, 10, 1, 0, 0, out), 0);
  EXPECT_EQ(dll.profile(nullptr, "x.ini"), 0);
  EXPECT_EQ(dll.icon(nullptr, nullptr, 0), 0);
  EXPECT_EQ(dll.folder(nullptr, folder.Path().c_str(), 0), 0);
  EXPECT_EQ(dll.option(nullptr, 0, &option), 0);
  EXPECT_EQ(dll.convert(nullptr, nullptr, 0), 0);
  dll.close(nullptr);
}

TEST_F(LibraryExports, OpenRules) {
  // 4 + 252 bytes are a header with nothing after it, which is refused; at least one more byte is
  // needed.
  std::string exactly256 = "NOTE" + std::string(252, '\0');
  std::string behindPrefix = NoteBuilder().Prefix().Header(1).Raw("E").Bytes();  // 513 bytes
  ASSERT_EQ(behindPrefix.size(), 513u);
  EXPECT_EQ(dll.open(Note(exactly256).c_str()), nullptr);
  EXPECT_EQ(dll.open(Note("").c_str()), nullptr);
  EXPECT_EQ(dll.open((folder / "missing.rvd").c_str()), nullptr);
  EXPECT_EQ(dll.open(nullptr), nullptr);
  NoteData* note = dll.open(Note(behindPrefix).c_str());
  ASSERT_NE(note, nullptr);
  unsigned char header[256] = {};
  EXPECT_EQ(dll.header(note, header), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 4), "NOTE");
  EXPECT_EQ(header[240], 1);
  dll.close(note);

  // A file held without read sharing fails at once.
  std::string locked = Note(NoteBuilder().Header(1).Page(1).End().Bytes());
  // Share mode 0 keeps later opens out until the handle is closed, so the same path fails first
  // and opens after CloseHandle.
  HANDLE holder = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(dll.open(locked.c_str()), nullptr);
  CloseHandle(holder);
  note = dll.open(locked.c_str());
  EXPECT_NE(note, nullptr);
  dll.close(note);
}

TEST_F(LibraryExports, DrawsWithItsOwnIconsAndNothingLeftAfterClose) {
  NoteData* note = dll.open(Note(NoteBuilder().Header(1).Page(1).Sound(note_fixtures::RiffData("WAVE"))
                                     .Object("doc", "x").End().Bytes()).c_str());
  ASSERT_NE(note, nullptr);
  // The surface has the default page's own size, so one page unit is one pixel and the icon
  // positions below can be read as pixels.
  DibSurface surface(618, 395, RGB(255, 255, 255));
  EXPECT_EQ(dll.draw(note, surface.dc(), 0, 0, 618, 395, 1, 0, 0, 0), 1);
  surface.Save("dll_icons");
  // The resource icons: a grey frame and a dark blue note for sound, a black page for files.
  EXPECT_EQ(surface.At(0, 0), RGB(128, 128, 128));
  EXPECT_EQ(surface.At(15, 10), RGB(0, 0, 160));
  // The icons stand side by side in the flow, 28 units apart, so the second starts at x = 28 and
  // this is 7 units into it.
  EXPECT_EQ(surface.At(28 + 7, 10), RGB(0, 0, 0));
  // Icons set by the caller replace them; other kinds are refused.
  EXPECT_EQ(dll.icon(note, OneColourBitmap(RGB(255, 0, 0)), 0), 1);
  // The refused bitmap still belongs to the caller, who deletes it; the accepted one above is not
  // deleted here.
  HBITMAP spare = OneColourBitmap(0);
  EXPECT_EQ(dll.icon(note, spare, 3), 0);
  DeleteObject(spare);
  EXPECT_EQ(dll.draw(note, surface.dc(), 0, 0, 618, 395, 1, 0, 0, 0), 1);
  EXPECT_EQ(surface.At(15, 10), RGB(255, 0, 0));
  int out[2] = {};
  EXPECT_EQ(dll.memo(note, surface.dc(), 0, 0, 618, 395, 1, 0, 0, out), 1);
  EXPECT_EQ(out[0], 618);
  EXPECT_EQ(dll.convert(note, nullptr, 0), 1);  // no questionnaires: the note stays as it is
  EXPECT_EQ(dll.draw(note, surface.dc(), 0, 0, 618, 395, 2, 0, 0, 0), 0);
  dll.close(note);
}

TEST_F(LibraryExports, SamplePageForALook) {
  using note_fixtures::Esc;
  using note_fixtures::EscColour;
  std::string tile = TwoColourPng(16, 16, RGB(240, 248, 255), RGB(230, 240, 250));
  std::string text = Esc('1') + "今日のまとめ" + "\r\n" + "本文の行です。" + EscColour(255, 0, 0) + "赤い字" +
                     note_fixtures::Fs('C') + " see http://example.test/a next" + "\r\n";
  NoteData* note = dll.open(Note(NoteBuilder().Header(1).Page(1).BackgroundRgb(0xFFFFFF, 0x202020, 0x0000C0, tile)
                                     .Text(text).ImageHeader(120, 80).Object("PNG", SolidPng(60, 40, RGB(250, 180, 60)))
                                     .Sound(note_fixtures::RiffData("WAVE")).Object("doc", "d")
                                     .EmbedHeader(160, 120, 4).Object("AVI", "no movie").End().Bytes()).c_str());
  ASSERT_NE(note, nullptr);
  folder.Write("view.ini", "[viewer]\r\nautourljump=on\r\n");
  EXPECT_EQ(dll.profile(note, (folder / "view.ini").c_str()), 1);
  // 933 x 546 is wider than the page's shape: the height fits first, at 546/395, which makes the
  // page about 854 wide and, with centring on, leaves some 39 pixels on either side.
  DibSurface surface(933, 546, RGB(255, 255, 255));
  EXPECT_EQ(dll.draw(note, surface.dc(), 0, 0, 933, 546, 1, 1, 0, 0), 1);
  surface.Save("sample_page");
  // Here the width fits first: 160/618 makes the page about 102 high, so without centring the
  // lowest rows keep the grey.
  DibSurface thumb(160, 120, RGB(200, 200, 200));
  EXPECT_EQ(dll.draw(note, thumb.dc(), 0, 0, 160, 120, 1, 0, 0, 0), 1);
  thumb.Save("sample_thumbnail");
  dll.close(note);
}

TEST_F(LibraryExports, OptionsProfileAndWorkFolder) {
  NoteData* note = dll.open(Note(NoteBuilder().Header(1).Page(1).End().Bytes()).c_str());
  ASSERT_NE(note, nullptr);
  // What the second field points to depends on the option number: text for 0, an int64_t for 1.
  NoteOption server = {"127.0.0.1", const_cast<char*>("8080")};
  EXPECT_EQ(dll.option(note, 0, &server), 1);
  int64_t when = 1700000000;
  NoteOption result = {"data", &when};
  EXPECT_EQ(dll.option(note, 1, &result), 1);
  NoteOption answer = {nullptr, nullptr};
  EXPECT_EQ(dll.option(note, 2, &answer), 1);
  EXPECT_EQ(dll.option(note, 3, &answer), 0);
  EXPECT_EQ(dll.option(note, 0, nullptr), 0);
  EXPECT_EQ(dll.profile(note, (folder / "none.ini").c_str()), 1);

  std::string deep = folder / "a\\b\\c";
  // With 0 a missing folder is refused and nothing is created; with 1 the missing levels are made,
  // after which 0 succeeds too.
  EXPECT_EQ(dll.folder(note, deep.c_str(), 0), 0);
  EXPECT_EQ(GetFileAttributesA(deep.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(dll.folder(note, deep.c_str(), 1), 1);
  EXPECT_NE(GetFileAttributesA(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(dll.folder(note, deep.c_str(), 0), 1);
  folder.Write("plain.txt", "x");
  EXPECT_EQ(dll.folder(note, (folder / "plain.txt").c_str(), 0), 0);
  dll.close(note);
}

}  // namespace
