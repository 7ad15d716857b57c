/*
 * Wraps Win32 file handles, file times and folder searches in classes, with failed file operations
 * thrown as heap exceptions built from the system error code. CFile works on the handle directly;
 * CStdioFile puts a read buffer and newline translation in front of it, so it gives up its unread
 * bytes before it seeks, writes or changes the length. A CFile owns its handle only after its own
 * Open succeeded, which m_bCloseOnDelete records. CTime keeps UTC seconds and converts to local
 * fields on request, and CFileFind stays one entry ahead of its caller to know whether more
 * follow.
 */
#include "classlib/file.h"

#include <ctime>
#include <string>

namespace {

// FILETIME counts from 1601-01-01; this is the distance to 1970-01-01, 134774 days of 86400
// seconds, in 100 ns units.
const __time64_t kUnixEpochIn100ns = 116444736000000000LL;

FILETIME TimeToFileTime(__time64_t t) {
  const ULONGLONG v = static_cast<ULONGLONG>(t * 10000000LL + kUnixEpochIn100ns);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

// Fractions of a second are cut off, and the division truncates toward zero, so a stamp half a
// second before 1970 gives 0.
__time64_t FileTimeToTime(const FILETIME& ft) {
  const LONGLONG v = static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (v - kUnixEpochIn100ns) / 10000000LL;
}

// Days from 1970-01-01 to the given proleptic Gregorian date; month and day may lie
// outside their ranges and carry over.
LONGLONG DaysFromCivil(LONGLONG y, LONGLONG m, LONGLONG d) {
  // Whole years are carried out of the month with floor division: month 13 adds one year and
  // becomes 1, month 0 takes one year off and becomes 12.
  y += (m - 1 >= 0 ? (m - 1) / 12 : (m - 12) / 12);
  m = ((m - 1) % 12 + 12) % 12 + 1;
  // Years are counted from March, which puts the leap day at the very end of a year and keeps it
  // out of the month arithmetic.
  y -= m <= 2;
  const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
  const LONGLONG yoe = y - era * 400;
  // The formula gives the days before each month counted from March: 0 for March, 31 for April, 61
  // for May.
  const LONGLONG doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const LONGLONG doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 is the day number of 1970-01-01. That date has era
  // 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The part of a path after its last backslash (double-byte aware in the narrow build).
CString NamePart(const CString& path) {
  const int slash = path.ReverseFind(_T('\\'));
  return slash < 0 ? path : path.Mid(slash + 1);
}

// A dot in first place does not start an extension, so ".profile" stays whole, while "a.tar.gz"
// becomes "a.tar".
CString WithoutExtension(const CString& name) {
  const int dot = name.ReverseFind(_T('.'));
  return dot <= 0 ? name : name.Left(dot);
}

CString FullPath(LPCTSTR name) {
  CString full;
  DWORD n = GetFullPathName(name, MAX_PATH, full.GetBuffer(MAX_PATH), nullptr);
  // A result of MAX_PATH or more is the size needed, terminator included, and not a length, so the
  // call is repeated with a buffer that large.
  if (n >= MAX_PATH) n = GetFullPathName(name, n, full.GetBuffer(static_cast<int>(n)), nullptr);
  full.ReleaseBuffer();
  return n ? full : CString(name);
}

// Rough inverse of OsErrorToException for exceptions that carry only a cause. Many codes share one
// cause, so one stands for the group: ERROR_BAD_NETPATH maps to badPath, which comes back as
// ERROR_PATH_NOT_FOUND. 0 means that there is no text to look up.
int CauseToOsError(int cause) {
  switch (cause) {
    case CFileException::fileNotFound: return ERROR_FILE_NOT_FOUND;
    case CFileException::badPath: return ERROR_PATH_NOT_FOUND;
    case CFileException::tooManyOpenFiles: return ERROR_TOO_MANY_OPEN_FILES;
    case CFileException::accessDenied: return ERROR_ACCESS_DENIED;
    case CFileException::invalidFile: return ERROR_INVALID_HANDLE;
    case CFileException::removeCurrentDir: return ERROR_CURRENT_DIRECTORY;
    case CFileException::directoryFull: return ERROR_CANNOT_MAKE;
    case CFileException::badSeek: return ERROR_SEEK;
    case CFileException::hardIO: return ERROR_GEN_FAILURE;
    case CFileException::sharingViolation: return ERROR_SHARING_VIOLATION;
    case CFileException::lockViolation: return ERROR_LOCK_VIOLATION;
    case CFileException::diskFull: return ERROR_DISK_FULL;
    case CFileException::endOfFile: return ERROR_HANDLE_EOF;
    default: return 0;
  }
}

}  // namespace

// --- exceptions ------------------------------------------------------------------

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  if (buffer && maxChars) buffer[0] = 0;
  return FALSE;
}

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

CString CFileException::GetErrorMessage() const {
  // -1 means no system code was given and 0 means success; in both cases the code is derived from
  // the cause.
  DWORD code = (m_lOsError != -1 && m_lOsError != 0) ? static_cast<DWORD>(m_lOsError)
                                                      : static_cast<DWORD>(CauseToOsError(m_cause));
  CString text;
  if (code) {
    LPTSTR system = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own buffer, hence the cast and the
    // LocalFree. IGNORE_INSERTS keeps placeholders such as %1 from asking for arguments that are
    // not passed.
    if (FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                      nullptr, code, 0, reinterpret_cast<LPTSTR>(&system), 0, nullptr)) {
      text = system;
      LocalFree(system);
      // System messages end in a line break, which would otherwise add an empty line before the
      // file name.
      text.TrimRight();
    }
    if (text.IsEmpty()) text.Format(_T("error %lu"), code);
  }
  if (!m_strFileName.IsEmpty()) {
    if (!text.IsEmpty()) text += _T('\n');
    text += m_strFileName;
  }
  return text;
}

BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT maxChars, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  if (!buffer || !maxChars) return FALSE;
  const CString text = GetErrorMessage();
  // Cuts the text to maxChars - 1 characters and always terminates it.
  lstrcpyn(buffer, text, static_cast<int>(maxChars));
  return !text.IsEmpty();
}

// Groups system codes into the coarser causes. Codes not listed become genericException.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
      return badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_SECTOR_NOT_FOUND:
      return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG osError, LPCTSTR fileName) {
  // The raw code is kept beside the cause derived from it, so that GetErrorMessage can show the
  // system's exact text.
  throw new CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::Throw(int cause, LONG osError, LPCTSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}

// --- time ------------------------------------------------------------------------

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int) {
  // Normalise the fields as a UTC stamp first, then read that stamp as local time.
  const __time64_t asUtc = DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
  SYSTEMTIME local, utc;
  const FILETIME ft = TimeToFileTime(asUtc);
  FILETIME utcFt;
  // The split into fields brings them into range: day 31 at hour 25 has already become 1 o'clock
  // on the following day. The null zone argument means the machine's current time zone. If a
  // conversion fails, the fields are taken as UTC.
  if (FileTimeToSystemTime(&ft, &local) && TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) &&
      SystemTimeToFileTime(&utc, &utcFt))
    m_time = FileTimeToTime(utcFt);
  else
    m_time = asUtc;
}

// Milliseconds and the day of the week in the structure are ignored.
CTime::CTime(const SYSTEMTIME& local, int dst)
    : CTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, dst) {}

CTime::CTime(const FILETIME& utc, int) : m_time(FileTimeToTime(utc)) {}

CTime CTime::GetCurrentTime() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return CTime(now);
}

SYSTEMTIME CTime::Local() const {
  SYSTEMTIME utc = {}, local = {};
  const FILETIME ft = TimeToFileTime(m_time);
  // A stamp that cannot be converted leaves all fields zero, which GetAsSystemTime recognises by
  // the year; if only the zone conversion fails, the UTC fields are returned.
  if (!FileTimeToSystemTime(&ft, &utc)) return local;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return utc;
  return local;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& local) const {
  local = Local();
  return local.wYear != 0;
}

void CTime::GetAsFileTime(FILETIME& utc) const { utc = TimeToFileTime(m_time); }

CString CTime::Format(LPCTSTR format) const {
  const SYSTEMTIME st = Local();
  struct tm t = {};
  // The tm structure counts years from 1900 and months from 0.
  t.tm_year = st.wYear - 1900;
  t.tm_mon = st.wMonth - 1;
  t.tm_mday = st.wDay;
  t.tm_hour = st.wHour;
  t.tm_min = st.wMinute;
  t.tm_sec = st.wSecond;
  t.tm_wday = st.wDayOfWeek;
  // Zero-based day of the year: 1 February gives 31.
  t.tm_yday = static_cast<int>(DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(st.wYear, 1, 1));
  // A negative value says that it is unknown whether daylight saving time applies.
  t.tm_isdst = -1;
  if (!format || !*format) return CString();
  // A result of 0 means the buffer was too small, so it grows fourfold from 128 up to 32768
  // characters. A format that really yields no text also gives 0 and ends as an empty string after
  // the last try.
  for (size_t size = 128; size <= 65536; size *= 4) {
    CString out;
    const size_t n = _tcsftime(out.GetBuffer(static_cast<int>(size)), size, format, &t);
    if (n > 0) {
      out.ReleaseBuffer(static_cast<int>(n));
      return out;
    }
  }
  return CString();
}

// --- CFile -----------------------------------------------------------------------

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE file) : m_hFile(file), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR fileName, UINT openFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
  CFileException error;
  // Open does not dispatch to a derived class during construction, which is why CStdioFile has a
  // constructor body of its own.
  if (!Open(fileName, openFlags, &error)) CFileException::Throw(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) CloseHandle(m_hFile);
  m_hFile = hFileNull;
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  // Whatever was open is let go first, even when the new open then fails. The call is virtual, so
  // a CStdioFile resets its buffer too.
  Abort();
  if (error) {
    error->m_cause = CFileException::none;
    error->m_lOsError = -1;
    error->m_strFileName = fileName;
  }
  if (!fileName || !*fileName) {
    if (error) {
      error->m_cause = CFileException::badPath;
      error->m_lOsError = ERROR_INVALID_NAME;
    }
    return FALSE;
  }
  DWORD access;
  // The access mode is a number in the low two bits, not a set of flags; 3 names no mode and is
  // refused with the system code left at -1.
  switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
      if (error) error->m_cause = CFileException::genericException;
      return FALSE;
  }
  DWORD share = 0;
  // These are values to compare whole: shareDenyRead (0x30) contains the bits of both
  // shareExclusive and shareDenyWrite. Denying one kind of access means sharing the other, so
  // shareDenyWrite becomes FILE_SHARE_READ.
  switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // shareCompat, shareExclusive
  }
  DWORD disposition = OPEN_EXISTING;
  if (openFlags & modeCreate) disposition = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

  // Not inheritable: child processes the programs start get none of their files.
  HANDLE h = CreateFile(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) {
      // Read the code before any other call can replace it.
      error->m_lOsError = static_cast<LONG>(GetLastError());
      error->m_cause = CFileException::OsErrorToException(error->m_lOsError);
    }
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  // The absolute path keeps its meaning when the current folder changes later.
  m_strFileName = FullPath(fileName);
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  if (count == 0) return 0;
  DWORD got = 0;
  if (!ReadFile(m_hFile, buffer, count, &got, nullptr)) {
    const DWORD err = GetLastError();
    // A pipe whose writer has closed its end counts as the end of the data, like the end of a
    // file, and gives 0 instead of an exception.
    if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;
    CFileException::ThrowOsError(static_cast<LONG>(err), m_strFileName);
  }
  return got;
}

void CFile::Write(const void* buffer, UINT count) {
  if (count == 0) return;
  DWORD written = 0;
  if (!WriteFile(m_hFile, buffer, count, &written, nullptr))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  // WriteFile can succeed with fewer bytes than asked; that is reported as a full disk.
  if (written != count) CFileException::Throw(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  // Values of from other than current and end count from the beginning.
  DWORD method = from == current ? FILE_CURRENT : (from == end ? FILE_END : FILE_BEGIN);
  LARGE_INTEGER move, now;
  move.QuadPart = offset;
  if (!SetFilePointerEx(m_hFile, move, &now, method))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(now.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG length) {
  // SetEndOfFile acts at the file position, so the position is moved there and then put back. From
  // position 100, a length of 500 returns to 100, while a length of 40 leaves it at the new end,
  // 40.
  const ULONGLONG keep = GetPosition();
  Seek(static_cast<LONGLONG>(length), begin);
  if (!SetEndOfFile(m_hFile)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  if (keep < length) Seek(static_cast<LONGLONG>(keep), begin);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  // Moving by zero from the current position changes nothing and reports where it is.
  if (!SetFilePointerEx(m_hFile, zero, &now, FILE_CURRENT))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
  return static_cast<ULONGLONG>(now.QuadPart);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (!FlushFileBuffers(m_hFile)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close() {
  HANDLE h = m_hFile;
  // The members are cleared before CloseHandle can fail, so the object counts as closed even when
  // this throws, and the destructor does not close the handle again.
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  if (h != hFileNull && !CloseHandle(h))
    CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

// Unlike Close, this only lets go of a handle that the object does not own, without closing it.
void CFile::Abort() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const { return NamePart(m_strFileName); }

CString CFile::GetFileTitle() const { return WithoutExtension(GetFileName()); }

BOOL CFile::GetStatus(CFileStatus& status) const {
  status = CFileStatus();
  BY_HANDLE_FILE_INFORMATION info;
  // Works from the open handle; the static overload asks by name and opens nothing. In both, a
  // failure leaves the status at its defaults.
  if (m_hFile == hFileNull || !GetFileInformationByHandle(m_hFile, &info)) return FALSE;
  status.m_ctime = CTime(info.ftCreationTime);
  status.m_mtime = CTime(info.ftLastWriteTime);
  status.m_atime = CTime(info.ftLastAccessTime);
  status.m_size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Only the low eight attribute bits fit, among them read-only, hidden, system, directory and
  // archive.
  status.m_attribute = static_cast<BYTE>(info.dwFileAttributes);
  lstrcpyn(status.m_szFullName, m_strFileName, MAX_PATH);
  return TRUE;
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status) {
  status = CFileStatus();
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!fileName || !GetFileAttributesEx(fileName, GetFileExInfoStandard, &info)) return FALSE;
  status.m_ctime = CTime(info.ftCreationTime);
  status.m_mtime = CTime(info.ftLastWriteTime);
  status.m_atime = CTime(info.ftLastAccessTime);
  status.m_size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.m_attribute = static_cast<BYTE>(info.dwFileAttributes);
  lstrcpyn(status.m_szFullName, FullPath(fileName), MAX_PATH);
  return TRUE;
}

void CFile::Remove(LPCTSTR fileName) {
  if (!DeleteFile(fileName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), fileName);
}

void CFile::Rename(LPCTSTR oldName, LPCTSTR newName) {
  // MoveFile does not replace an existing target; that failure arrives as accessDenied, with the
  // old name in the exception.
  if (!MoveFile(oldName, newName)) CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), oldName);
}

// --- CStdioFile ------------------------------------------------------------------

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) CFileException::Throw(error.m_cause, error.m_lOsError, fileName);
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  m_bufferPos = m_bufferLen = 0;
  // Text mode is the default: without either type flag the file is translated.
  m_text = (openFlags & typeBinary) == 0;
  return CFile::Open(fileName, openFlags & ~(typeText | typeBinary), error);
}

// True when at least one unread byte is in the buffer. The base Read is named explicitly because
// this class's own Read comes back here through NextByte.
bool CStdioFile::Fill() {
  if (m_bufferPos < m_bufferLen) return true;
  m_bufferPos = 0;
  m_bufferLen = CFile::Read(m_buffer, sizeof m_buffer);
  return m_bufferLen > 0;
}

// The next byte as the mode reads it: in text mode "\r\n" comes back as one "\n".
bool CStdioFile::NextByte(char& c) {
  if (!Fill()) return false;
  c = m_buffer[m_bufferPos++];
  // The "\r" may have been the last byte in the buffer, so Fill may load the next block before the
  // look ahead; c already holds its copy. A "\r" followed by anything else, or by the end of the
  // file, is returned as it is.
  if (c == '\r' && m_text && Fill() && m_buffer[m_bufferPos] == '\n') {
    ++m_bufferPos;
    c = '\n';
  }
  return true;
}

// Moves the file position back over bytes read ahead but not handed out.
void CStdioFile::DropReadAhead() {
  const UINT ahead = m_bufferLen - m_bufferPos;
  m_bufferPos = m_bufferLen = 0;
  // After a block of 4096 bytes with 10 handed out, this moves back by 4086. The cast comes before
  // the minus because negating the unsigned count would give a huge positive offset.
  if (ahead) CFile::Seek(-static_cast<LONGLONG>(ahead), current);
}

BOOL CStdioFile::ReadString(CString& line) {
  std::string bytes;
  // Tells an empty line from the end of the file: "a\n\nb" gives "a", "" and "b", and only then
  // FALSE. A last line without "\n" still counts.
  bool any = false;
  char c;
  while (NextByte(c)) {
    any = true;
    if (c == '\n') break;
    bytes += c;
  }
  if (!any) {
    line.Empty();
    return FALSE;
  }
  // Converting the whole line at once keeps both halves of a double-byte character together.
  line = CStringA(bytes.data(), static_cast<int>(bytes.size()));
  return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars) {
  if (!buffer || maxChars == 0) return nullptr;
  UINT n = 0;
  char c;
  // One place stays free for the terminator. With maxChars 4, "abcdef\n" comes out as "abc", "def"
  // and "\n", so a missing "\n" tells the caller that the line goes on or the file ended.
  while (n + 1 < maxChars && NextByte(c)) {
#ifdef UNICODE
    char bytes[2] = {c, 0};
    int len = 1;
    // A lead byte needs its trail byte to convert, so both are taken together, even across a
    // refill of the buffer.
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && Fill()) {
      bytes[1] = m_buffer[m_bufferPos++];
      len = 2;
    }
    wchar_t w[2];
    const int got = MultiByteToWideChar(CP_ACP, 0, bytes, len, w, 2);
    buffer[n++] = got > 0 ? w[0] : L'?';
    if (buffer[n - 1] == L'\n') break;
#else
    buffer[n++] = c;
    if (c == '\n') break;
#endif
  }
  buffer[n] = 0;
  return n ? buffer : nullptr;
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (!text) return;
  const CStringA bytes(text);
  // The length is in ANSI bytes, not characters. Write does the newline translation, and no line
  // end is added.
  Write(bytes.GetString(), static_cast<UINT>(bytes.GetLength()));
}

// The count applies after translation, so "\r\n" uses up one byte of it. Fewer bytes than asked
// means the end of the file.
UINT CStdioFile::Read(void* buffer, UINT count) {
  char* out = static_cast<char*>(buffer);
  UINT n = 0;
  char c;
  while (n < count && NextByte(c)) out[n++] = c;
  return n;
}

void CStdioFile::Write(const void* buffer, UINT count) {
  // The handle stands behind the bytes read ahead; without this step the data would land after
  // them instead of where the caller stopped reading.
  DropReadAhead();
  const char* in = static_cast<const char*>(buffer);
  if (!m_text) {
    CFile::Write(in, count);
    return;
  }
  // "\n" never occurs as a trail byte in the ANSI code pages, so bytes can be scanned.
  std::string out;
  out.reserve(count + count / 16);
  for (UINT i = 0; i < count; ++i) {
    // Each "\n" gets a "\r", even one that already has it: "\r\n" is written as "\r\r\n".
    if (in[i] == '\n') out += '\r';
    out += in[i];
  }
  CFile::Write(out.data(), static_cast<UINT>(out.size()));
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  // Makes an offset from current count from what the caller has read, not from the end of the
  // buffered block.
  DropReadAhead();
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const {
  // With the handle at 4096 and 4086 bytes unread, the caller's position is 10.
  return CFile::GetPosition() - (m_bufferLen - m_bufferPos);
}

void CStdioFile::SetLength(ULONGLONG length) {
  // With the buffer emptied, the virtual GetPosition and Seek calls in the base method work on the
  // plain file position.
  DropReadAhead();
  CFile::SetLength(length);
}

void CStdioFile::Close() {
  // Nothing is lost here: the buffer holds only bytes read ahead, since Write passes its data
  // straight on.
  m_bufferPos = m_bufferLen = 0;
  CFile::Close();
}

void CStdioFile::Abort() {
  m_bufferPos = m_bufferLen = 0;
  CFile::Abort();
}

// --- CFileFind -------------------------------------------------------------------

BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD) {
  Close();
  const CString spec = (pattern && *pattern) ? CString(pattern) : CString(_T("*.*"));
  // The system delivers the first entry at once. It waits in m_next, and the members describing an
  // entry have nothing to show until FindNextFile is called.
  m_hContext = FindFirstFile(spec, &m_next);
  if (m_hContext == INVALID_HANDLE_VALUE) return FALSE;
  m_hasNext = true;
  const CString full = FullPath(spec);
  // "C:\data\*.txt" gives the root "C:\data"; "C:\*.*" gives "C:", and GetFilePath puts the
  // backslash back.
  const int slash = full.ReverseFind(_T('\\'));
  m_root = slash < 0 ? CString() : full.Left(slash);
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_hContext == INVALID_HANDLE_VALUE || !m_hasNext) return FALSE;
  // The entry fetched earlier becomes the current one before the next is requested. For the last
  // entry the result is FALSE although m_found is valid, so a loop must handle the entry first and
  // test the result afterwards: three files give TRUE, TRUE, FALSE.
  m_found = m_next;
  m_hasFound = true;
  m_hasNext = ::FindNextFile(m_hContext, &m_next) != 0;
  return m_hasNext;
}

void CFileFind::Close() {
  // Can be called repeatedly; FindFile and the destructor both rely on that.
  if (m_hContext != INVALID_HANDLE_VALUE) FindClose(m_hContext);
  m_hContext = INVALID_HANDLE_VALUE;
  m_hasFound = m_hasNext = false;
  m_found = WIN32_FIND_DATA();
  m_root.Empty();
}

CString CFileFind::GetFilePath() const {
  CString path = m_root;
  // A root ending in a backslash (a trail byte 5C is none) gets no second one.
  if (!path.IsEmpty() && path.ReverseFind(_T('\\')) == path.GetLength() - 1) path.Truncate(path.GetLength() - 1);
  return path + _T('\\') + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const { return WithoutExtension(GetFileName()); }

BOOL CFileFind::IsDots() const {
  const TCHAR* n = m_found.cFileName;
  // The tests stop at the first mismatch, so nothing past the terminator is read, and a folder
  // named "..a" does not match.
  return IsDirectory() && n[0] == _T('.') && (n[1] == 0 || (n[1] == _T('.') && n[2] == 0));
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
  // Gives the full 100 ns value in UTC, whereas the CTime overload drops fractions of a second.
  // The creation and access times follow the same pattern.
  if (!m_hasFound || !time) return FALSE;
  *time = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const {
  if (!m_hasFound) return FALSE;
  time = CTime(m_found.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* time) const {
  if (!m_hasFound || !time) return FALSE;
  *time = m_found.ftCreationTime;
  return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& time) const {
  if (!m_hasFound) return FALSE;
  time = CTime(m_found.ftCreationTime);
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* time) const {
  if (!m_hasFound || !time) return FALSE;
  *time = m_found.ftLastAccessTime;
  return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& time) const {
  if (!m_hasFound) return FALSE;
  time = CTime(m_found.ftLastAccessTime);
  return TRUE;
}
