#pragma once
// A whole file mapped read-only; the mapping is released by the destructor.
#include <windows.h>

#include <cstdint>

class FileMap {
 public:
  FileMap() = default;
  virtual ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;

  // Maps the file (ANSI path) with read sharing only. A missing file fails at once;
  // one that cannot be opened or mapped fails after 256 ms. One attempt.
  bool Open(const char* path);
  void Close();
  const uint8_t* Data() const { return static_cast<const uint8_t*>(m_view); }

  HANDLE m_file = INVALID_HANDLE_VALUE;
  HANDLE m_mapping = nullptr;
  void* m_view = nullptr;
  uint32_t m_size = 0;
};
