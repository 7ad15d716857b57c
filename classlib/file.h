#pragma once
// Files: exceptions, time stamps, the binary file, the text file and the folder search.
// Failures of CFile operations are thrown as heap `CFileException*`; the catcher calls
// Delete() on it when done.
#include <windows.h>
// Always seen, so that members named like its A/W macros (GetFileTitle) are spelled alike
// in every file.
#include <commdlg.h>

#include "classlib/cstring.h"

// windows.h maps GetCurrentTime() to GetTickCount(); CTime has a member of that name.
#undef GetCurrentTime

class CException {
 public:
  virtual ~CException() = default;
  void Delete() { delete this; }
  // The reason as text (empty string and false when none is known).
  virtual BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const;
};

class CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile,
  };

  explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);
  // The system's text for the error, followed by the file name.
  BOOL GetErrorMessage(LPTSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
  CString GetErrorMessage() const;

  static int OsErrorToException(LONG osError);
  [[noreturn]] static void ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);
  [[noreturn]] static void Throw(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

// Length of time in seconds.
class CTimeSpan {
 public:
  CTimeSpan(__time64_t seconds = 0) : m_span(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_span(((static_cast<__time64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  LONGLONG GetDays() const { return m_span / 86400; }
  LONG GetHours() const { return static_cast<LONG>(m_span / 3600 % 24); }
  LONG GetMinutes() const { return static_cast<LONG>(m_span / 60 % 60); }
  LONG GetSeconds() const { return static_cast<LONG>(m_span % 60); }
  LONGLONG GetTotalHours() const { return m_span / 3600; }
  LONGLONG GetTotalMinutes() const { return m_span / 60; }
  LONGLONG GetTotalSeconds() const { return m_span; }
  __time64_t GetTimeSpan() const { return m_span; }

 private:
  __time64_t m_span;
};

// A point in time (seconds since 1970 UTC); the Get... members answer in local time.
class CTime {
 public:
  CTime() : m_time(0) {}
  CTime(__time64_t time) : m_time(time) {}
  // Local date and time; out-of-range fields carry over (month 13 is January next year).
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& local, int dst = -1);
  CTime(const FILETIME& utc, int dst = -1);

  static CTime GetCurrentTime();
  __time64_t GetTime() const { return m_time; }
  int GetYear() const { return Local().wYear; }
  int GetMonth() const { return Local().wMonth; }
  int GetDay() const { return Local().wDay; }
  int GetHour() const { return Local().wHour; }
  int GetMinute() const { return Local().wMinute; }
  int GetSecond() const { return Local().wSecond; }
  int GetDayOfWeek() const { return Local().wDayOfWeek + 1; }  // 1 = Sunday
  BOOL GetAsSystemTime(SYSTEMTIME& local) const;
  void GetAsFileTime(FILETIME& utc) const;
  // strftime conventions, local time.
  CString Format(LPCTSTR format) const;

  CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
  CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
  bool operator==(CTime o) const { return m_time == o.m_time; }
  bool operator!=(CTime o) const { return m_time != o.m_time; }
  bool operator<(CTime o) const { return m_time < o.m_time; }
  bool operator>(CTime o) const { return m_time > o.m_time; }
  bool operator<=(CTime o) const { return m_time <= o.m_time; }
  bool operator>=(CTime o) const { return m_time >= o.m_time; }

 private:
  SYSTEMTIME Local() const;
  __time64_t m_time;
};

struct CFileStatus {
  CTime m_ctime;
  CTime m_mtime;
  CTime m_atime;
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;
  TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile {
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  static const HANDLE hFileNull;

  CFile();
  // Takes a handle without owning it: Close still closes it, the destructor does not.
  explicit CFile(HANDLE file);
  // Opens or throws CFileException*.
  CFile(LPCTSTR fileName, UINT openFlags);
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  // Without modeCreate the file must exist; modeCreate truncates unless modeNoTruncate.
  // False on failure, with the reason in *error when given.
  virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);

  // These throw CFileException* on failure. Write of fewer bytes than asked is a failure.
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();

  CString GetFilePath() const { return m_strFileName; }
  CString GetFileName() const;
  CString GetFileTitle() const;
  BOOL GetStatus(CFileStatus& status) const;
  static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);
  static void Remove(LPCTSTR fileName);
  static void Rename(LPCTSTR oldName, LPCTSTR newName);

  operator HANDLE() const { return m_hFile; }
  HANDLE m_hFile;

 protected:
  CString m_strFileName;
  BOOL m_bCloseOnDelete;
};

// Text file as the C runtime's text mode has it (unless typeBinary): "\r\n" reads as "\n"
// and "\n" writes as "\r\n". Text on disk is in the ANSI code page in both builds.
class CStdioFile : public CFile {
 public:
  CStdioFile();
  CStdioFile(LPCTSTR fileName, UINT openFlags);

  BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  // One line without its "\n"; false at the end of the file.
  virtual BOOL ReadString(CString& line);
  // Up to maxChars - 1 characters, stopping after "\n" (kept); nullptr at the end.
  virtual LPTSTR ReadString(LPTSTR buffer, UINT maxChars);
  virtual void WriteString(LPCTSTR text);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  void SetLength(ULONGLONG length) override;
  void Close() override;
  void Abort() override;

 private:
  bool Fill();
  bool NextByte(char& c);
  void DropReadAhead();

  bool m_text = true;
  char m_buffer[4096];
  UINT m_bufferPos = 0;
  UINT m_bufferLen = 0;
};

// Folder search: FindFile starts it, each FindNextFile steps to the next entry (true
// while more follow), and the Get/Is members describe the entry stepped to.
class CFileFind {
 public:
  CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;
  virtual ~CFileFind() { Close(); }

  // nullptr searches "*.*" in the current folder.
  virtual BOOL FindFile(LPCTSTR pattern = nullptr, DWORD unused = 0);
  virtual BOOL FindNextFile();
  void Close();

  CString GetFileName() const { return m_found.cFileName; }
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const { return m_root; }
  ULONGLONG GetLength() const {
    return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
  }
  BOOL MatchesMask(DWORD mask) const { return (m_found.dwFileAttributes & mask) != 0; }
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
  BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
  // "." and "..".
  BOOL IsDots() const;
  BOOL GetLastWriteTime(FILETIME* time) const;
  BOOL GetLastWriteTime(CTime& time) const;
  BOOL GetCreationTime(FILETIME* time) const;
  BOOL GetCreationTime(CTime& time) const;
  BOOL GetLastAccessTime(FILETIME* time) const;
  BOOL GetLastAccessTime(CTime& time) const;

 private:
  HANDLE m_hContext = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATA m_found = {};
  WIN32_FIND_DATA m_next = {};
  bool m_hasFound = false;
  bool m_hasNext = false;
  CString m_root;
};
