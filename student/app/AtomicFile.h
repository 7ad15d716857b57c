#pragma once
// Writes a whole file so that a crash or power cut leaves either the old file or the new
// one, never a mixture: the bytes go to a temporary file in the same folder, are flushed
// to the disk, and the temporary file is moved over the old one. On any failure the
// temporary file is deleted and the old file stays as it was. Used by the recovery files.
#include <windows.h>

#include <functional>
#include <string>

enum class AtomicWriteStep { None, Create, Write, Flush, Close, Move };

bool WriteFileAtomically(const std::wstring& path, const void* bytes, size_t size);

// Hands the next bytes of the file to the disk; false once writing failed.
using AtomicFileWrite = std::function<bool(const void* bytes, size_t size)>;
// The same, with the bytes handed over in pieces by `produce`, so a large file need not be
// gathered in memory first; the file is replaced only when `produce` returns true.
bool WriteFileAtomically(const std::wstring& path, const std::function<bool(const AtomicFileWrite& write)>& produce);

// The temporary file's name for a target path: same folder, "<start of the name>~HH.~pv",
// as long as the target's name (7 characters at least), so that a target path that fits
// fits with it, and no "*.rcv" pattern (nor its 8.3 short name) ever matches it.
constexpr size_t kAtomicTempTail = 7;  // "~HH.~pv"
std::wstring AtomicTempPath(const std::wstring& path);
// True for names of that form: what a write cut short by a crash leaves behind.
bool IsAtomicTempName(const std::wstring& name);
// Deletes such files in `folder` and, `depth` levels down, in its subfolders.
void DeleteAtomicLeftovers(const std::wstring& folder, int depth);

// Test seam: the step named here fails as if Windows had refused it.
void SetAtomicWriteFailureForTest(AtomicWriteStep step);
