#pragma once
// Finding the pen software's windows for a capture: its main window (captured), its
// floating tool windows and the Inkrest windows (hidden while the screen is copied).
// Each callback appends the windows it accepts to the std::vector<HWND> its parameter
// points to and returns TRUE so the enumeration goes on.
#include <windows.h>

// A visible window titled exactly "Scribvane" or "ペンソフト" whose class name is not
// empty and holds no "KELTO" (the tool windows share the title).
BOOL CALLBACK FindPenWindowProc(HWND window, LPARAM list);
// A visible "KELTO_PenSoftware_ToolBarWnd" titled "ペンソフト", or a visible
// "KELTO_PresentationSupportCtrlDlg"; hides visible, not minimized "SysShadow" windows.
BOOL CALLBACK FindPenToolbarProc(HWND window, LPARAM list);
// A visible window whose parent is titled exactly "Inkrest " or "Inkrest".
BOOL CALLBACK FindInkrestWindowProc(HWND window, LPARAM list);
