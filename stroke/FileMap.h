// A whole stroke file's bytes, read-only: a local file is mapped; a file on a share is
// read into memory, because a share's file that another system rewrites or drops beneath
// a view faults the reader (an in-page error on Windows). Released by the destructor.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

namespace libstroke {

class FileMap {
public:
  FileMap() = default;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  virtual ~FileMap();

  bool Open(const wchar_t* path);
  void Close();

  HANDLE m_file = INVALID_HANDLE_VALUE;
  HANDLE m_mapping = nullptr;  // null for a share's file, read whole
  const uint8_t* m_view = nullptr;  // the file's bytes, mapped or read
  uint32_t m_size = 0;

private:
  std::unique_ptr<uint8_t[]> m_bytes;  // the file of a share (its handle is closed at once)
};

// The type of a drive from its root (L"C:\\"), as GetDriveTypeW answers.
using DriveTypeQuery = UINT (*)(const wchar_t* root);
// Whether a full path lies on a share: a UNC name ("\\server\share\...", also
// "\\?\UNC\...") or a drive letter whose drive is remote. Other device paths ("\\?\",
// "\\.\" without a drive letter) and paths without a drive are local.
bool IsSharePath(const wchar_t* path, DriveTypeQuery driveType);

// Seams of the tests (null restores the system's): the drive-type query, and the one
// read of a share's file, which a test can cut short as a file shrunk after its size was
// taken. Set them only while no file is being opened.
using ShareFileRead = BOOL (*)(HANDLE file, void* buffer, DWORD size, DWORD* read);
void SetDriveTypeQuery(DriveTypeQuery query);
void SetShareFileRead(ShareFileRead read);

}  // namespace libstroke
