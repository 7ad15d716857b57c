/*
 * Replaces files through a temporary neighbour and clears away neighbours that an interrupted
 * write left. Both forms of WriteFileAtomically end in the one taking a producer, which creates
 * the file named by AtomicTempPath, fills it, flushes, closes and moves it. IsAtomicTempName
 * recognises the same name form, so a change to one must be made in the other. The test failure
 * step is a plain global that each stage consults.
 */
#include "student/app/AtomicFile.h"

#include <cwctype>
#include <vector>

namespace {

AtomicWriteStep g_failAt = AtomicWriteStep::None;

bool Fails(AtomicWriteStep step) { return g_failAt == step; }

}  // namespace

void SetAtomicWriteFailureForTest(AtomicWriteStep step) { g_failAt = step; }

std::wstring AtomicTempPath(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  const std::wstring name = path.substr(nameStart);
  // Two targets of one folder sharing a stem still get different names.
  unsigned hash = 0;
  // The sum wraps as unsigned and only its low byte is used: for "ab", 97 * 31 + 98 = 3105 =
  // 0xC21, so the tail is "~21.~pv".
  for (wchar_t c : name) hash = hash * 31 + static_cast<unsigned>(c);
  wchar_t tail[kAtomicTempTail + 1];
  swprintf(tail, kAtomicTempTail + 1, L"~%02X.~pv", hash & 0xFF);
  // The tail replaces the last 7 characters, so "answers.rcv" (11) keeps "answ" and stays 11 long.
  size_t keep = name.size() > kAtomicTempTail ? name.size() - kAtomicTempTail : 0;
  if (keep > 0 && IS_HIGH_SURROGATE(name[keep - 1])) --keep;  // no half character
  return path.substr(0, nameStart) + name.substr(0, keep) + tail;
}

// The length test comes first because the later index arithmetic needs at least 7 characters.
bool IsAtomicTempName(const std::wstring& name) {
  const size_t n = name.size();
  if (n < kAtomicTempTail || _wcsicmp(name.c_str() + n - 4, L".~pv") != 0 || name[n - kAtomicTempTail] != L'~')
    return false;
  return iswxdigit(name[n - 6]) && iswxdigit(name[n - 5]);
}

// Depth 0 cleans only the folder itself. Names are gathered first, so nothing is deleted and no
// subfolder entered while the search is open.
void DeleteAtomicLeftovers(const std::wstring& folder, int depth) {
  if (folder.empty()) return;
  const std::wstring base = folder.back() == L'\\' ? folder : folder + L"\\";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> files, folders;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link may lead anywhere: only real folders are walked.
      if (depth > 0 && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(base + name);
    } else if (IsAtomicTempName(name)) {
      files.push_back(base + name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  for (const std::wstring& file : files) DeleteFileW(file.c_str());
  for (const std::wstring& sub : folders) DeleteAtomicLeftovers(sub, depth - 1);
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
  // Holds references to locals of this call, so a producer must not keep it after returning.
  const AtomicFileWrite write = [&](const void* bytes, size_t size) {
    const BYTE* p = static_cast<const BYTE*>(bytes);
    while (written && size > 0) {
      // WriteFile takes a 32-bit count, so 2.5 GiB goes out as pieces of 1, 1 and 0.5 GiB.
      DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size), done = 0;
      written = WriteFile(file, p, chunk, &done, nullptr) && done == chunk;
      p += done;
      size -= done;
    }
    return written;
  };
  // The flag is read again afterwards, in case the producer returns true despite a failed piece.
  bool ok = written && produce(write) && written;
  ok = ok && !Fails(AtomicWriteStep::Flush) && FlushFileBuffers(file);
  // The handle is closed even after a failure; the file was opened without sharing, so neither the
  // move nor the delete could work before.
  const bool closed = CloseHandle(file) && !Fails(AtomicWriteStep::Close);
  ok = ok && closed && !Fails(AtomicWriteStep::Move) &&
       MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}
