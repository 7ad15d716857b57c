// Stands in for the programs the blackboard PC drives, with their window classes and
// titles, and records what reaches them, one line each, to the log file named by the
// environment variable BOARDHELPER_LOG: "start <command line>", "key <virtual key>",
// "click", "close <class>", "hidden <class>", "shown <class>".
//
//   BoardHelper.exe [/s] [file] [/f /m /r]  slide show: with /s and no other switch the
//                      show window ("screenClass") at once; otherwise the frame
//                      ("PPTFrameClass"), and the show window after F5
//   BoardHelper.exe --pen N      pen software: main window "Scribvane", N tool windows
//                      "ペンソフト" (KELTO_PenSoftware_ToolBarWnd), a presentation-support
//                      window and a shadow
//   BoardHelper.exe --pen-min N  the same with the main window minimised
//   BoardHelper.exe --inkrest    an "Inkrest " window with one owned window
//   BoardHelper.exe --class NAME a window of that class
//   BoardHelper.exe "x.png"      a picture viewer whose title holds the file name
// Windows show without taking the foreground; the program ends when its last window
// closes (or after 60 s).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int g_windows = 0;

void Note(const std::string& line) {
  char path[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("BOARDHELPER_LOG", path, MAX_PATH)) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

HWND MakeWindow(const char* className, const char* title, int show, HWND owner = nullptr);

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Note("key " + std::to_string(wParam));
      if (wParam == VK_F5 && ClassOf(window) == "PPTFrameClass" && !FindWindowA("screenClass", nullptr))
        MakeWindow("screenClass", "スライドショー", SW_SHOWNA);
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageA(window, WM_CLOSE, 0, 0);  // Alt+F4
      return 0;
    case WM_LBUTTONDOWN:
      Note("click");
      return 0;
    case WM_SHOWWINDOW:
      Note(std::string(wParam ? "shown " : "hidden ") + ClassOf(window));
      break;
    case WM_CLOSE:
      Note("close " + ClassOf(window));
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (--g_windows <= 0) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* className, const char* title, int show, HWND owner) {
  WNDCLASSA wc = {};
  if (!GetClassInfoA(GetModuleHandleA(nullptr), className, &wc)) {
    wc = WNDCLASSA{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) Note("register " + std::string(className) + " " + std::to_string(GetLastError()));
  }
  int offset = 40 + 20 * g_windows;
  // The show covers the screen, as a slide show does (the click lands in its middle).
  bool full = std::string(className) == "screenClass";
  HWND window = CreateWindowExA(0, className, title, full ? WS_POPUP : WS_OVERLAPPEDWINDOW, full ? 0 : offset,
                                full ? 0 : offset, full ? GetSystemMetrics(SM_CXSCREEN) : 320,
                                full ? GetSystemMetrics(SM_CYSCREEN) : 200, owner, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
  if (!window) {
    Note("failed " + std::string(className) + " " + std::to_string(GetLastError()));
    return nullptr;
  }
  ++g_windows;
  ShowWindow(window, show);
  return window;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  std::string line = commandLine ? commandLine : "";
  Note("start " + line);
  auto has = [&](const char* word) { return line.find(word) != std::string::npos; };
  int count = 0;
  if (has("--pen")) {
    size_t at = line.find("--pen");
    size_t number = line.find_first_of("0123456789", at);
    count = number == std::string::npos ? 1 : atoi(line.c_str() + number);
    MakeWindow("PenMainClass", "Scribvane", has("--pen-min") ? SW_SHOWMINNOACTIVE : SW_SHOWNA);
    for (int i = 0; i < count; ++i) MakeWindow("KELTO_PenSoftware_ToolBarWnd", "ペンソフト", SW_SHOWNA);
    MakeWindow("KELTO_PresentationSupportCtrlDlg", "", SW_SHOWNA);
    MakeWindow("SysShadow", "", SW_SHOWNA);
  } else if (has("--inkrest")) {
    HWND main = MakeWindow("InkrestMain", "Inkrest ", SW_SHOWNA);
    MakeWindow("InkrestTool", "ink tool", SW_SHOWNA, main);
  } else if (has("--class")) {
    std::string name = line.substr(line.find("--class") + 8);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    MakeWindow(name.c_str(), name.c_str(), SW_SHOWNA);
  } else if (has(".png") || has(".jpg") || has(".bmp")) {
    std::string name = line;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    MakeWindow("PictureViewer", (name + " - ビューアー").c_str(), SW_SHOWNA);
  } else if (has("/s") && !has("/f")) {
    MakeWindow("screenClass", "スライドショー", SW_SHOWNA);
  } else {
    MakeWindow("PPTFrameClass", "スライド", SW_SHOWNA);
  }
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && !msg.hwnd) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
