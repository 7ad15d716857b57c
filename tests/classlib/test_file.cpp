// Files, text files, folder search and time stamps. Written with TCHAR texts so that
// test_file_w.cpp runs the same cases in the UTF-16 build. Folder and file names hold
// characters whose second byte in code page 932 is "\" (表 95 5C, ソ 83 5C, 能 94 5C).
#include "classlib/file.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <set>
#include <string>

namespace {

// A fresh folder under the temporary folder, removed with its contents afterwards.
class TempDir {
 public:
  TempDir() {
    TCHAR base[MAX_PATH];
    GetTempPath(MAX_PATH, base);
    static LONG counter = 0;
    do {
      m_path.Format(_T("%sclsfile_%lu_%ld\\"), base, GetCurrentProcessId(), InterlockedIncrement(&counter));
    } while (!CreateDirectory(m_path, nullptr));
  }
  ~TempDir() {
    CString from = m_path.Left(m_path.GetLength() - 1);
    from.AppendChar(0);  // double-NUL list
    SHFILEOPSTRUCT op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.GetString();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperation(&op);
  }
  CString operator/(LPCTSTR name) const { return m_path + name; }
  const CString& Path() const { return m_path; }

 private:
  CString m_path;
};

std::string ReadBytes(LPCTSTR path) {
  CFile f(path, CFile::modeRead | CFile::shareDenyNone);
  std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
  if (!bytes.empty()) f.Read(&bytes[0], static_cast<UINT>(bytes.size()));
  return bytes;
}

void WriteBytes(LPCTSTR path, const std::string& bytes) {
  CFile f(path, CFile::modeCreate | CFile::modeWrite);
  f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(932u, GetACP()) << "the tests need the Japanese ANSI code page"; }

  // A folder whose name ends in trail bytes 5C; false where the file system here cannot
  // hold names outside ASCII (Wine without a Japanese host locale).
  bool MakeJapaneseFolder() {
    m_sub = m_dir / _T("表ソ\\");
    return CreateDirectory(m_sub, nullptr) != FALSE;
  }

  TempDir m_dir;
  CString m_sub;
};

#define REQUIRE_JAPANESE_FOLDER()                                                          \
  if (!MakeJapaneseFolder())                                                               \
  GTEST_SKIP() << "this Wine cannot create Japanese file names (error " << GetLastError() \
               << "): the host lacks the ja_JP.UTF-8 locale"

TEST_F(FileTest, WriteReadSeekAndLength) {
  const CString path = m_dir / _T("data.bin");
  CFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeReadWrite));
  f.Write("0123456789", 10);
  EXPECT_EQ(10u, f.GetLength());
  EXPECT_EQ(10u, f.GetPosition());
  EXPECT_EQ(3u, f.Seek(3, CFile::begin));
  char buf[16] = {};
  EXPECT_EQ(4u, f.Read(buf, 4));
  EXPECT_STREQ("3456", buf);
  EXPECT_EQ(5u, f.Seek(-2, CFile::current));
  EXPECT_EQ(8u, f.Seek(-2, CFile::end));
  EXPECT_EQ(2u, f.Read(buf, sizeof buf));
  EXPECT_EQ(0u, f.Read(buf, sizeof buf));  // end of file is no error
  f.SetLength(4);
  EXPECT_EQ(4u, f.GetLength());
  EXPECT_EQ(4u, f.SeekToEnd());
  f.SeekToBegin();
  EXPECT_EQ(0u, f.GetPosition());
  f.Close();
  EXPECT_EQ(CFile::hFileNull, f.m_hFile);
  EXPECT_EQ("0123", ReadBytes(path));
}

TEST_F(FileTest, NamesSplitAtTheRealBackslash) {
  REQUIRE_JAPANESE_FOLDER();
  const CString path = m_sub + _T("能.dat");
  CFile f(path, CFile::modeCreate | CFile::modeWrite);
  EXPECT_EQ(path, f.GetFilePath());
  EXPECT_EQ(CString(_T("能.dat")), f.GetFileName());
  EXPECT_EQ(CString(_T("能")), f.GetFileTitle());
}

TEST_F(FileTest, CreateTruncatesUnlessTold) {
  const CString path = m_dir / _T("keep.txt");
  WriteBytes(path, "old text");
  { CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite); }
  EXPECT_EQ("old text", ReadBytes(path));
  {
    CFile f(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    f.SeekToEnd();
    f.Write("!", 1);
  }
  EXPECT_EQ("old text!", ReadBytes(path));
  { CFile f(path, CFile::modeCreate | CFile::modeWrite); }
  EXPECT_EQ("", ReadBytes(path));
}

TEST_F(FileTest, OpenFailuresSayWhy) {
  struct Case {
    CString path;
    UINT flags;
    int cause;
  } cases[] = {
      {m_dir / _T("missing.txt"), CFile::modeRead, CFileException::fileNotFound},
      {m_dir / _T("no\\such\\folder.txt"), CFile::modeCreate | CFile::modeWrite, CFileException::badPath},
      {_T(""), CFile::modeRead, CFileException::badPath},
  };
  for (const Case& c : cases) {
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open(c.path, c.flags, &error)) << c.path.GetString();
    EXPECT_EQ(c.cause, error.m_cause) << c.path.GetString();
    EXPECT_EQ(c.path, error.m_strFileName);
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);
  }
  // The throwing constructor hands over a heap exception the catcher deletes.
  bool caught = false;
  try {
    CFile f(m_dir / _T("missing.txt"), CFile::modeRead);
  } catch (CException* e) {
    CFileException* fe = dynamic_cast<CFileException*>(e);
    ASSERT_NE(nullptr, fe);
    EXPECT_EQ(CFileException::fileNotFound, fe->m_cause);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, fe->m_lOsError);
    TCHAR text[512];
    EXPECT_TRUE(e->GetErrorMessage(text, 512));
    EXPECT_NE(nullptr, _tcsstr(text, _T("missing.txt")));
    e->Delete();
    caught = true;
  }
  EXPECT_TRUE(caught);
}

TEST_F(FileTest, SharingModesAreHonoured) {
  const CString path = m_dir / _T("shared.txt");
  WriteBytes(path, "x");
  CFile exclusive(path, CFile::modeRead | CFile::shareExclusive);
  CFile second;
  CFileException error;
  EXPECT_FALSE(second.Open(path, CFile::modeRead | CFile::shareDenyNone, &error));
  EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
  exclusive.Close();
  CFile reader(path, CFile::modeRead | CFile::shareDenyWrite);
  EXPECT_TRUE(second.Open(path, CFile::modeRead | CFile::shareDenyNone));
  EXPECT_FALSE(CFile().Open(path, CFile::modeWrite | CFile::shareDenyNone, &error));
}

TEST_F(FileTest, ReadAndWriteFailuresThrow) {
  const CString path = m_dir / _T("ro.txt");
  WriteBytes(path, "abc");
  CFile ro(path, CFile::modeRead);
  int cause = -1;
  try {
    ro.Write("x", 1);
  } catch (CFileException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(CFileException::accessDenied, cause);

  CFile wo(m_dir / _T("wo.txt"), CFile::modeCreate | CFile::modeWrite);
  char buf[4];
  cause = -1;
  try {
    wo.Read(buf, sizeof buf);
  } catch (CFileException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(CFileException::accessDenied, cause);
}

TEST_F(FileTest, RemoveRenameAndStatus) {
  const CString a = m_dir / _T("a.txt"), b = m_dir / _T("b.txt");
  WriteBytes(a, "12345");
  const CTime before = CTime::GetCurrentTime() - CTimeSpan(0, 0, 0, 5);
  CFile::Rename(a, b);
  CFileStatus status;
  EXPECT_FALSE(CFile::GetStatus(a, status));
  ASSERT_TRUE(CFile::GetStatus(b, status));
  EXPECT_EQ(5u, status.m_size);
  EXPECT_EQ(b, CString(status.m_szFullName));
  EXPECT_GE(status.m_mtime, before);
  EXPECT_LE(status.m_mtime, CTime::GetCurrentTime() + CTimeSpan(0, 0, 0, 5));
  {
    CFile f(b, CFile::modeRead);
    CFileStatus open;
    ASSERT_TRUE(f.GetStatus(open));
    EXPECT_EQ(5u, open.m_size);
  }
  CFile::Remove(b);
  EXPECT_FALSE(CFile::GetStatus(b, status));
  int cause = -1;
  try {
    CFile::Remove(b);
  } catch (CFileException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(CFileException::fileNotFound, cause);
}

TEST_F(FileTest, TextModeTranslatesLineEnds) {
  const CString path = m_dir / _T("lines.txt");
  {
    CStdioFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText);
    f.WriteString(_T("a\n表\\\n"));
    f.WriteString(_T("last"));
  }
  // Written as code page 932 bytes with CR LF.
  EXPECT_EQ("a\r\n\x95\x5C\\\r\nlast", ReadBytes(path));

  CStdioFile f(path, CFile::modeRead | CFile::typeText);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("a")), line);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("表\\")), line);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("last")), line);
  EXPECT_FALSE(f.ReadString(line));
  EXPECT_TRUE(line.IsEmpty());
}

TEST_F(FileTest, BinaryModeKeepsCarriageReturns) {
  const CString path = m_dir / _T("bin.txt");
  WriteBytes(path, "a\r\nb\rc\n\n");
  CStdioFile f(path, CFile::modeRead | CFile::typeBinary);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("a\r")), line);
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("b\rc")), line);
  ASSERT_TRUE(f.ReadString(line));  // an empty line is still a line
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_FALSE(f.ReadString(line));
}

TEST_F(FileTest, LineEndSplitAcrossTheReadBufferAndLoneCarriageReturn) {
  const CString path = m_dir / _T("long.txt");
  std::string text(4095, 'x');
  text += "\r\nnext\rline\r\n";
  WriteBytes(path, text);
  CStdioFile f(path, CFile::modeRead);
  CString line;
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(4095, line.GetLength());
  ASSERT_TRUE(f.ReadString(line));
  EXPECT_EQ(CString(_T("next\rline")), line);
  EXPECT_FALSE(f.ReadString(line));
}

TEST_F(FileTest, ReadStringIntoABufferKeepsTheNewline) {
  const CString path = m_dir / _T("buf.txt");
  WriteBytes(path, "abcdef\r\n\x95\x5C\n");
  CStdioFile f(path, CFile::modeRead);
  TCHAR buf[5];
  ASSERT_NE(nullptr, f.ReadString(buf, 5));
  EXPECT_EQ(CString(_T("abcd")), buf);
  ASSERT_NE(nullptr, f.ReadString(buf, 5));
  EXPECT_EQ(CString(_T("ef\n")), buf);
  ASSERT_NE(nullptr, f.ReadString(buf, 5));
  EXPECT_EQ(CString(_T("表\n")), buf);
  EXPECT_EQ(nullptr, f.ReadString(buf, 5));
}

TEST_F(FileTest, PositionAndWritesFollowWhatWasRead) {
  const CString path = m_dir / _T("mixed.txt");
  WriteBytes(path, "one\r\ntwo\r\nthree\r\n");
  {
    CStdioFile f(path, CFile::modeReadWrite);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(5u, f.GetPosition());
    f.WriteString(_T("TWO\n"));  // overwrites the second line in place
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(CString(_T("three")), line);
    f.SeekToBegin();
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(CString(_T("one")), line);
  }
  EXPECT_EQ("one\r\nTWO\r\nthree\r\n", ReadBytes(path));
}

TEST_F(FileTest, FindFileListsAFolder) {
  const CString dir = m_dir.Path();
  WriteBytes(dir + _T("a.txt"), "1");
  WriteBytes(dir + _T("b.dat"), "123");
  ASSERT_TRUE(CreateDirectory(dir + _T("sub"), nullptr));
  const CTime before = CTime::GetCurrentTime() - CTimeSpan(0, 0, 1, 0);

  CFileFind find;
  BOOL more = find.FindFile(dir + _T("*.*"));
  ASSERT_TRUE(more);
  std::set<std::basic_string<TCHAR>> files, dirs;
  int dots = 0;
  while (more) {
    more = find.FindNextFile();
    if (find.IsDots()) {
      ++dots;
      continue;
    }
    EXPECT_EQ(dir + find.GetFileName(), find.GetFilePath());
    if (find.IsDirectory()) {
      dirs.insert(find.GetFileName().GetString());
      continue;
    }
    files.insert(find.GetFileName().GetString());
    CTime written;
    ASSERT_TRUE(find.GetLastWriteTime(written));
    EXPECT_GE(written, before);
    FILETIME ft;
    ASSERT_TRUE(find.GetLastWriteTime(&ft));
    EXPECT_EQ(written, CTime(ft));
    if (find.GetFileName() == _T("b.dat")) {
      EXPECT_EQ(3u, find.GetLength());
      EXPECT_EQ(CString(_T("b")), find.GetFileTitle());
    }
  }
  EXPECT_EQ(2, dots);
  EXPECT_EQ((std::set<std::basic_string<TCHAR>>{_T("a.txt"), _T("b.dat")}), files);
  EXPECT_EQ((std::set<std::basic_string<TCHAR>>{_T("sub")}), dirs);
  EXPECT_FALSE(find.FindNextFile());

  EXPECT_FALSE(find.FindFile(dir + _T("*.none")));
  EXPECT_FALSE(find.FindFile(dir + _T("missing\\*.*")));

  // A single match: the first FindNextFile already answers false, the entry is valid.
  ASSERT_TRUE(find.FindFile(dir + _T("a.txt")));
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_EQ(CString(_T("a.txt")), find.GetFileName());
  EXPECT_EQ(dir + _T("a.txt"), find.GetFilePath());
}

TEST_F(FileTest, FindFilePathsInAJapaneseFolder) {
  REQUIRE_JAPANESE_FOLDER();
  WriteBytes(m_sub + _T("能.txt"), "123");
  CFileFind find;
  ASSERT_TRUE(find.FindFile(m_sub + _T("*.txt")));
  EXPECT_FALSE(find.FindNextFile());
  EXPECT_EQ(CString(_T("能.txt")), find.GetFileName());
  EXPECT_EQ(CString(_T("能")), find.GetFileTitle());
  EXPECT_EQ(m_sub + _T("能.txt"), find.GetFilePath());
  EXPECT_EQ(m_sub.Left(m_sub.GetLength() - 1), find.GetRoot());
}

TEST(Time, LocalFieldsRoundTripAndCarryOver) {
  struct Case {
    int y, mo, d, h, mi, s;
    int ey, emo, ed, eh, emi, es;
  } cases[] = {
      {2024, 2, 29, 13, 5, 9, 2024, 2, 29, 13, 5, 9},
      {2023, 13, 1, 0, 0, 0, 2024, 1, 1, 0, 0, 0},
      {2024, 3, 0, 23, 59, 60, 2024, 3, 1, 0, 0, 0},
      {1999, 12, 31, 23, 59, 59, 1999, 12, 31, 23, 59, 59},
  };
  for (const Case& c : cases) {
    CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(c.ey, t.GetYear());
    EXPECT_EQ(c.emo, t.GetMonth());
    EXPECT_EQ(c.ed, t.GetDay());
    EXPECT_EQ(c.eh, t.GetHour());
    EXPECT_EQ(c.emi, t.GetMinute());
    EXPECT_EQ(c.es, t.GetSecond());
  }
  CTime leap(2024, 2, 29, 12, 0, 0);
  EXPECT_EQ(5, leap.GetDayOfWeek());  // Thursday
  EXPECT_EQ(CString(_T("2024/02/29_12:00:00")), leap.Format(_T("%Y/%m/%d_%H:%M:%S")));
  EXPECT_EQ(1, (CTime(2024, 3, 1, 12, 0, 0) - leap).GetDays());
  FILETIME ft;
  leap.GetAsFileTime(ft);
  EXPECT_EQ(leap, CTime(ft));
  SYSTEMTIME st;
  ASSERT_TRUE(leap.GetAsSystemTime(st));
  EXPECT_EQ(leap, CTime(st));
}

}  // namespace
