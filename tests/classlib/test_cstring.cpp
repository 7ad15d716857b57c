// The narrow string in code page 932: searches, edits and case changes must treat a
// double-byte character as one, even when its trail byte is "\" (ソ 83 5C, 表 95 5C,
// 能 94 5C) or an ASCII letter (ア 83 41, ヂ 83 61).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "classlib/cstring.h"

namespace {

const UINT kIdsBoard = 16;     // "電子黒板表示"
const UINT kIdsPath = 101;     // "ソ\表"
// LoadString must fail for this id, so the string table linked into the tests may not define it.
const UINT kIdsMissing = 102;

// Copies by length instead of stopping at a terminator, so a comparison covers the exact bytes the
// string holds.
std::string Bytes(const CStringA& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CStringA, LiteralsAreCp932) {
  ASSERT_EQ(932u, GetACP()) << "the tests need the Japanese ANSI code page";
  // Were the literals compiled as UTF-8, ソ would be the three bytes E3 82 BD and the byte offsets
  // used in this file would no longer hold.
  EXPECT_EQ(std::string("\x83\x5C"), Bytes("ソ"));
  EXPECT_EQ(std::string("\x83\x61"), Bytes("ヂ"));
}

// Start and result are byte offsets, so a double-byte character counts as two. "ソ\a" is 83 5C 5C
// 61: the 5C at offset 1 is a trail byte, so the backslash is found at 2. In the case "表\" with
// start 1, the search begins on a trail byte and must still not report it.
TEST(CStringA, FindSkipsTrailBytes) {
  struct Case {
    const char* text;
    char ch;
    int start;
    int expected;
  } cases[] = {
      {"ソ\\a", '\\', 0, 2},    {"表", '\\', 0, -1},      {"能\\", '\\', 0, 2},
      {"a\\b\\", '\\', 2, 3},   {"表\\", '\\', 1, 2},     {"ア", 'A', 0, -1},
      {"ヂa", 'a', 0, 2},       {"abc", 'x', 0, -1},      {"", '\\', 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, CStringA(c.text).Find(c.ch, c.start)) << c.text;
}

// A plain byte search would find "\a" (5C 61) at offset 1 of "ソa" (83 5C 61), in the middle of a
// character; the answer here is -1. In "表表" a start of 1 falls inside the first character, so the
// match is the second one, at 2. An empty search text gives -1, not the start position.
TEST(CStringA, FindTextMatchesOnCharacterBoundariesOnly) {
  struct Case {
    const char* text;
    const char* sub;
    int start;
    int expected;
  } cases[] = {
      {"ソa", "\\a", 0, -1},          {"ソ\\a", "\\a", 0, 2},    {"C:\\表\\能", "能", 0, 6},
      {"表表", "表", 1, 2},           {"abcabc", "bc", 2, 4},    {"abc", "", 0, -1},
      {"ab", "abc", 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CStringA(c.text).Find(c.sub, c.start)) << c.text << " / " << c.sub;
}

// Searching backwards by bytes would stop on the trail byte of ソ at offset 4 of "C:\ソ"; the last
// real backslash is at 2.
TEST(CStringA, ReverseFindAndFindOneOf) {
  EXPECT_EQ(2, CStringA("C:\\ソ").ReverseFind('\\'));
  EXPECT_EQ(5, CStringA("C:\\表\\x").ReverseFind('\\'));
  EXPECT_EQ(-1, CStringA("表能").ReverseFind('\\'));
  EXPECT_EQ(2, CStringA("表/x").FindOneOf("\\/"));
  EXPECT_EQ(-1, CStringA("ソ表").FindOneOf("\\"));
  // A double-byte character in the set matches that character only.
  EXPECT_EQ(2, CStringA("ア表").FindOneOf("表"));
  // The set is read by character as well: 表 contains the byte 5C, yet a lone backslash is not a
  // member of it.
  EXPECT_EQ(-1, CStringA("\\").FindOneOf("表"));
}

TEST(CStringA, ReplaceAndRemoveLeaveDoubleByteCharactersWhole) {
  CStringA path("C:\\ソ\\表");
  // The path holds four 5C bytes, at offsets 2, 4, 5 and 7. Those at 4 and 7 are trail bytes, so
  // the count of replacements is 2.
  EXPECT_EQ(2, path.Replace('\\', '/'));
  EXPECT_EQ("C:/ソ/表", path);

  CStringA escaped("ソ\\能");
  // The new text contains the old one. The search has to go on behind the inserted text, or it
  // would find its own output again and not end.
  EXPECT_EQ(1, escaped.Replace("\\", "\\\\"));
  EXPECT_EQ("ソ\\\\能", escaped);

  CStringA removed("表\\ソ\\");
  EXPECT_EQ(2, removed.Remove('\\'));
  EXPECT_EQ("表ソ", removed);

  CStringA words("a-b-c");
  EXPECT_EQ(2, words.Replace("-", "--"));
  EXPECT_EQ("a--b--c", words);
  // The same string now shrinks: "a--b--c" loses both pairs and becomes "abc", and the result is
  // still the number of matches, not of characters.
  EXPECT_EQ(2, words.Replace("--", ""));
  EXPECT_EQ("abc", words);
  // An empty search text matches nothing: the count is 0.
  EXPECT_EQ(0, words.Replace("", "x"));
}

// ヂ is 83 61 and ア is 83 41, so changing case byte by byte would turn one into the other. The
// half-width ｱ is a single byte but has no case, and stays as it is.
TEST(CStringA, CaseChangesTouchSingleByteLettersOnly) {
  CStringA upper("表ヂabcｱ");
  upper.MakeUpper();
  EXPECT_EQ("表ヂABCｱ", upper);
  CStringA lower("アXYZ能");
  lower.MakeLower();
  EXPECT_EQ("アxyz能", lower);

  EXPECT_EQ(0, CStringA("ABC表").CompareNoCase("abc表"));
  // The two differ in their trail bytes by just the bit that separates "A" from "a"; folding those
  // bytes would make them equal.
  EXPECT_NE(0, CStringA("ア").CompareNoCase("ヂ"));
  // The sign of the result is what counts: after folding, "c" sorts before "d".
  EXPECT_LT(CStringA("abc").CompareNoCase("ABD"), 0);
}

// 表 ends in the byte 5C, so trimming backslashes by bytes from the right would leave a lone lead
// byte 95. With 表 itself in the set, whole characters go: "表表x表" becomes "x", "x表" or "表表x",
// depending on the side.
TEST(CStringA, TrimNeverCutsATrailByte) {
  struct Case {
    const char* text;
    const char* set;  // nullptr: white space
    const char* both;
    const char* left;
    const char* right;
  } cases[] = {
      {"表", "\\", "表", "表", "表"},
      {"\\C:\\表\\", "\\", "C:\\表", "C:\\表\\", "\\C:\\表"},
      {"  ソ \t\r\n", nullptr, "ソ", "ソ \t\r\n", "  ソ"},
      {"   ", nullptr, "", "", ""},
      {"表表x表", "表", "x", "x表", "表表x"},
  };
  for (const Case& c : cases) {
    // The trim calls change the string in place, so each variant needs its own copy.
    CStringA both(c.text), left(c.text), right(c.text);
    if (c.set) {
      both.Trim(c.set), left.TrimLeft(c.set), right.TrimRight(c.set);
    } else {
      both.Trim(), left.TrimLeft(), right.TrimRight();
    }
    EXPECT_EQ(c.both, both) << c.text;
    EXPECT_EQ(c.left, left) << c.text;
    EXPECT_EQ(c.right, right) << c.text;
  }
  CStringA one("\\\\表\\");
  // Trim gives back the trimmed string, so calls can be chained or compared directly.
  EXPECT_EQ("表", one.Trim('\\'));
}

TEST(CStringA, TokenizeSplitsOnRealDelimitersOnly) {
  CStringA text("\\a\\表\\\\ソb\\");
  int pos = 0;
  std::string got;
  // pos is both input and output: each call resumes there and moves it on, and it turns to -1 when
  // no token is left. It is therefore tested after the call, before the token is used. Leading and
  // doubled delimiters yield no empty tokens.
  for (CStringA token = text.Tokenize("\\", pos); pos >= 0; token = text.Tokenize("\\", pos))
    got += Bytes(token) + "|";
  EXPECT_EQ("a|表|ソb|", got);

  CStringA csv("1,2");
  pos = 0;
  EXPECT_EQ("1", csv.Tokenize(",", pos));
  EXPECT_EQ("2", csv.Tokenize(",", pos));
  EXPECT_EQ("", csv.Tokenize(",", pos));
  EXPECT_EQ(-1, pos);
  // Calling again with pos at -1 is allowed and gives the same empty result.
  EXPECT_EQ("", csv.Tokenize(",", pos));
  EXPECT_EQ(-1, pos);
}

TEST(CStringA, SpansAndReverseKeepCharactersWhole) {
  EXPECT_EQ("表", CStringA("表\\x").SpanExcluding("\\"));
  EXPECT_EQ("12", CStringA("12a3").SpanIncluding("0123456789"));
  EXPECT_EQ("", CStringA("ソ").SpanIncluding("\\"));
  CStringA r("aソb");
  // Reversing bytes would turn 61 83 5C 62 into 62 5C 83 61, which reads as "b\ヂ"; the pair 83 5C
  // has to keep its order.
  EXPECT_EQ("bソa", r.MakeReverse());
}

TEST(CStringA, ExtractionClampsOutOfRangeArguments) {
  CStringA s("abcdef");
  EXPECT_EQ("ab", s.Left(2));
  EXPECT_EQ("abcdef", s.Left(99));
  EXPECT_EQ("", s.Left(-1));
  EXPECT_EQ("cdef", s.Mid(2));
  EXPECT_EQ("cd", s.Mid(2, 2));
  // A negative start becomes 0 while the count stays 3, so the result is "abc" and not an empty
  // string.
  EXPECT_EQ("abc", s.Mid(-3, 3));
  EXPECT_EQ("", s.Mid(6));
  EXPECT_EQ("ef", s.Right(2));
  EXPECT_EQ("abcdef", s.Right(10));
  EXPECT_EQ("", s.Right(0));
}

TEST(CStringA, InsertDeleteAndElementAccess) {
  CStringA s("ace");
  EXPECT_EQ(4, s.Insert(1, 'b'));
  // An index past the end appends. The result is the new length: 4 plus 2.
  EXPECT_EQ(6, s.Insert(99, "fg"));
  EXPECT_EQ("abcefg", s);
  EXPECT_EQ(7, s.Insert(3, "d"));
  EXPECT_EQ(4, s.Delete(4, 3));
  EXPECT_EQ("abcd", s);
  EXPECT_EQ(4, s.Delete(10));
  EXPECT_EQ('c', s[2]);
  s.SetAt(0, 'A');
  EXPECT_EQ('A', s.GetAt(0));
  // Writes outside 0 to length - 1 are ignored; index 4 is the terminator of "Abcd", which can be
  // read but not overwritten.
  s.SetAt(4, 'x');
  s.SetAt(-1, 'x');
  EXPECT_EQ("Abcd", s);
  EXPECT_EQ('\0', s[4]);
  EXPECT_EQ('\0', s.GetAt(-1));
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringA, OperatorsAndOrdering) {
  CStringA a("表");
  // Evaluation runs from the left, so 'x' is added to a CStringA as one character. Adding it to
  // the literal first would be pointer arithmetic.
  CStringA b = a + "\\" + 'x';
  EXPECT_EQ("表\\x", b);
  EXPECT_EQ("<表\\x", '<' + b);
  EXPECT_EQ("p表\\x", "p" + b);
  b += a;
  b += '!';
  EXPECT_EQ(CStringA("表\\x表!"), b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(CStringA("a") < CStringA("b"));
  // Ordinal bytes: a lead byte sorts after ASCII.
  EXPECT_TRUE(CStringA("z") < CStringA("表"));
  // The map sorts by operator<, so "a" comes first although it is listed second.
  std::map<CStringA, int> m{{"b", 2}, {"a", 1}};
  EXPECT_EQ(1, m.begin()->second);
  const char* p = a;
  EXPECT_STREQ("表", p);
}

TEST(CStringA, FormatHandlesAnyLengthAndWindowsSpecifiers) {
  CStringA s;
  // The cast must come before the shift, since 1 << 40 does not fit in an int. The result is
  // 1099511627776.
  s.Format("%s=%d;%I64d;%c", "表", 42, static_cast<long long>(1) << 40, 'x');
  EXPECT_EQ("表=42;1099511627776;x", s);
  s.AppendFormat("[%05.1f]", 2.5);
  EXPECT_EQ("表=42;1099511627776;x[002.5]", s);
  CStringA big(std::string(5000, 'q').c_str());
  CStringA out;
  out.Format("<%s>", big);  // a string object passes its text
  // 5000 letters plus two brackets, so the closing bracket is at index 5001: nothing was cut off
  // at a fixed buffer size.
  EXPECT_EQ(5002, out.GetLength());
  EXPECT_EQ('>', out[5001]);
  CStringA wide;
  // In a narrow format %S takes a wide string, which is converted on the way in.
  wide.Format("%S", L"path");
  EXPECT_EQ("path", wide);
}

TEST(CStringA, BufferAccessFollowsTheWrittenText) {
  CStringA s("old");
  char* p = s.GetBuffer(MAX_PATH);
  strcpy(p, "C:\\表");
  // Without an argument the length is taken from the terminator that strcpy wrote: 43 3A 5C 95 5C,
  // five bytes. Until this call the string does not know its new length.
  s.ReleaseBuffer();
  EXPECT_EQ("C:\\表", s);
  EXPECT_EQ(5, s.GetLength());

  p = s.GetBufferSetLength(3);
  p[2] = 'z';
  // With an explicit length no terminator is looked for; the caller vouches for the three
  // characters.
  s.ReleaseBuffer(3);
  EXPECT_EQ("C:z", s);

  s.GetBuffer(10);
  s.ReleaseBuffer(1);
  EXPECT_EQ("C", s);
}

TEST(CStringA, WidthConversionUsesTheAnsiCodePage) {
  CStringW w(CStringA("電子黒板表示"));
  EXPECT_EQ(L"電子黒板表示", w);
  CStringA a(L"ソ\\表");
  EXPECT_EQ("ソ\\表", a);
  a = L"能";
  EXPECT_EQ("能", a);
  // The BSTR is wide and belongs to the caller, who has to release it with SysFreeString.
  BSTR b = CStringA("表示").AllocSysString();
  EXPECT_STREQ(L"表示", b);
  SysFreeString(b);
}

TEST(CStringA, LoadStringReadsTheResourceInTheCodePage) {
  CStringA s;
  ASSERT_TRUE(s.LoadString(kIdsBoard));
  EXPECT_EQ("電子黒板表示", s);
  ASSERT_TRUE(s.LoadString(kIdsPath));
  EXPECT_EQ("ソ\\表", s);
  // The string still holds the text of the previous load, so the check below shows that a failed
  // load clears it.
  EXPECT_FALSE(s.LoadString(kIdsMissing));
  EXPECT_TRUE(s.IsEmpty());
  // A pointer made by MAKEINTRESOURCE carries an id, not an address; the constructor must load the
  // string instead of reading through it.
  EXPECT_EQ("電子黒板表示", CStringA(MAKEINTRESOURCEA(kIdsBoard)));
  EXPECT_TRUE(CStringA(static_cast<const char*>(nullptr)).IsEmpty());
}

}  // namespace
