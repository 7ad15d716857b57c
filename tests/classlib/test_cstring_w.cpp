// The UTF-16 string of the student program: CString is CStringW here, and text from the
// ANSI side arrives converted through code page 932.
#include <gtest/gtest.h>

#include <string>

#include "classlib/cstring.h"

namespace {

const UINT kIdsBoard = 16;  // "電子黒板表示"
const UINT kIdsPath = 101;  // "ソ\表"

// Stops the compilation if CString is not the wide string, since the tests below mix it with L""
// literals.
static_assert(sizeof(CString().GetString()[0]) == sizeof(wchar_t), "UNICODE build");

TEST(CStringW, FormatUsesTheStringsOwnWidthForPercentS) {
  CString s;
  // %S means the other width, here a narrow string. The number is the largest unsigned 64-bit
  // value, which would print as -1 if it were treated as signed.
  s.Format(_T("%s:%d:%I64u:%S"), L"表示", -7, 18446744073709551615ull, "ab");
  EXPECT_EQ(L"表示:-7:18446744073709551615:ab", s);
  s.AppendFormat(L"%c%04X", L'ソ', 0xBEEF);
  EXPECT_EQ(L"表示:-7:18446744073709551615:abソBEEF", s);
  const CString name(L"黒板");
  const CStringA narrow("ab");
  // The string objects go through the variable arguments as their text; the temporary lives until
  // the call has finished.
  s.Format(L"%s/%S/%s", name, narrow, CString(L"x") + L"y");
  EXPECT_EQ(L"黒板/ab/xy", s);
  CString big;
  big.Format(L"%s%s", std::wstring(3000, L'x').c_str(), std::wstring(3000, L'y').c_str());
  EXPECT_EQ(6000, big.GetLength());
  EXPECT_EQ(L'y', big[5999]);
}

TEST(CStringW, SearchEditAndTokens) {
  CString path(L"C:\\ソ\\表\\file.txt");
  EXPECT_EQ(2, path.Find(L'\\'));
  EXPECT_EQ(6, path.ReverseFind(L'\\'));
  EXPECT_EQ(7, path.Find(L"file"));
  // The last backslash is at 6, so Mid starts at 7. Without a backslash, -1 + 1 would give 0 and
  // thus the whole name.
  EXPECT_EQ(L"file.txt", path.Mid(path.ReverseFind(L'\\') + 1));
  EXPECT_EQ(3, path.Replace(L"\\", L"/"));
  EXPECT_EQ(L"C:/ソ/表/file.txt", path);

  CString list(L" 電子 , 黒板,,表示 ");
  int pos = 0;
  std::wstring got;
  // Blanks are not delimiters, so they are trimmed from each token. The last token runs to the end
  // of the text and must still leave pos at 0 or above, or the loop would drop it.
  for (CString t = list.Tokenize(L",", pos); pos >= 0; t = list.Tokenize(L",", pos))
    got += std::wstring(t.Trim().GetString()) + L"|";
  EXPECT_EQ(L"電子|黒板|表示|", got);

  CString mixed(L"Ab表ｃ");
  // Works on a copy because MakeUpper edits in place. Here the full-width ｃ changes too, unlike
  // double-byte characters in the narrow string.
  EXPECT_EQ(L"AB表Ｃ", CString(mixed).MakeUpper());
  EXPECT_EQ(0, mixed.CompareNoCase(L"aB表ｃ"));
}

TEST(CStringW, ConvertsFromAndToTheAnsiCodePage) {
  ASSERT_EQ(932u, GetACP()) << "the tests need the Japanese ANSI code page";
  const char cp932[] = "\x93\x64\x8E\x71\x95\x5C";  // 電子表 in code page 932
  CString fromBytes(cp932);
  EXPECT_EQ(L"電子表", fromBytes);
  CStringA back(fromBytes);
  EXPECT_EQ(std::string(cp932), std::string(back.GetString()));
  fromBytes = CStringA("\x83\x5C");
  EXPECT_EQ(L"ソ", fromBytes);
}

TEST(CStringW, LoadStringAndBuffers) {
  CString s;
  ASSERT_TRUE(s.LoadString(kIdsBoard));
  EXPECT_EQ(L"電子黒板表示", s);
  ASSERT_TRUE(s.LoadString(kIdsPath));
  EXPECT_EQ(L"ソ\\表", s);

  CString module;
  DWORD n = GetModuleFileName(nullptr, module.GetBuffer(MAX_PATH), MAX_PATH);
  // Sets the length from the terminator; it must agree with n, which does not count the
  // terminator.
  module.ReleaseBuffer();
  ASSERT_GT(n, 0u);
  EXPECT_EQ(static_cast<int>(n), module.GetLength());
  EXPECT_EQ(L".exe", module.Right(4).MakeLower());
}

}  // namespace
