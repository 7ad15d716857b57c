// The recovery file's bytes: golden layouts, the section walk over broken files, file
// names of odd task ids, and the atomic write that keeps the old file on any failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "student/app/AtomicFile.h"
#include "student/app/RecoveryFile.h"
#include "student/app/ServerReplies.h"
#include "../ui/ui_test_support.h"

using namespace recovery;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
const std::string kMagic("PALLAVINE-PBRCV\0", 16);

}  // namespace

TEST(RecoveryFile, GoldenStrokeTaskFile) {
  const std::string strokes("STRK\0\0\0\0", 8);
  PaintboardContent c;
  c.taskId = u"T1";
  c.hasColour = true;
  c.colour = 0xFB82BA;
  c.drawing = reinterpret_cast<const uint8_t*>(strokes.data());
  c.drawingSize = strokes.size();
  std::vector<uint8_t> out;
  ASSERT_TRUE(BuildPaintboardFile(c, &out));
  const std::string want = kMagic + "ENCID " + U32(6) + std::string("T\0" "1\0" "\0\0", 6) + "BKGCOL" + U32(4) +
                           std::string("\xBA\x82\xFB\x00", 4) + "PBDATA" + U32(8) + strokes;
  EXPECT_EQ(Str(out), want);
  // The head alone is the file up to the drawing, for writing the drawing after it.
  ASSERT_TRUE(BuildPaintboardFileHead(c, &out));
  EXPECT_EQ(Str(out), want.substr(0, want.size() - strokes.size()));
}

TEST(RecoveryFile, GoldenPictureTaskFileWithBackgroundPath) {
  const std::string png("\x89PNG", 4);
  PaintboardContent c;
  c.taskId = u"\u8AB2";  // a non-ASCII id stays UTF-16
  c.backgroundPathAnsi = "C:\\a.png";
  c.drawing = reinterpret_cast<const uint8_t*>(png.data());
  c.drawingSize = png.size();
  std::vector<uint8_t> out;
  ASSERT_TRUE(BuildPaintboardFile(c, &out));
  std::string path;
  for (char ch : std::string("C:\\a.png")) path += std::string{ch, '\0'};
  path += std::string(8, '\0');
  const std::string want = kMagic + "ENCID " + U32(4) + std::string("\xB2\x8A\0\0", 4) + "BKGFIL" + U32(24) + path +
                           "PBDATA" + U32(4) + png;
  EXPECT_EQ(Str(out), want);
  PaintboardRestore r = ReadPaintboardFile(out.data(), out.size(), u"\u8AB2");
  EXPECT_TRUE(r.matched && r.restorable && !r.broken);
  EXPECT_EQ(r.backgroundPathAnsi, "C:\\a.png");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.drawing), r.drawingSize), png);
}

TEST(RecoveryFile, ReadsEachBrokenAndForeignForm) {
  const std::string id = "ENCID " + U32(6) + std::string("T\0" "1\0" "\0\0", 6);
  const std::string colour = "BKGCOL" + U32(4) + U32(0x123456);
  const std::string data = "PBDATA" + U32(4) + "STRK";
  struct Case {
    const char* name;
    std::string file;
    bool matched, restorable, broken, hasColour, hasDrawing;
  } cases[] = {
      {"empty", "", false, false, true, false, false},
      {"short magic", kMagic.substr(0, 10), false, false, true, false, false},
      {"wrong magic", "PALLAVINE-TMRCV" + std::string(1, '\0') + id + data, false, false, true, false, false},
      {"whole", kMagic + id + colour + data, true, true, false, true, true},
      {"drawing past the end keeps the colour", kMagic + id + colour + "PBDATA" + U32(400) + "STRK", true, true, true,
       true, false},
      {"length near 4 GiB", kMagic + id + colour + "PBDATA" + U32(0xFFFFFFF0u) + "STRK", true, true, true, true, false},
      {"trailing bytes", kMagic + id + data + "PBD", true, true, true, false, true},
      {"another task", kMagic + "ENCID " + U32(6) + std::string("T\0" "2\0" "\0\0", 6) + colour + data, false, false,
       false, false, false},
      {"data before the id", kMagic + colour + id + data, false, false, false, false, false},
      {"empty sections skipped", kMagic + id + "BKGCOL" + U32(0) + data, true, true, false, false, true},
      {"colour of wrong length ignored", kMagic + id + "BKGCOL" + U32(3) + "abc" + data, true, true, false, false, true},
      {"another id after ours ends the walk", kMagic + id + colour + "ENCID " + U32(4) + std::string("X\0\0\0", 4) + data,
       true, true, false, true, false},
      {"unknown tags skipped", kMagic + id + "XXXXXX" + U32(2) + "zz" + data, true, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = Bytes(c.file);
    PaintboardRestore r = ReadPaintboardFile(bytes.data(), bytes.size(), u"T1");
    EXPECT_EQ(r.matched, c.matched);
    EXPECT_EQ(r.restorable, c.restorable);
    EXPECT_EQ(r.broken, c.broken);
    EXPECT_EQ(r.hasColour, c.hasColour);
    if (c.hasColour) {
      EXPECT_EQ(r.colour, 0x123456u);
    }
    EXPECT_EQ(r.drawingSize != 0, c.hasDrawing);
  }
}

TEST(RecoveryFile, BackgroundPathStopsAtTwoZerosAndAtTheSection) {
  struct Case {
    std::string data, want;
  } cases[] = {
      {std::string("a\0b\0\0\0\0\0", 8), "ab"},
      {std::string("ab", 2), "ab"},                    // no terminator: never beyond the section
      {std::string("\0\0x\0", 4), ""},
      {std::string(600, 'x'), std::string(259, 'x')},  // at most 259 bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(BackgroundPathFromSection(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()), c.want);
}

TEST(RecoveryFile, FileNamesOfTaskIds) {
  struct Case {
    std::u16string id, want;
  } cases[] = {
      {u"abc123", u"abc123"},
      {u"A+b=c.d-e_f", u"A+b=c.d-e_f"},  // ordinary ids keep their exact form
      {u"\u8AB2\u984C", u"\u8AB2\u984C"},
      {u"..\\x", u"..%5Cx"},
      {u"a/b:c*d?e\"f<g>h|i", u"a%2Fb%3Ac%2Ad%3Fe%22f%3Cg%3Eh%7Ci"},
      {u"50%", u"50%25"},
      {u"a\tb", u"a%09b"},
      {u"..", u"%2E%2E"},
      {u".", u"%2E"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameForTaskId(c.id), c.want);
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ui_test::TempDir();
    path = folder + L"\\pallv_pb_T1.rcv";
  }
  void TearDown() override {
    SetAtomicWriteFailureForTest(AtomicWriteStep::None);
    ui_test::RemoveDir(folder);
  }
  std::wstring folder, path;
};

TEST_F(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryFile) {
  ui_test::WriteFileBytes(path, "old contents");
  const std::string fresh = "new";
  ASSERT_TRUE(WriteFileAtomically(path, fresh.data(), fresh.size()));
  EXPECT_EQ(ui_test::ReadFileBytes(path), fresh);
  EXPECT_EQ(ui_test::FilesIn(folder).size(), 1u);
}

TEST_F(AtomicWrite, PiecesMakeOneFileAndAProducerThatGivesUpKeepsTheOldOne) {
  ui_test::WriteFileBytes(path, "old contents");
  ASSERT_TRUE(WriteFileAtomically(path, [](const AtomicFileWrite& write) {
    return write("ne", 2) && write("", 0) && write("w", 1);
  }));
  EXPECT_EQ(ui_test::ReadFileBytes(path), "new");
  EXPECT_FALSE(WriteFileAtomically(path, [](const AtomicFileWrite& write) { return write("half", 4) && false; }));
  EXPECT_EQ(ui_test::ReadFileBytes(path), "new");
  EXPECT_EQ(ui_test::FilesIn(folder), std::vector<std::wstring>{L"pallv_pb_T1.rcv"});
}

TEST_F(AtomicWrite, AFailureAtAnyStepKeepsTheOldFileWhole) {
  for (AtomicWriteStep step : {AtomicWriteStep::Create, AtomicWriteStep::Write, AtomicWriteStep::Flush,
                               AtomicWriteStep::Close, AtomicWriteStep::Move}) {
    SCOPED_TRACE(static_cast<int>(step));
    ui_test::WriteFileBytes(path, "old contents");
    SetAtomicWriteFailureForTest(step);
    const std::string fresh = "new";
    EXPECT_FALSE(WriteFileAtomically(path, fresh.data(), fresh.size()));
    EXPECT_EQ(ui_test::ReadFileBytes(path), "old contents");
    EXPECT_EQ(ui_test::FilesIn(folder), std::vector<std::wstring>{L"pallv_pb_T1.rcv"});
  }
}

TEST_F(AtomicWrite, TheTemporaryFileNeverMatchesTheRecoveryPattern) {
  const std::wstring temp = AtomicTempPath(path);
  ui_test::WriteFileBytes(temp, "x");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\pallv_pb_*.rcv").c_str(), &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(AtomicWrite, TheTemporaryNameIsOursAndNoLongerThanTheTargets) {
  // A target within a few characters of MAX_PATH must not get a temporary path beyond it.
  const wchar_t* names[] = {L"pallv_pb_T1.rcv", L"tbl12345", L"answer.png", L"answer.jpg", L"宿題のテキスト.txt",
                            L"a.stk.png"};
  std::vector<std::wstring> temps;
  for (const wchar_t* name : names) {
    const std::wstring target = folder + L"\\" + name, temp = AtomicTempPath(target);
    SCOPED_TRACE(replies::EncodeUtf8(name));
    EXPECT_EQ(target.size(), temp.size());
    EXPECT_EQ(0u, temp.compare(0, folder.size() + 1, folder + L"\\"));  // same folder
    const std::wstring tempName = temp.substr(folder.size() + 1);
    EXPECT_TRUE(IsAtomicTempName(tempName));
    EXPECT_FALSE(IsAtomicTempName(name));
    temps.push_back(temp);
  }
  EXPECT_NE(temps[2], temps[3]);  // one stem, two targets
  // Names shorter than the form's tail get the tail alone.
  EXPECT_EQ(folder.size() + 1 + kAtomicTempTail, AtomicTempPath(folder + L"\\a.b").size());
  for (const wchar_t* other : {L"x.~pv", L"ab~GG.~pv", L"answer.tmp", L"~1F.~pvx"}) EXPECT_FALSE(IsAtomicTempName(other));
}
