#include "student/app/AtomicFile.h"

namespace {

AtomicWriteStep g_failAt = AtomicWriteStep::None;

bool Fails(AtomicWriteStep step) { return g_failAt == step; }

}  // namespace

void SetAtomicWriteFailureForTest(AtomicWriteStep step) { g_failAt = step; }

std::wstring AtomicTempPath(const std::wstring& path) {
  return path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

bool WriteFileAtomically(const std::wstring& path, const void* bytes, size_t size) {
  return WriteFileAtomically(path, [&](const AtomicFileWrite& write) { return write(bytes, size); });
}

bool WriteFileAtomically(const std::wstring& path, const std::function<bool(const AtomicFileWrite& write)>& produce) {
  const std::wstring temp = AtomicTempPath(path);
  HANDLE file = Fails(AtomicWriteStep::Create)
                    ? INVALID_HANDLE_VALUE
                    : CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = !Fails(AtomicWriteStep::Write);
  const AtomicFileWrite write = [&](const void* bytes, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(bytes);
    while (written && size > 0) {
      DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size), done = 0;
      written = WriteFile(file, p, chunk, &done, nullptr) && done == chunk;
      p += done;
      size -= done;
    }
    return written;
  };
  bool ok = written && produce(write) && written;
  ok = ok && !Fails(AtomicWriteStep::Flush) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file) && !Fails(AtomicWriteStep::Close);
  ok = ok && closed && !Fails(AtomicWriteStep::Move) &&
       MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}
