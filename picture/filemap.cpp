#include "picture/filemap.h"

FileMap::~FileMap() { Close(); }

void FileMap::Close() {
  if (m_view != nullptr) UnmapViewOfFile(m_view);
  if (m_mapping != nullptr) CloseHandle(m_mapping);
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_view = nullptr;
  m_mapping = nullptr;
  m_file = INVALID_HANDLE_VALUE;
  m_size = 0;
}

bool FileMap::Open(const char* path) {
  Close();
  if (path == nullptr) return false;
#ifndef PICTURE_NOTE_LIBRARY
  // The note library tries once and never waits: it runs on the thumbnail worker.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return false;
#endif
  m_file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file != INVALID_HANDLE_VALUE) {
    DWORD high = 0;
    DWORD low = GetFileSize(m_file, &high);
    // Pictures above 4 GB are not pictures this program can show.
    if (low != INVALID_FILE_SIZE && high == 0 && low != 0) {
      m_mapping = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (m_mapping != nullptr) {
        m_view = MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0);
        if (m_view != nullptr) {
          m_size = low;
          return true;
        }
      }
    }
  }
  Close();
#ifndef PICTURE_NOTE_LIBRARY
  Sleep(256);
#endif
  return false;
}
