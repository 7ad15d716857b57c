// The teacher program's application object. The class library's entry point runs it;
// it lives here, outside the library, so that only the program constructs it.
#include "teacher/app/appTavLumora.h"
#include "teacher/app/dlgTavLumora.h"
#include "teacher/board/dlgPresentBoard.h"
#include "teacher/board/dlgStrokeController.h"
#include "teacher/tools/MediaSubtypeNames.h"

appTavLumora theApp;

namespace {
// The camera's table of format names exists from here, after theApp, to the exit.
struct MediaSubtypeNamesInit {
  MediaSubtypeNamesInit() { BuildMediaSubtypeNames(); }
} g_mediaSubtypeNamesInit;
}  // namespace

namespace {
// The list button opens the collection board, which lives in the board library.
struct BoardHook {
  BoardHook() { g_runCollectionBoard = RunCollectionBoard; }
} g_boardHook;

// Stroke viewers get their playback bar from the board library.
struct StrokeControllerHook {
  StrokeControllerHook() { strokeViewerHelper::s_createController = CreateStrokeController; }
} g_strokeControllerHook;
}  // namespace
