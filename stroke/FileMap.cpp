#include "stroke/FileMap.h"

namespace libstroke {

FileMap::~FileMap() { Close(); }

void FileMap::Close() {
  if (m_view) UnmapViewOfFile(m_view);
  if (m_mapping) CloseHandle(m_mapping);
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_view = nullptr;
  m_mapping = nullptr;
  m_file = INVALID_HANDLE_VALUE;
  m_size = 0;
}

bool FileMap::Open(const wchar_t* path) {
  Close();
  if (!path) return false;
  m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file == INVALID_HANDLE_VALUE) return false;
  m_size = GetFileSize(m_file, nullptr);
  if (m_size == 0 || m_size == INVALID_FILE_SIZE) {
    Close();
    return false;
  }
  m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!m_mapping) {
    Close();
    return false;
  }
  m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_view) {
    Close();
    return false;
  }
  return true;
}

}  // namespace libstroke
