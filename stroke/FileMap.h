// A whole file mapped read-only into memory.
#pragma once

#include <windows.h>

#include <cstdint>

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
  HANDLE m_mapping = nullptr;
  const uint8_t* m_view = nullptr;
  uint32_t m_size = 0;
};

}  // namespace libstroke
