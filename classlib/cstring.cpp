/*
 * Implements a string template for narrow and wide text, holding its units in the
 * std::basic_string m_str. Every per-width operation goes through Units<T>, so one body serves
 * both widths. Searching, trimming, case change and tokenizing walk from the front one character
 * at a time, because in double-byte text a unit's role is known only from what precedes it.
 * Lengths and indexes count units, not characters. Text of the other width is converted through
 * the ANSI code page, and string resources are read as UTF-16 and converted only for the narrow
 * class.
 */
#include "classlib/cstring.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Per-width primitives. Narrow text is walked character by character so that a trail
// byte of a double-byte character is never taken for a character of its own.
template <typename T>
struct Units;

template <>
struct Units<char> {
  static int CharLen(const char* s, int i, int n) {
    // A lead byte that is the very last unit counts as one, so a walk using this length lands
    // exactly on n and never steps past it.
    return (i + 1 < n && IsDBCSLeadByte(static_cast<BYTE>(s[i]))) ? 2 : 1;
  }
  static int Length(const char* s) { return static_cast<int>(std::strlen(s)); }
  static int Count(const char* format, va_list args) { return _vscprintf(format, args); }
  static int Print(char* buffer, size_t size, const char* format, va_list args) {
    return _vsnprintf(buffer, size, format, args);
  }
  static char Upper(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    // ASCII letters were handled above and other ASCII has no case, so only bytes from 0x80 up
    // reach the system's locale-dependent conversion.
    if (static_cast<BYTE>(c) < 0x80) return c;
    CharUpperBuffA(&c, 1);
    return c;
  }
  static char Lower(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (static_cast<BYTE>(c) < 0x80) return c;
    CharLowerBuffA(&c, 1);
    return c;
  }
};

template <>
struct Units<wchar_t> {
  // Each UTF-16 unit counts as a character, so the two halves of a surrogate pair are visited
  // separately.
  static int CharLen(const wchar_t*, int, int) { return 1; }
  static int Length(const wchar_t* s) { return static_cast<int>(std::wcslen(s)); }
  static int Count(const wchar_t* format, va_list args) { return _vscwprintf(format, args); }
  static int Print(wchar_t* buffer, size_t size, const wchar_t* format, va_list args) {
    return _vsnwprintf(buffer, size, format, args);
  }
  static wchar_t Upper(wchar_t c) {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    CharUpperBuffW(&c, 1);
    return c;
  }
  static wchar_t Lower(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    CharLowerBuffW(&c, 1);
    return c;
  }
};

// Whether the character of `len` units at `s` is one of the characters of `set`.
template <typename T>
bool InSet(const T* s, int len, const T* set) {
  // A null set contains nothing. Callers rely on this: trimming with a null set removes nothing,
  // and searching with one finds nothing.
  if (!set) return false;
  const int n = Units<T>::Length(set);
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(set, i, n);
    // Lengths must agree before the units are compared, so a single byte can't match one half of a
    // double-byte character in the set.
    if (l == len && std::char_traits<T>::compare(set + i, s, static_cast<size_t>(len)) == 0) return true;
    i += l;
  }
  return false;
}

// Tests six ASCII blanks without consulting the locale, so a double-byte or ideographic space is
// not trimmed by default.
template <typename T>
bool IsSpace(const T* s, int len) {
  if (len != 1) return false;
  const T c = *s;
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Converts in two calls, the first only measuring. Because the length is passed explicitly, no
// terminator is counted and embedded nulls are carried over. Failure gives an empty string.
std::string WideToAnsi(const wchar_t* text, int length) {
  std::string out;
  if (length <= 0) return out;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring AnsiToWide(const char* text, int length) {
  std::wstring out;
  if (length <= 0) return out;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, text, length, &out[0], n);
  return out;
}

// The string resource `id` as UTF-16, read straight from its block of sixteen.
bool FindStringResource(HINSTANCE module, UINT id, const wchar_t*& text, int& length) {
  // String tables are stored in blocks of sixteen numbered from 1. For id 100 the block is (100 >>
  // 4) + 1 = 7 and the entry inside it is 100 & 15 = 4.
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), reinterpret_cast<LPCWSTR>(RT_STRING));
  if (!res) return false;
  HGLOBAL data = LoadResource(module, res);
  const DWORD size = SizeofResource(module, res) / sizeof(wchar_t);
  const wchar_t* p = data ? static_cast<const wchar_t*>(LockResource(data)) : nullptr;
  if (!p) return false;
  DWORD at = 0;
  // Entries have no terminator: each is a length unit followed by that many characters. Reaching
  // entry k therefore means hopping over all earlier ones, with an empty entry taking one unit.
  for (UINT k = 0; k < (id & 15); ++k) {
    if (at >= size) return false;
    at += 1 + p[at];
  }
  // Both the length unit and the text it announces must lie inside the resource.
  if (at >= size || at + 1 + p[at] > size) return false;
  length = p[at];
  text = p + at + 1;
  // Unused slots in a block have length zero, so an empty string is reported as not found.
  return length > 0;
}

}  // namespace

// --- construction ----------------------------------------------------------------

template <typename T>
CStringT<T>::CStringT(const T* text) {
  if (!text) return;
  // A pointer value below 65536 is not an address but a resource id in the MAKEINTRESOURCE style.
  // If that string can't be loaded, the object stays empty.
  if (IS_INTRESOURCE(text)) {
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    return;
  }
  m_str = text;
}

template <typename T>
CStringT<T>::CStringT(const T* text, int length) {
  if (text && length > 0) m_str.assign(text, static_cast<size_t>(length));
}

template <typename T>
CStringT<T>::CStringT(T ch, int repeat) {
  if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

template <typename T>
CStringT<T>::CStringT(const YCHAR* text) {
  if (!text) return;
  // The test must be made at compile time: the branch for the other width would not compile, since
  // its converter takes the other character type.
  if constexpr (sizeof(T) == 1) {
    m_str = WideToAnsi(text, static_cast<int>(std::wcslen(text)));
  } else {
    m_str = AnsiToWide(text, static_cast<int>(std::strlen(text)));
  }
}

template <typename T>
CStringT<T>::CStringT(const CStringT<YCHAR>& other) {
  if constexpr (sizeof(T) == 1) {
    m_str = WideToAnsi(other.GetString(), other.GetLength());
  } else {
    m_str = AnsiToWide(other.GetString(), other.GetLength());
  }
}

template <typename T>
void CStringT<T>::Append(const T* text, int length) {
  if (text && length > 0) m_str.append(text, static_cast<size_t>(length));
}

// --- comparison ------------------------------------------------------------------

template <typename T>
int CStringT<T>::Compare(const T* text) const {
  // Null compares as an empty string. The order is by unit value, not by the user's language, and
  // the result is reduced to -1, 0 or 1.
  static const T kEmpty[1] = {};
  const int r = m_str.compare(text ? text : kEmpty);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Lowercases two copies, leaving this string unchanged. In narrow text double-byte characters are
// not folded, as MakeLower skips them.
template <typename T>
int CStringT<T>::CompareNoCase(const T* text) const {
  CStringT a(*this), b(text);
  return a.MakeLower().Compare(b.MakeLower());
}

// --- formatting ------------------------------------------------------------------

template <typename T>
void CStringT<T>::FormatArgs(bool append, const T* format, ...) {
  va_list args;
  va_start(args, format);
  if (append)
    AppendFormatV(format, args);
  else
    FormatV(format, args);
  va_end(args);
}

// Clears before formatting, so a null format or a formatting error leaves the string empty,
// whereas AppendFormatV leaves the old text as it was.
template <typename T>
void CStringT<T>::FormatV(const T* format, va_list args) {
  Empty();
  AppendFormatV(format, args);
}

template <typename T>
void CStringT<T>::AppendFormatV(const T* format, va_list args) {
  if (!format) return;
  // Measuring consumes a va_list, so each of the two passes gets its own copy and the caller's
  // list is left unread.
  va_list copy;
  va_copy(copy, args);
  const int n = Units<T>::Count(format, copy);
  va_end(copy);
  if (n <= 0) return;
  const size_t old = m_str.size();
  m_str.resize(old + static_cast<size_t>(n));
  va_copy(copy, args);
  // The size includes one unit more than the text, so the terminator is written where the string
  // already keeps its own.
  Units<T>::Print(&m_str[old], static_cast<size_t>(n) + 1, format, copy);
  va_end(copy);
}

// --- extraction ------------------------------------------------------------------

template <typename T>
CStringT<T> CStringT<T>::Left(int count) const {
  if (count <= 0) return CStringT();
  return CStringT(m_str.substr(0, static_cast<size_t>(count)));
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first) const {
  return Mid(first, GetLength());
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int first, int count) const {
  // A negative start becomes 0 without shortening count: Mid(-2, 3) of "abcdef" gives "abc". A
  // count running past the end is cut by substr.
  if (first < 0) first = 0;
  if (first >= GetLength() || count <= 0) return CStringT();
  return CStringT(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

template <typename T>
CStringT<T> CStringT<T>::Right(int count) const {
  if (count <= 0) return CStringT();
  // Returning here also keeps the unsigned subtraction below from wrapping when count exceeds the
  // length.
  if (count >= GetLength()) return *this;
  return CStringT(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(const T* charSet) const {
  const T* s = m_str.c_str();
  const int n = GetLength();
  int i = 0;
  while (i < n) {
    const int l = Units<T>::CharLen(s, i, n);
    if (!InSet(s + i, l, charSet)) break;
    i += l;
  }
  return Left(i);
}

// With no character of the set present, or a null set, the whole string is returned.
template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(const T* charSet) const {
  const int i = FindOneOf(charSet);
  return i < 0 ? *this : Left(i);
}

// --- searching -------------------------------------------------------------------

template <typename T>
int CStringT<T>::Find(T ch, int start) const {
  const T* s = m_str.c_str();
  const int n = GetLength();
  // Starts at 0 even when start is larger, since only a walk from the front tells whether the unit
  // at start is a trail byte. A negative start behaves like 0.
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (i >= start && l == 1 && s[i] == ch) return i;
    i += l;
  }
  return -1;
}

// Null or empty search text gives -1, not a match at start.
template <typename T>
int CStringT<T>::Find(const T* sub, int start) const {
  if (!sub || !*sub) return -1;
  const size_t m = static_cast<size_t>(Units<T>::Length(sub));
  const T* s = m_str.c_str();
  const int n = GetLength();
  for (int i = 0; i < n;) {
    if (i >= start && static_cast<size_t>(n - i) >= m &&
        std::char_traits<T>::compare(s + i, sub, m) == 0)
      return i;
    i += Units<T>::CharLen(s, i, n);
  }
  return -1;
}

template <typename T>
int CStringT<T>::ReverseFind(T ch) const {
  const T* s = m_str.c_str();
  const int n = GetLength();
  int found = -1;
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    // Keeps overwriting found up to the end. Searching backwards could mistake a trail byte for
    // ch.
    if (l == 1 && s[i] == ch) found = i;
    i += l;
  }
  return found;
}

template <typename T>
int CStringT<T>::FindOneOf(const T* charSet) const {
  const T* s = m_str.c_str();
  const int n = GetLength();
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (InSet(s + i, l, charSet)) return i;
    i += l;
  }
  return -1;
}

// --- editing ---------------------------------------------------------------------

template <typename T>
int CStringT<T>::Replace(T oldCh, T newCh) {
  T* s = &m_str[0];
  const int n = GetLength();
  int count = 0;
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (l == 1 && s[i] == oldCh) {
      s[i] = newCh;
      ++count;
    }
    i += l;
  }
  return count;
}

// Builds the result in a separate string and scans only the original, so inserted text is never
// searched again. Matches don't overlap: replacing "aa" by "b" in "aaa" gives "ba" and a count of
// 1. Null newText deletes the matches.
template <typename T>
int CStringT<T>::Replace(const T* oldText, const T* newText) {
  if (!oldText || !*oldText) return 0;
  static const T kEmpty[1] = {};
  if (!newText) newText = kEmpty;
  const size_t m = static_cast<size_t>(Units<T>::Length(oldText));
  const T* s = m_str.c_str();
  const int n = GetLength();
  std::basic_string<T> out;
  int count = 0;
  for (int i = 0; i < n;) {
    if (static_cast<size_t>(n - i) >= m && std::char_traits<T>::compare(s + i, oldText, m) == 0) {
      out += newText;
      i += static_cast<int>(m);
      ++count;
      continue;
    }
    const int l = Units<T>::CharLen(s, i, n);
    out.append(s + i, static_cast<size_t>(l));
    i += l;
  }
  // Without a match m_str is left alone, so its buffer is not replaced.
  if (count) m_str.swap(out);
  return count;
}

template <typename T>
int CStringT<T>::Remove(T ch) {
  const T* s = m_str.c_str();
  const int n = GetLength();
  std::basic_string<T> out;
  int count = 0;
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (l == 1 && s[i] == ch)
      ++count;
    else
      out.append(s + i, static_cast<size_t>(l));
    i += l;
  }
  if (count) m_str.swap(out);
  return count;
}

// Goes through a null-terminated string, so inserting a zero character adds nothing.
template <typename T>
int CStringT<T>::Insert(int index, T ch) {
  return Insert(index, std::basic_string<T>(1, ch).c_str());
}

// An index outside the string is moved to the nearer end. The return value is the resulting
// length, even when text is null.
template <typename T>
int CStringT<T>::Insert(int index, const T* text) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (text) m_str.insert(static_cast<size_t>(index), text);
  return GetLength();
}

template <typename T>
int CStringT<T>::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

template <typename T>
void CStringT<T>::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_str.resize(static_cast<size_t>(length));
}

template <typename T>
CStringT<T>& CStringT<T>::MakeUpper() {
  T* s = &m_str[0];
  const int n = GetLength();
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    // A trail byte can have the value of an ASCII letter; changing its case would turn the pair
    // into another character, so pairs are left alone.
    if (l == 1) s[i] = Units<T>::Upper(s[i]);
    i += l;
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeLower() {
  T* s = &m_str[0];
  const int n = GetLength();
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (l == 1) s[i] = Units<T>::Lower(s[i]);
    i += l;
  }
  return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeReverse() {
  const T* s = m_str.c_str();
  const int n = GetLength();
  std::basic_string<T> out(m_str.size(), T());
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    // A character at i moves to n - i - l with its units in order. In five units holding a, b, a
    // double-byte pair and c, the pair at 2 goes to 5 - 2 - 2 = 1 and stays readable.
    std::char_traits<T>::copy(&out[static_cast<size_t>(n - i - l)], s + i, static_cast<size_t>(l));
    i += l;
  }
  m_str.swap(out);
  return *this;
}

// --- trimming --------------------------------------------------------------------

namespace {

// Trims characters for which `match(ptr, len)` holds from either end.
template <typename T, typename Match>
void TrimWith(std::basic_string<T>& str, bool left, bool right, Match match) {
  const T* s = str.c_str();
  const int n = static_cast<int>(str.size());
  // One forward pass finds both ends: begin is the first character kept, end the position after
  // the last one. For "  a b " they are 2 and 5, so the inner blank survives.
  int begin = -1, end = 0;
  for (int i = 0; i < n;) {
    const int l = Units<T>::CharLen(s, i, n);
    if (!match(s + i, l)) {
      if (begin < 0) begin = i;
      end = i + l;
    }
    i += l;
  }
  if (begin < 0) {  // nothing but trimmed characters
    if (left || right) str.clear();
    return;
  }
  // A side that isn't to be trimmed gets its original limit back.
  if (!right) end = n;
  if (!left) begin = 0;
  str = str.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

}  // namespace

template <typename T>
CStringT<T>& CStringT<T>::Trim() { TrimWith(m_str, true, true, IsSpace<T>); return *this; }
template <typename T>
CStringT<T>& CStringT<T>::Trim(T ch) {
  TrimWith(m_str, true, true, [ch](const T* p, int l) { return l == 1 && *p == ch; });
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::Trim(const T* charSet) {
  TrimWith(m_str, true, true, [charSet](const T* p, int l) { return InSet(p, l, charSet); });
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft() { TrimWith(m_str, true, false, IsSpace<T>); return *this; }
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(T ch) {
  TrimWith(m_str, true, false, [ch](const T* p, int l) { return l == 1 && *p == ch; });
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(const T* charSet) {
  TrimWith(m_str, true, false, [charSet](const T* p, int l) { return InSet(p, l, charSet); });
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimRight() { TrimWith(m_str, false, true, IsSpace<T>); return *this; }
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(T ch) {
  TrimWith(m_str, false, true, [ch](const T* p, int l) { return l == 1 && *p == ch; });
  return *this;
}
template <typename T>
CStringT<T>& CStringT<T>::TrimRight(const T* charSet) {
  TrimWith(m_str, false, true, [charSet](const T* p, int l) { return InSet(p, l, charSet); });
  return *this;
}

// --- tokens ----------------------------------------------------------------------

template <typename T>
CStringT<T> CStringT<T>::Tokenize(const T* delimiters, int& pos) const {
  const T* s = m_str.c_str();
  const int n = GetLength();
  // pos is both input and state: start with 0 and pass it back unchanged. It becomes -1, with an
  // empty result, once no token is left.
  if (pos < 0 || pos >= n) {
    pos = -1;
    return CStringT();
  }
  // Walk from the start so that pos is judged on a character boundary.
  int i = 0;
  while (i < pos) i += Units<T>::CharLen(s, i, n);
  // Skipping leading delimiters means no empty tokens: "a,,b" split at "," gives "a" with pos 2,
  // then "b" with pos 4, then -1.
  while (i < n) {
    const int l = Units<T>::CharLen(s, i, n);
    if (!InSet(s + i, l, delimiters)) break;
    i += l;
  }
  if (i >= n) {
    pos = -1;
    return CStringT();
  }
  const int from = i;
  while (i < n) {
    const int l = Units<T>::CharLen(s, i, n);
    if (InSet(s + i, l, delimiters)) {
      pos = i + l;
      return CStringT(s + from, i - from);
    }
    i += l;
  }
  // The last token ends at the end of the string; pos = n makes the next call report the end.
  pos = n;
  return CStringT(s + from, n - from);
}

// --- buffers ---------------------------------------------------------------------

template <typename T>
T* CStringT<T>::GetBuffer(int minLength) {
  // Growing changes the string's length at once and fills the new part with zeros. Call
  // ReleaseBuffer after writing, or those zeros remain part of the text.
  if (minLength > GetLength()) m_str.resize(static_cast<size_t>(minLength));
  return &m_str[0];
}

template <typename T>
T* CStringT<T>::GetBufferSetLength(int length) {
  m_str.resize(static_cast<size_t>(length > 0 ? length : 0));
  return &m_str[0];
}

template <typename T>
void CStringT<T>::ReleaseBuffer(int newLength) {
  // A negative length means cut at the first zero unit, if there is one. An explicit length can
  // only shorten; a larger one is ignored.
  if (newLength < 0) {
    const size_t nul = m_str.find(T());
    if (nul != std::basic_string<T>::npos) m_str.resize(nul);
  } else if (static_cast<size_t>(newLength) < m_str.size()) {
    m_str.resize(static_cast<size_t>(newLength));
  }
}

// --- resources -------------------------------------------------------------------

template <typename T>
BOOL CStringT<T>::LoadString(UINT id) {
  // The null handle names the executable, so strings kept in a DLL need the overload that takes a
  // module.
  return LoadString(GetModuleHandleW(nullptr), id);
}

template <typename T>
BOOL CStringT<T>::LoadString(HINSTANCE module, UINT id) {
  // Cleared first, so a failed load leaves an empty string, not the previous text.
  Empty();
  const wchar_t* text = nullptr;
  int length = 0;
  if (!FindStringResource(module, id, text, length)) return FALSE;
  if constexpr (sizeof(T) == 1) {
    m_str = WideToAnsi(text, length);
  } else {
    m_str.assign(text, static_cast<size_t>(length));
  }
  return TRUE;
}

// The caller owns the result and must release it with SysFreeString. Passing the length keeps
// embedded zeros.
template <typename T>
BSTR CStringT<T>::AllocSysString() const {
  if constexpr (sizeof(T) == 1) {
    const std::wstring w = AnsiToWide(m_str.c_str(), GetLength());
    return SysAllocStringLen(w.c_str(), static_cast<UINT>(w.size()));
  } else {
    return SysAllocStringLen(m_str.c_str(), static_cast<UINT>(m_str.size()));
  }
}

// The member bodies are defined here, so these instantiations provide them to other source files.
// A further character type would also need its own Units specialization.
template class CStringT<char>;
template class CStringT<wchar_t>;
