#pragma once
// Text strings of both widths. CStringA holds ANSI-code-page bytes and never splits a
// double-byte character (whose trail byte may be a backslash or an ASCII letter) when it
// searches, replaces, trims or changes case; CStringW holds UTF-16. CString is the width
// of the build (CStringW with UNICODE, else CStringA).
//
// Format and AppendFormat accept string objects as arguments and pass their text. Other
// printf-style calls (sprintf, wsprintf, ...) cannot: this compiler hands an object
// through "..." by address, so give them `s.GetString()` or `(LPCTSTR)s`.
#include <windows.h>
#include <tchar.h>

#include <cstdarg>
#include <string>
#include <type_traits>

template <typename T>
class CStringT {
 public:
  typedef T XCHAR;
  // The other width, converted through the ANSI code page.
  typedef typename std::conditional<sizeof(T) == 1, wchar_t, char>::type YCHAR;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  // A null pointer gives the empty string; MAKEINTRESOURCE(id) loads string resource id.
  CStringT(const T* text);
  CStringT(const T* text, int length);
  CStringT(T ch, int repeat = 1);
  CStringT(const YCHAR* text);
  CStringT(const CStringT<YCHAR>& other);
  CStringT(const std::basic_string<T>& text) : m_str(text) {}

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(const T* text) { return *this = CStringT(text); }
  CStringT& operator=(T ch) { m_str.assign(1, ch); return *this; }
  CStringT& operator=(const YCHAR* text) { return *this = CStringT(text); }
  CStringT& operator=(const CStringT<YCHAR>& other) { return *this = CStringT(other); }

  // Length in code units (bytes for CStringA).
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const T* GetString() const { return m_str.c_str(); }
  operator const T*() const { return m_str.c_str(); }
  const std::basic_string<T>& Str() const { return m_str; }

  // Outside the string GetAt answers NUL and SetAt does nothing.
  T GetAt(int index) const { return index >= 0 && index < GetLength() ? m_str[static_cast<size_t>(index)] : T(); }
  void SetAt(int index, T ch) { if (index >= 0 && index < GetLength()) m_str[static_cast<size_t>(index)] = ch; }
  T operator[](int index) const { return GetAt(index); }

  CStringT& operator+=(const CStringT& text) { m_str += text.m_str; return *this; }
  CStringT& operator+=(const T* text) { if (text) m_str += text; return *this; }
  CStringT& operator+=(T ch) { m_str += ch; return *this; }
  void Append(const T* text, int length);
  void Append(const T* text) { *this += text; }
  void AppendChar(T ch) { m_str += ch; }
  void SetString(const T* text, int length) { Empty(); Append(text, length); }
  void SetString(const T* text) { *this = text; }

  // Ordinal comparison (unsigned code units); results <0, 0, >0.
  int Compare(const T* text) const;
  // Letters of both cases compare equal; double-byte characters compare as they are.
  int CompareNoCase(const T* text) const;

  // printf-style with the Windows runtime's conventions (%s is the string's own width,
  // %S the other, %I64d), any length.
  template <typename... Args>
  void Format(const T* format, const Args&... args) {
    FormatArgs(false, format, FormatArg(args)...);
  }
  template <typename... Args>
  void AppendFormat(const T* format, const Args&... args) {
    FormatArgs(true, format, FormatArg(args)...);
  }
  void FormatV(const T* format, va_list args);
  void AppendFormatV(const T* format, va_list args);

  // Counts and positions are code units; out-of-range values are clamped.
  CStringT Left(int count) const;
  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT Right(int count) const;
  CStringT SpanIncluding(const T* charSet) const;
  CStringT SpanExcluding(const T* charSet) const;

  // Positions of whole characters only; -1 when not found.
  int Find(T ch, int start = 0) const;
  int Find(const T* sub, int start = 0) const;
  int ReverseFind(T ch) const;
  int FindOneOf(const T* charSet) const;

  // Edits return the number of replacements/removals or the new length.
  int Replace(T oldCh, T newCh);
  int Replace(const T* oldText, const T* newText);
  int Remove(T ch);
  int Insert(int index, T ch);
  int Insert(int index, const T* text);
  int Delete(int index, int count = 1);
  void Truncate(int length);

  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();

  // Without argument: white space (space, tab, CR, LF, VT, FF).
  CStringT& Trim();
  CStringT& Trim(T ch);
  CStringT& Trim(const T* charSet);
  CStringT& TrimLeft();
  CStringT& TrimLeft(T ch);
  CStringT& TrimLeft(const T* charSet);
  CStringT& TrimRight();
  CStringT& TrimRight(T ch);
  CStringT& TrimRight(const T* charSet);

  // Next token from pos, skipping leading delimiters; pos becomes -1 (and the result
  // empty) when no token is left.
  CStringT Tokenize(const T* delimiters, int& pos) const;

  // A writable buffer of at least minLength units (plus room for a NUL). Call
  // ReleaseBuffer before using the string again; -1 takes the length up to the first NUL.
  T* GetBuffer(int minLength = 0);
  T* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length) { if (length > 0) m_str.reserve(static_cast<size_t>(length)); }

  // String resource id of this module; false (and empty) when there is none.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE module, UINT id);

  BSTR AllocSysString() const;

  friend CStringT operator+(const CStringT& a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, const T* b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const T* a, const CStringT& b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(const CStringT& a, T b) { CStringT r(a); r += b; return r; }
  friend CStringT operator+(T a, const CStringT& b) { CStringT r(a); r += b; return r; }

  friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CStringT& a, const T* b) { return a.Compare(b) == 0; }
  friend bool operator==(const T* a, const CStringT& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
  friend bool operator!=(const CStringT& a, const T* b) { return !(a == b); }
  friend bool operator!=(const T* a, const CStringT& b) { return !(a == b); }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CStringT& a, const T* b) { return a.Compare(b) < 0; }
  friend bool operator<(const T* a, const CStringT& b) { return b.Compare(a) > 0; }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CStringT& a, const T* b) { return a.Compare(b) > 0; }
  friend bool operator>(const T* a, const CStringT& b) { return b.Compare(a) < 0; }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CStringT& a, const T* b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const T* a, const CStringT& b) { return b.Compare(a) >= 0; }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CStringT& a, const T* b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const T* a, const CStringT& b) { return b.Compare(a) <= 0; }

 private:
  // A string object goes to "..." as its text; anything else that cannot pass through
  // "..." intact is refused at compile time.
  template <typename A>
  static decltype(auto) FormatArg(const A& arg) {
    if constexpr (std::is_same<A, CStringT<char>>::value || std::is_same<A, CStringT<wchar_t>>::value) {
      return arg.GetString();
    } else if constexpr (std::is_array<A>::value) {
      return static_cast<const typename std::remove_extent<A>::type*>(arg);
    } else {
      static_assert(std::is_trivially_copyable<A>::value, "pass text to Format as a pointer");
      return arg;
    }
  }
  void FormatArgs(bool append, const T* format, ...);

  std::basic_string<T> m_str;
};

extern template class CStringT<char>;
extern template class CStringT<wchar_t>;

typedef CStringT<char> CStringA;
typedef CStringT<wchar_t> CStringW;
#ifdef UNICODE
typedef CStringW CString;
#else
typedef CStringA CString;
#endif
