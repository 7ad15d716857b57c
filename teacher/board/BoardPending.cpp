// Stand-ins for what later work brings to the board: printing, the minimised bar and the
// drawing layer of the selection display. None of them pretends:
// a pending screen says so, logs it, and presses its own OK after 5 seconds, so a board
// mirrored on the blackboard PC never waits; the layer draws nothing. Each goes when its
// real code lands.
#include "teacher/board/BoardPending.h"

#include <windows.h>

#include <algorithm>

#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/ctrlPresentThumbnail.h"

namespace {

constexpr UINT_PTR kPendingTimer = 0x4B50;

BOOL CALLBACK FindPendingBox(HWND window, LPARAM found) {
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpA(className, "#32770") == 0 && lstrcmpA(text, "TavLumora") == 0) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK PressPendingOk(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindPendingBox, reinterpret_cast<LPARAM>(&box));
  if (box) PostMessageA(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

// Tells that a feature is not in this build yet.
void ShowPendingFeature(const char* feature) {
  LogWarn(std::string("not available in this build: ") + feature, "BoardPending.cpp", "ShowPendingFeature");
  if (g_appBoxHook) {
    g_appBoxHook("この機能はまだ使えません。", MB_OK);
    return;
  }
  UINT_PTR timer = SetTimer(nullptr, kPendingTimer, 5000, PressPendingOk);
  MessageBoxA(GetActiveWindow(), "この機能はまだ使えません。", "TavLumora", MB_OK | MB_ICONINFORMATION);
  KillTimer(nullptr, timer);
}

void DrawingLayer::SetTool(int tool) {
  if (tool >= kPen && tool <= kPointer) m_tool = tool;
}

void DrawingLayer::Create(HWND) {}
void DrawingLayer::BlitTo(HDC) {}
bool DrawingLayer::HandleMouseMessage(MSG*) { return false; }
void DrawingLayer::UpdateCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
bool DrawLabelGlyph(DrawingLayer*, const RECT&, int, int) { return false; }

void ShowDrawingPending() { ShowPendingFeature("drawing on works"); }

void ctrlPresentThumbnail::PrintSelection() { ShowPendingFeature("printing of works"); }

// The text-marking overlay is not in this build: the grid's own layer is the only one.
DrawingLayer* ctrlPresentThumbnail::OverlayLayer() { return nullptr; }

INT_PTR CMiniBtn::DoModal() {
  ShowPendingFeature("minimised board bar");
  return 1;
}

