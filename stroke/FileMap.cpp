/*
 * Opens a file as one read-only block of bytes, by a route chosen from its full path: a local file
 * is mapped, a share's file is copied to the heap. Open starts from Close and ends in it on
 * failure, so an object holds either a whole, non-empty file or nothing. The drive query and the
 * share read go through two function pointers that all FileMap objects use.
 */
#include "stroke/FileMap.h"

#include <new>
#include <string>

namespace libstroke {

namespace {

UINT SystemDriveType(const wchar_t* root) { return GetDriveTypeW(root); }
BOOL SystemRead(HANDLE file, void* buffer, DWORD size, DWORD* read) {
  return ReadFile(file, buffer, size, read, nullptr);
}

DriveTypeQuery g_driveType = &SystemDriveType;
ShareFileRead g_shareRead = &SystemRead;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(const wchar_t* p) {
  return ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':';
}

bool IsRemoteDrive(wchar_t letter, DriveTypeQuery driveType) {
  // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43). This holds for
  // letters only, so callers check IsDriveLetter first.
  wchar_t root[4] = {static_cast<wchar_t>(letter & ~0x20), L':', L'\\', L'\0'};
  return driveType(root) == DRIVE_REMOTE;
}

// The path made full, so that a relative one names its drive or share too.
std::wstring FullPath(const wchar_t* path) {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetFullPathNameW(path, MAX_PATH, buffer, nullptr);
  if (length > 0 && length < MAX_PATH) return std::wstring(buffer, length);
  // For a buffer too small the call returns the size needed with the terminator, on success the
  // length without it. A path of 300 characters gives 301 here, then 300 below.
  if (length >= MAX_PATH) {
    std::wstring longer(length, L'\0');
    DWORD again = GetFullPathNameW(path, length, &longer[0], nullptr);
    if (again > 0 && again < length) return longer.substr(0, again);
  }
  return path;
}

}  // namespace

bool IsSharePath(const wchar_t* path, DriveTypeQuery driveType) {
  if (path == nullptr) return false;
  if (IsDriveLetter(path)) return IsRemoteDrive(path[0], driveType);
  if (!IsSeparator(path[0]) || !IsSeparator(path[1])) return false;  // relative, or rooted on the current drive
  if ((path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3])) {
    const wchar_t* rest = path + 4;
    if (IsDriveLetter(rest)) return IsRemoteDrive(rest[0], driveType);
    return _wcsnicmp(rest, L"UNC", 3) == 0 && IsSeparator(rest[3]);
  }
  return true;
}

void SetDriveTypeQuery(DriveTypeQuery query) { g_driveType = query != nullptr ? query : &SystemDriveType; }
void SetShareFileRead(ShareFileRead read) { g_shareRead = read != nullptr ? read : &SystemRead; }

FileMap::~FileMap() { Close(); }

void FileMap::Close() {
  // Without a mapping, m_view points into m_bytes and must not be unmapped; the reset below frees
  // it.
  if (m_mapping && m_view) UnmapViewOfFile(m_view);
  if (m_mapping) CloseHandle(m_mapping);
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_view = nullptr;
  m_mapping = nullptr;
  m_file = INVALID_HANDLE_VALUE;
  m_size = 0;
  m_bytes.reset();
}

bool FileMap::Open(const wchar_t* path) {
  Close();
  if (!path) return false;
  m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file == INVALID_HANDLE_VALUE) return false;
  // An empty file is refused, as no mapping can be made of zero bytes.
  DWORD high = 0;
  DWORD low = GetFileSize(m_file, &high);
  // A stroke file above 4 GB is none this program wrote.
  if (low != INVALID_FILE_SIZE && high == 0 && low != 0) {
    if (IsSharePath(FullPath(path).c_str(), g_driveType)) {
      // One read of the size just taken; fewer bytes mean the file changed meanwhile.
      DWORD read = 0;
      m_bytes.reset(new (std::nothrow) uint8_t[low]);
      if (m_bytes && g_shareRead(m_file, m_bytes.get(), low, &read) && read == low) {
        // The copy no longer needs the handle. m_mapping stays null, which tells Close how m_view
        // is held.
        CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
        m_view = m_bytes.get();
        m_size = low;
        return true;
      }
    } else {
      m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (m_mapping) {
        m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
        if (m_view) {
          m_size = low;
          return true;
        }
      }
    }
  }
  // Failures after the file was opened end here, giving up the handle and any buffer partly read.
  Close();
  return false;
}

}  // namespace libstroke
