// Stand-ins for what later work brings to the board: printing, the minimised bar, the quiz
// screens, and the drawing layer of the selection display. None of them pretends:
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

INT_PTR CMiniBtn::DoModal() {
  ShowPendingFeature("minimised board bar");
  return 1;
}

bool QuizScreensPending() {
  ShowPendingFeature("quiz");
  return true;
}

int ChoiceRadioPosition(int choiceId) {
  switch (choiceId) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    default: return 1;
  }
}

const char* ChoiceKindText(int choiceId) {
  static const char* const kTexts[] = {"123", "ABC", "いろは", "あいう", "アイウ", "○×△"};
  return choiceId >= 1 && choiceId <= 6 ? kTexts[choiceId - 1] : "その他";
}

INT_PTR CSetAnaraizer::DoModal() {
  ShowPendingFeature("quiz set-up");
  return 2;
}

INT_PTR CSetAnaraizerStart::DoModal() {
  ShowPendingFeature("running quiz");
  return 2;
}

INT_PTR CCapScreen::DoModal() {
  ShowPendingFeature("quiz result monitor");
  return 1;
}

int GetAnalyzerHistoryCount() {
  return static_cast<int>(GetPrivateProfileIntA("lesson", "max", 0, CurrentLessonFolder() + "Analyzer.ini"));
}

int AppendAnalyzerHistory(int, int) {
  ShowPendingFeature("quiz history");
  return 0;
}

INT_PTR CTextMkShare::DoModal() {
  ShowPendingFeature("text-marking share options");
  return IDCANCEL;
}
