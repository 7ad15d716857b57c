// The transfers under the homework screen, against the stand-in school server: downloads
// that replace their file only when whole, uploads streamed byte for byte, and the file
// types never opened.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "homework_test_support.h"
#include "student/app/AtomicFile.h"
#include "student/app/SchoolClient.h"
#include "student/app/d2dSceneHomework.h"

using hw_test::Exists;
using hw_test::FilesBelow;
using hw_test::ReadBytes;
using hw_test::WriteBytes;
using standin::Fault;

namespace {

// The cut-short download test compares the client's error with this text character for character,
// so a change to the client's wording for a failed transfer has to be repeated here.
const wchar_t kCommFailed[] = L"サーバーとの通信に失敗しました。";

// Builds a fault that ends the response early. The byte count travels in the fault's segment
// field: 10 lets ten bytes of the body through, 0 ends it before the body starts.
Fault CutShort(int bytes) {
  Fault fault;
  fault.kind = Fault::Kind::CutShort;
  fault.segment = bytes;
  return fault;
}

class HomeworkTransfer : public hw_test::ServerFixture {};

}  // namespace

// A read into memory must not hand over the part that did arrive: the buffer is empty after the
// failure. The second request reuses the same buffer and error string, which shows that a failed
// call leaves both fit for another try.
TEST_F(HomeworkTransfer, ABodyCutShortIsAFailureInMemory) {
  server.SetFault("files/distribution.png", CutShort(10));
  ByteBuffer body;
  CString error;
  EXPECT_FALSE(HttpGetToMemory(Url(L"slatehouse/files/distribution.png"), &body, &error));
  EXPECT_EQ(CString(kCommFailed), error);
  EXPECT_TRUE(body.empty());
  server.ClearFaults();
  EXPECT_TRUE(HttpGetToMemory(Url(L"slatehouse/files/distribution.png"), &body, &error));
  EXPECT_EQ("\x89PNG", std::string(body.begin(), body.begin() + 4));
}

// Every case starts from the same old file and must leave it as it was, whether the network or the
// local write fails. The cases can share one target because none of them may change it; the whole
// download at the end then proves that the target could be replaced all along.
TEST_F(HomeworkTransfer, AFileIsReplacedOnlyByAWholeBody) {
  const std::wstring target = data + L"sub\\worksheet.pdf";
  WriteBytes(target, "old worksheet");
  struct Case {
    const char* what;
    Fault fault;
    AtomicWriteStep failingStep;
  } cases[] = {
      {"cut after 10 bytes", CutShort(10), AtomicWriteStep::None},
      {"cut before the body", CutShort(0), AtomicWriteStep::None},
      {"status 404", [] { Fault f; f.kind = Fault::Kind::Status; f.status = 404; return f; }(), AtomicWriteStep::None},
      {"the flush fails", Fault(), AtomicWriteStep::Flush},
      {"the move fails", Fault(), AtomicWriteStep::Move},
  };
  for (const Case& c : cases) {
    server.ClearFaults();
    // The flush and move cases carry a default fault, so the server sends a whole body and the
    // failure can come only from the forced write step.
    if (c.fault.kind != Fault::Kind::None) server.SetFault("files/worksheet.pdf", c.fault);
    SetAtomicWriteFailureForTest(c.failingStep);
    CString error;
    EXPECT_FALSE(HttpGetToFile(Url(L"slatehouse/files/worksheet.pdf"), target.c_str(), &error)) << c.what;
    // The forced failure is global and outlasts the call, so it is switched off before the checks;
    // left on, it would also break the final download, which has to succeed.
    SetAtomicWriteFailureForTest(AtomicWriteStep::None);
    EXPECT_FALSE(error.IsEmpty()) << c.what;
    EXPECT_EQ("old worksheet", ReadBytes(target)) << c.what;
    EXPECT_EQ(std::vector<std::wstring>{L"sub\\worksheet.pdf"}, FilesBelow(data)) << c.what;  // no ".tmp"
  }
  server.ClearFaults();
  CString error;
  ASSERT_TRUE(HttpGetToFile(Url(L"slatehouse/files/worksheet.pdf"), target.c_str(), &error));
  EXPECT_EQ(0u, ReadBytes(target).find("%PDF-1.4"));
  EXPECT_EQ(std::vector<std::wstring>{L"sub\\worksheet.pdf"}, FilesBelow(data));
}

TEST_F(HomeworkTransfer, ALargeDownloadStreamsWithProgress) {
  // 3 * 1024 * 1024 + 17 = 3145745, the number written out in both URLs below; change all three
  // together. The odd 17 bytes make the last piece a partial one for any even buffer size.
  const size_t size = 3 * 1024 * 1024 + 17;
  const std::wstring target = data + L"large.bin";
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  CString error;
  ASSERT_TRUE(HttpGetToFile(Url(L"slatehouse/files/large.bin?size=3145745"), target.c_str(), &error,
                            [&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); }));
  const std::string bytes = ReadBytes(target);
  ASSERT_EQ(size, bytes.size());
  // At least three reports are needed to show streaming, since a client that read everything first
  // could report just once. The done count must rise strictly, so a repeated report of the same
  // value fails, and each report must already know the full total.
  ASSERT_GT(calls.size(), 2u);
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(size, calls[i].second);
    if (i > 0) {
      EXPECT_GT(calls[i].first, calls[i - 1].first);
    }
  }
  EXPECT_EQ(size, calls.back().first);
  // The same bytes as a read into memory.
  ByteBuffer memory;
  ASSERT_TRUE(HttpGetToMemory(Url(L"slatehouse/files/large.bin?size=3145745"), &memory, &error));
  ASSERT_EQ(size, memory.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 3 MB each.
  EXPECT_TRUE(std::string(memory.begin(), memory.end()) == bytes);
}

TEST_F(HomeworkTransfer, AnUploadArrivesByteForByte) {
  // The sizes cover an empty file, a single byte, exactly 64 KiB, one byte more, and 2097155
  // bytes, which is not a multiple of 64 KiB. A loop that drops its last short piece, or sends an
  // extra one at an exact multiple, fails on one of them.
  const size_t sizes[] = {0, 1, 65536, 65537, 2 * 1024 * 1024 + 3};
  for (size_t size : sizes) {
    // Forgets the posts of the previous size, so that exactly one post is expected in each round.
    server.ClearRequests();
    const std::string bytes = hw_test::AwkwardBytes(size);
    const std::wstring path = data + L"答え " + std::to_wstring(size) + L".png";
    WriteBytes(path, bytes);
    // Both start at 0, so the empty file passes whether or not the client reports progress for it.
    uint64_t lastDone = 0, lastTotal = 0;
    CString error;
    ASSERT_TRUE(SendHomeworkFile(L"t2-up", path.c_str(), false, &error, nullptr, [&](uint64_t done, uint64_t total) {
      lastDone = done;
      lastTotal = total;
    })) << size;
    const auto posts = Posts("sendStudentImageData");
    ASSERT_EQ(1u, posts.size()) << size;
    EXPECT_EQ("t2-up", posts[0].Field("encId"));
    EXPECT_TRUE(posts[0].Field("studentData") == bytes) << size;
    EXPECT_NE(std::string::npos, posts[0].body.find("filename=\"\xE7\xAD\x94\xE3\x81\x88 ")) << size;  // UTF-8 name
    EXPECT_EQ(size, lastTotal);
    EXPECT_EQ(size, lastDone);
  }
}

// A missing file must be noticed before anything is posted; an error returned after an empty or
// partial post would still fail the last check.
TEST_F(HomeworkTransfer, AFileThatCannotBeReadSendsNothing) {
  CString error;
  EXPECT_FALSE(SendHomeworkFile(L"t2-up", (data + L"missing.png").c_str(), false, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_TRUE(Posts("sendStudentImageData").empty());
}

// The last extension decides, in any letter case: a.txt.com is dangerous although it looks like
// text, a.exe.txt is not, and a name with no extension is not either.
TEST(HomeworkOpen, TypesThatRunProgramsAreNeverOpened) {
  struct Case {
    const wchar_t* path;
    bool dangerous;
  } cases[] = {
      {L"C:\\hw\\a.exe", true},  {L"C:\\hw\\a.EXE", true},   {L"C:\\hw\\a.bat", true},  {L"C:\\hw\\a.cmd", true},
      {L"C:\\hw\\a.js", true},   {L"C:\\hw\\a.vbs", true},   {L"C:\\hw\\a.lnk", true},  {L"C:\\hw\\a.ps1", true},
      {L"C:\\hw\\a.hta", true},  {L"C:\\hw\\a.scr", true},   {L"C:\\hw\\a.msi", true},  {L"C:\\hw\\a.reg", true},
      {L"C:\\hw\\a.url", true},  {L"C:\\hw\\a.txt.com", true}, {L"C:\\hw\\a.txt", false}, {L"C:\\hw\\a.pdf", false},
      {L"C:\\hw\\a.png", false}, {L"C:\\hw\\a.exe.txt", false}, {L"C:\\hw\\noextension", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dangerous, IsDangerousToOpen(c.path)) << c.path;
}
