#pragma once
// Helpers of the lesson run: files and folders on drive Z:, bounded waits, child programs of
// the teacher PC with their own environment, windows and boxes found by process, pixels of
// the screen and of PNG files, and the cell finder that reads a board's thumbnails from a
// picture of its grid.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "picture/image.h"
#include "support/files.h"
#include "two_pc_files.h"

namespace lesson {

// A Linux path of the build as Windows sees it (both prefixes map Z: to the root).
inline std::string ZPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    std::replace(path.begin(), path.end(), '/', '\\');
    path = "Z:" + path;
  }
  return path;
}

inline void MakeFolders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

using two_pc::FilesIn;

inline void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Asks until the condition holds or the time is up; the condition's last answer.
inline bool WaitUntil(const std::function<bool()>& done, DWORD ms, DWORD stepMs = 100) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= ms) return done();
    PumpMessages();
    Sleep(stepMs);
  }
}

// The day's log of a teacher program in its work folder.
inline std::string TeacherLog(const std::string& workFolder) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[64];
  std::snprintf(name, sizeof name, "log\\tavlumora_%4d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
  return ReadFileText(workFolder + (workFolder.back() == '\\' ? "" : "\\") + name);
}

inline std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) return std::string();
  size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// --- child programs of the teacher PC ------------------------------------------------------

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  // Starts exe in folder; env entries "NAME=VALUE" replace or add to this program's own.
  bool Start(const std::string& exe, const std::string& arguments, const std::string& folder,
             const std::vector<std::string>& env = {}) {
    std::string block;
    if (!env.empty()) {
      char* own = GetEnvironmentStringsA();
      for (const char* entry = own; *entry; entry += std::strlen(entry) + 1) {
        const std::string text = entry;
        bool replaced = false;
        for (const std::string& e : env) {
          const std::string name = e.substr(0, e.find('=') + 1);
          if (_strnicmp(text.c_str(), name.c_str(), name.size()) == 0) replaced = true;
        }
        if (!replaced) block += text + '\0';
      }
      FreeEnvironmentStringsA(own);
      for (const std::string& e : env) block += e + '\0';
      block += '\0';
    }
    std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, env.empty() ? nullptr : &block[0],
                        folder.c_str(), &startup, &m_process))
      return false;
    return true;
  }
  DWORD Pid() const { return m_process.dwProcessId; }
  bool Running() const { return m_process.hProcess && WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }
  // True when the program ended within the time.
  bool WaitExit(DWORD ms) { return m_process.hProcess && WaitForSingleObject(m_process.hProcess, ms) == WAIT_OBJECT_0; }
  void Kill() {
    if (!m_process.hProcess) return;
    if (Running()) TerminateProcess(m_process.hProcess, 1);
    WaitForSingleObject(m_process.hProcess, 10000);
    CloseHandle(m_process.hProcess);
    CloseHandle(m_process.hThread);
    m_process = PROCESS_INFORMATION();
  }

 private:
  PROCESS_INFORMATION m_process = {};
};

// --- windows of this prefix ----------------------------------------------------------------

inline std::vector<HWND> TopWindows(DWORD pid, bool visibleOnly = true) {
  struct Search {
    DWORD pid;
    bool visible;
    std::vector<HWND> found;
  } search = {pid, visibleOnly, {}};
  EnumWindows(
      [](HWND window, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && (!s->visible || IsWindowVisible(window))) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::string TextOf(HWND window) {
  char text[2048] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

inline std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The process's visible top-level windows and their texts (and a box's text), for messages.
inline std::string Describe(DWORD pid) {
  std::string text;
  for (HWND w : TopWindows(pid)) {
    text += "  [" + ClassOf(w) + "] \"" + TextOf(w) + "\"";
    for (int id : {1201, 0xFFFF})
      if (HWND t = GetDlgItem(w, id)) text += " : " + TextOf(t);
    text += "\n";
  }
  return text;
}

// A visible top-level window of the process with that class and (null: any) title.
inline HWND FindTop(DWORD pid, const char* cls, const char* title = nullptr) {
  for (HWND w : TopWindows(pid))
    if (ClassOf(w) == cls && (!title || TextOf(w) == title)) return w;
  return nullptr;
}

// The same with a title that begins with `prefix`.
inline HWND FindTopStarting(DWORD pid, const char* cls, const std::string& prefix) {
  for (HWND w : TopWindows(pid))
    if (ClassOf(w) == cls && TextOf(w).compare(0, prefix.size(), prefix) == 0) return w;
  return nullptr;
}

inline HWND WaitTop(DWORD pid, const char* cls, const char* title, DWORD ms) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTop(pid, cls, title)) != nullptr; }, ms);
  return found;
}

// A box of the process whose text holds `part`: the program's own ("確認", its text in
// control 1201) or the system's message box (text in control 0xFFFF).
inline HWND FindBox(DWORD pid, const std::string& part) {
  for (HWND w : TopWindows(pid)) {
    if (ClassOf(w) != "#32770") continue;
    for (int id : {1201, 0xFFFF}) {
      HWND text = GetDlgItem(w, id);
      if (text && TextOf(text).find(part) != std::string::npos) return w;
    }
  }
  return nullptr;
}

inline HWND WaitBox(DWORD pid, const std::string& part, DWORD ms) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindBox(pid, part)) != nullptr; }, ms);
  return box;
}

// A button of a dialog pressed as its click notifies the dialog.
inline void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

inline void Raise(HWND window) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  BringWindowToTop(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_FRAME);
}

inline LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// --- pixels ---------------------------------------------------------------------------------

struct Raster {
  int width = 0, height = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB, rows top-down
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  bool Empty() const { return px.empty(); }
};

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// What a device context holds in a rectangle.
inline Raster ReadDc(HDC source, int left, int top, int width, int height) {
  Raster r;
  if (width <= 0 || height <= 0) return r;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(source);
  HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib) {
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
    SelectObject(memory, old);
    GdiFlush();
    r.width = width;
    r.height = height;
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    r.px.assign(p, p + static_cast<size_t>(width) * height);
    for (uint32_t& c : r.px) c &= 0xFFFFFF;
    DeleteObject(dib);
  }
  DeleteDC(memory);
  return r;
}

// The screen of this prefix's display inside a window's client area.
inline Raster ReadClient(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  Raster r = ReadDc(screen, origin.x, origin.y, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  return r;
}

// A picture file (PNG, BMP...) decoded and drawn at its own size.
inline Raster ReadPicture(const std::string& path) {
  Raster r;
  Image image;
  if (!image.LoadFile(path.c_str(), true, 3)) return r;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, image.Width(), image.Height());
  HGDIOBJ old = SelectObject(memory, canvas);
  image.Draw(memory, 0, 0, image.Width(), image.Height());
  r = ReadDc(memory, 0, 0, image.Width(), image.Height());
  SelectObject(memory, old);
  DeleteObject(canvas);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return r;
}

inline int Luminance(uint32_t c) { return (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10; }

// Share of the pixels within tolerance of a colour.
inline double ShareOf(const Raster& r, uint32_t colour, int tolerance = 12) {
  if (r.Empty()) return 0;
  size_t n = 0;
  for (uint32_t c : r.px) n += Near(c, colour, tolerance);
  return static_cast<double>(n) / r.px.size();
}

// Runs of indexes where counts[i] > 0, gaps of at most `bridge` joined.
inline std::vector<std::pair<int, int>> Runs(const std::vector<int>& counts, int bridge, int minLength) {
  std::vector<std::pair<int, int>> runs;
  int start = -1, last = -1;
  for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
    if (counts[i] <= 0) continue;
    if (start >= 0 && i - last - 1 <= bridge) {
      last = i;
      continue;
    }
    if (start >= 0 && last - start + 1 >= minLength) runs.push_back({start, last});
    start = last = i;
  }
  if (start >= 0 && last - start + 1 >= minLength) runs.push_back({start, last});
  return runs;
}

// The cells of a grid picture that show the lesson's picture (a plain colour): rectangles
// of that colour, ink inside them bridged, in reading order.
inline std::vector<RECT> PictureCells(const Raster& grid, uint32_t colour) {
  std::vector<RECT> cells;
  std::vector<int> rows(static_cast<size_t>(grid.height), 0);
  for (int y = 0; y < grid.height; ++y)
    for (int x = 0; x < grid.width; ++x) rows[y] += Near(grid.At(x, y), colour, 12);
  for (const auto& band : Runs(rows, 6, 8)) {
    std::vector<int> columns(static_cast<size_t>(grid.width), 0);
    for (int y = band.first; y <= band.second; ++y)
      for (int x = 0; x < grid.width; ++x) columns[x] += Near(grid.At(x, y), colour, 12);
    for (const auto& run : Runs(columns, 3, 8)) cells.push_back(RECT{run.first, band.first, run.second + 1, band.second + 1});
  }
  return cells;
}

}  // namespace lesson
