#pragma once
// The stroke library's twin of share_drive.h (its paths are wide): a folder's drive made a
// share for the time of a test, its drive type answering remote, and the one read of a
// share's file coming back whole, cut short (the file shrank after its size was taken)
// or failed (the share dropped). No share answers here.
#include <windows.h>

#include <atomic>
#include <string>

#include "stroke/FileMap.h"

class StrokeShareDriveSeams {
 public:
  enum class Read { Whole, Short, Dropped };

  // folder: any path on the drive to stand in for a share (L"C:\...").
  explicit StrokeShareDriveSeams(const std::wstring& folder) {
    Drive() = static_cast<wchar_t>(folder.empty() ? 0 : folder[0] & ~0x20);
    Mode() = Read::Whole;
    Reads() = 0;
    libstroke::SetDriveTypeQuery(&DriveType);
    libstroke::SetShareFileRead(&ReadShare);
  }
  ~StrokeShareDriveSeams() {
    libstroke::SetDriveTypeQuery(nullptr);
    libstroke::SetShareFileRead(nullptr);
  }
  StrokeShareDriveSeams(const StrokeShareDriveSeams&) = delete;
  StrokeShareDriveSeams& operator=(const StrokeShareDriveSeams&) = delete;

  void SetRead(Read mode) { Mode() = mode; }
  int ReadCount() const { return Reads(); }
  // The drive that answers remote (0: none).
  void SetRemoteDrive(wchar_t letter) { Drive() = letter; }

  static UINT DriveType(const wchar_t* root) {
    return root != nullptr && Drive() != 0 && root[0] == Drive() ? DRIVE_REMOTE : DRIVE_FIXED;
  }

 private:
  static std::atomic<wchar_t>& Drive() {
    static std::atomic<wchar_t> drive{0};
    return drive;
  }
  static std::atomic<Read>& Mode() {
    static std::atomic<Read> mode{Read::Whole};
    return mode;
  }
  static std::atomic<int>& Reads() {
    static std::atomic<int> reads{0};
    return reads;
  }
  static BOOL ReadShare(HANDLE file, void* buffer, DWORD size, DWORD* read) {
    ++Reads();
    if (Mode() == Read::Dropped) {
      *read = 0;
      SetLastError(ERROR_NETNAME_DELETED);
      return FALSE;
    }
    return ReadFile(file, buffer, Mode() == Read::Short ? size / 2 : size, read, nullptr);
  }
};
