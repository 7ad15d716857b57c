/*
 * Gathers the settings and shared state that decide a send menu, then loads, prunes and shows that
 * menu. The context feeds the rules in SendMenuRules, and their choice goes to ShowSendMenu, which
 * has LoadSendMenu build the popup and destroys it after tracking. MenuItemIds turns the popup
 * into plain numbers, so the pruning rule itself needs no menu handle.
 */
#include "teacher/app/SendMenu.h"

#include "classlib/sync.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appTavLumora.h"

SendMenuContext SendMenuContextFromApp(appTavLumora& app) {
  SendMenuContext context;
  context.sendImageBtn = app.GetProfileString("Config", "SendImageBtn", "3").GetString();
  context.wksSend = app.GetProfileString("Config", "WksSend", "off").GetString();
  context.camera = app.GetProfileString("Config", "Camera", "off").GetString();
  {
    // The block ends the lock before the device search below, so other threads never wait for that
    // search.
    CSingleLock lock(&app.m_stateLock, TRUE);
    context.loggedIn = !app.m_sessionId.IsEmpty();
    context.blackboardLinked = !app.m_peerHost.IsEmpty() && app.m_mediaBoard == 0 && !app.m_boardPath.IsEmpty();
    context.textMarkPath = !app.m_textMarkPath.IsEmpty();
  }
  // Asking the system for devices is slow: only when the setting wants the camera.
  context.hasCamera = context.loggedIn && IsOnSetting(context.camera) && HasVideoCaptureDevice();
  return context;
}

std::vector<unsigned> MenuItemIds(HMENU popup) {
  std::vector<unsigned> ids;
  int count = popup ? GetMenuItemCount(popup) : 0;
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    if (!GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info)) continue;
    ids.push_back((info.fType & MFT_SEPARATOR) ? 0u : info.wID);
  }
  return ids;
}

HMENU LoadSendMenu(const SendMenuChoice& choice, HMENU* menuBar) {
  *menuBar = nullptr;
  if (choice.menu == 0) return nullptr;
  HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(choice.menu));
  if (!bar) return nullptr;
  HMENU popup = GetSubMenu(bar, 0);
  if (!popup) {
    DestroyMenu(bar);
    return nullptr;
  }
  std::vector<unsigned> kept = PruneMenuItems(MenuItemIds(popup), choice.remove);
  // Walk the popup against the kept list: whatever is not next in it goes.
  size_t next = 0;
  // With items A, 0, B, 0, C and B removed, kept is A, 0, C: B and the second separator match
  // nothing next in line and are deleted. A deletion moves the following items up, so i stays put
  // and the count is read anew.
  for (int i = 0; i < GetMenuItemCount(popup);) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    GetMenuItemInfoA(popup, static_cast<UINT>(i), TRUE, &info);
    unsigned id = (info.fType & MFT_SEPARATOR) ? 0u : info.wID;
    if (next < kept.size() && kept[next] == id) {
      ++next;
      ++i;
    } else {
      // By position, because separators share the id 0.
      DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
    }
  }
  *menuBar = bar;
  return popup;
}

bool ShowSendMenu(const SendMenuChoice& choice, HWND owner, POINT point) {
  HMENU bar = nullptr;
  HMENU popup = LoadSendMenu(choice, &bar);
  if (!popup) return false;
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, owner, nullptr);
  // Tracking returns once the menu has closed; destroying the bar also frees the popup it owns.
  DestroyMenu(bar);
  return true;
}
