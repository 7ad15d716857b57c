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
//   BoardHelper.exe "x.png"      a picture viewer whose title holds the file name, showing
//                      the picture fitted to the screen
//   BoardHelper.exe "x.rvd"      a note viewer whose title holds the file name, topmost
// Windows show without taking the foreground. A show window closes on Alt+F4 pressed
// anywhere on the display as well (input synthesized by another program may not reach it
// under Wine). The program ends when its last window closes, or after 60 s unless the
// environment variable BOARDHELPER_KEEP is set (the run scripts, where the windows stay
// until they are closed).
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

HWND MakeWindow(const char* className, const char* title, int show, HWND owner = nullptr, DWORD exStyle = 0);

// The picture the viewer shows, as a top-down 32-bit DIB.
struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
} g_picture;

template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

Picture LoadPicture(const std::string& path) {
  Picture picture;
  int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return picture;
  std::vector<wchar_t> wide(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  IWICImagingFactory* factory = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0, height = 0;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateDecoderFromFilename(wide.data(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 && width <= 16384 &&
      height <= 16384) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits)))) {
      picture = {bitmap, static_cast<int>(width), static_cast<int>(height)};
    } else if (bitmap) {
      DeleteObject(bitmap);
    }
  }
  Release(converter);
  Release(frame);
  Release(decoder);
  Release(factory);
  return picture;
}

// The picture fitted into the window, its aspect kept, on grey.
void PaintPicture(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HBRUSH grey = CreateSolidBrush(RGB(64, 64, 64));
  FillRect(dc, &client, grey);
  DeleteObject(grey);
  if (g_picture.bitmap && client.right > 0 && client.bottom > 0) {
    double scale = std::min(static_cast<double>(client.right) / g_picture.width,
                            static_cast<double>(client.bottom) / g_picture.height);
    int w = static_cast<int>(g_picture.width * scale), h = static_cast<int>(g_picture.height * scale);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, g_picture.bitmap);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, (client.right - w) / 2, (client.bottom - h) / 2, w, h, source, 0, 0, g_picture.width,
               g_picture.height, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  EndPaint(window, &paint);
}

// Alt+F4 anywhere closes the show: the blackboard PC ends a show with it, aimed at the show
// window, and Wine may hand another program's synthesized keys to no window at all.
HHOOK g_keyHook = nullptr;
bool g_altDown = false;

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const KBDLLHOOKSTRUCT& key = *reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam);
    bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
    if (key.vkCode == VK_MENU || key.vkCode == VK_LMENU || key.vkCode == VK_RMENU) g_altDown = down;
    if (down && key.vkCode == VK_F4 && (g_altDown || (key.flags & LLKHF_ALTDOWN))) {
      for (const char* show : {"screenClass", "PPTFrameClass"}) {
        DWORD process = 0;
        HWND window = FindWindowA(show, nullptr);
        if (window) GetWindowThreadProcessId(window, &process);
        if (window && process == GetCurrentProcessId()) PostMessageA(window, WM_CLOSE, 0, 0);
      }
    }
  }
  return CallNextHookEx(g_keyHook, code, wParam, lParam);
}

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
    case WM_PAINT:
      if (ClassOf(window) != "PictureViewer") break;
      PaintPicture(window);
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

HWND MakeWindow(const char* className, const char* title, int show, HWND owner, DWORD exStyle) {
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
  // The show covers the screen, as a slide show does (the click lands in its middle); the
  // picture viewer nearly so, for the class to see the picture.
  bool full = std::string(className) == "screenClass";
  bool large = std::string(className) == "PictureViewer";
  int width = full ? GetSystemMetrics(SM_CXSCREEN) : large ? GetSystemMetrics(SM_CXSCREEN) * 9 / 10 : 320;
  int height = full ? GetSystemMetrics(SM_CYSCREEN) : large ? GetSystemMetrics(SM_CYSCREEN) * 9 / 10 : 200;
  HWND window = CreateWindowExA(exStyle, className, title, full ? WS_POPUP : WS_OVERLAPPEDWINDOW, full ? 0 : offset,
                                full ? 0 : offset, width, height, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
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
  } else if (has(".png") || has(".jpg") || has(".bmp") || has(".rvd")) {
    std::string path = line;
    while (!path.empty() && (path.back() == ' ' || path.back() == '"')) path.pop_back();
    size_t start = path.find_first_not_of(" \"");
    path = start == std::string::npos ? std::string() : path.substr(start);
    std::string name = path;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (has(".rvd")) {
      MakeWindow("NoteViewer", (name + " - ノートビューアー").c_str(), SW_SHOWNA, nullptr, WS_EX_TOPMOST);
    } else {
      HRESULT com = CoInitialize(nullptr);
      g_picture = LoadPicture(path);
      if (!g_picture.bitmap) Note("unreadable " + path);
      MakeWindow("PictureViewer", (name + " - ビューアー").c_str(), SW_SHOWNA);
      if (SUCCEEDED(com)) CoUninitialize();
    }
  } else if (has("/s") && !has("/f")) {
    MakeWindow("screenClass", "スライドショー", SW_SHOWNA);
  } else {
    MakeWindow("PPTFrameClass", "スライド", SW_SHOWNA);
  }
  if (FindWindowA("screenClass", nullptr) || FindWindowA("PPTFrameClass", nullptr))
    g_keyHook = SetWindowsHookExA(WH_KEYBOARD_LL, KeyHook, GetModuleHandleA(nullptr), 0);
  char keep[8] = {};
  if (!GetEnvironmentVariableA("BOARDHELPER_KEEP", keep, sizeof keep)) SetTimer(nullptr, 0, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && !msg.hwnd) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (g_keyHook) UnhookWindowsHookEx(g_keyHook);
  if (g_picture.bitmap) DeleteObject(g_picture.bitmap);
  return 0;
}
