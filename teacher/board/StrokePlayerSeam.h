#pragma once
// How the enlarged view gets its stroke player: one factory, so the view builds without
// the player window and a program (or a test) chooses what plays the strokes.
#include <windows.h>

#include "classlib/cstring.h"

class CWnd;
class strokeViewerHelper;
namespace libstroke {
class StrokeSet;
}

// What the view hands the player before its window is made.
struct StrokePlayerInputs {
  CString foregroundFile;                  // the work picture
  CString backgroundFile;                  // empty: none
  libstroke::StrokeSet* strokes = nullptr; // the view's, not owned by the player
  COLORREF backgroundRgb = 0xFFFFFF;       // 0xRRGGBB (red in the highest byte); white when none
  int canvasWidth = 0, canvasHeight = 0;   // the student canvas the strokes were drawn on
};

// The player's child window id in the view.
constexpr UINT kStrokePlayerId = 20001;

// Makes the player object and its window: a visible child (id kStrokePlayerId; child,
// visible, clip siblings, clip children; a class with the arrow cursor) of parent covering
// rect. The view owns the object: it destroys the window and deletes it. Null when there
// is no player: the view then shows the work as a picture.
using StrokePlayerFactory = strokeViewerHelper* (*)(CWnd* parent, const RECT& rect, const StrokePlayerInputs& inputs);
extern StrokePlayerFactory g_createStrokePlayer;

// The program's factory: a wndStrokePlayer over the view's strokes (null, logged, when its
// window cannot be made).
strokeViewerHelper* CreateStrokePlayer(CWnd* parent, const RECT& rect, const StrokePlayerInputs& inputs);
// No player: logs and makes none, so the work shows as a picture.
strokeViewerHelper* CreateNoStrokePlayer(CWnd* parent, const RECT& rect, const StrokePlayerInputs& inputs);
