#pragma once
// Opening a send menu (sendmenus.rc) pruned by ChooseSendMenu.
#include <windows.h>

#include <vector>

#include "teacher/app/SendMenuRules.h"

class appTavLumora;

// The context of the "送信" buttons from the settings and the application's state
// (shared members read under the state lock).
SendMenuContext SendMenuContextFromApp(appTavLumora& app);

// The pruned popup of the chosen menu, or null (no menu, or the resource is missing). The
// caller destroys *menuBar (the loaded menu that owns the popup).
HMENU LoadSendMenu(const SendMenuChoice& choice, HMENU* menuBar);

// The popup's items in order (0 for a separator): what the teacher sees.
std::vector<unsigned> MenuItemIds(HMENU popup);

// Opens the pruned menu at the point (screen coordinates) with right-button tracking; its
// command reaches owner as WM_COMMAND. False when there is no menu to show.
bool ShowSendMenu(const SendMenuChoice& choice, HWND owner, POINT point);
