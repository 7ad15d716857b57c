/*
 * Decides from plain values which send menu to open and which commands to take out of it.
 * ChooseSendMenu picks the menu and collects the ids, and PruneMenuItems applies them to a list of
 * items.
 */
#include "teacher/app/SendMenuRules.h"

#include <algorithm>
#include <cctype>

bool IsOnSetting(const std::string& value) {
  if (value.size() != 2) return false;
  return std::tolower(static_cast<unsigned char>(value[0])) == 'o' &&
         std::tolower(static_cast<unsigned char>(value[1])) == 'n';
}

// Having no session overrides the button setting. Logged in with button "1", camera off,
// worksheets on, a linked board and no text-mark path, the result is menu 131 without 32783,
// 32794, 32788 and 32790.
SendMenuChoice ChooseSendMenu(const SendMenuContext& context) {
  SendMenuChoice choice;
  if (!context.loggedIn) {
    // Without a session only "やめる" and "画面の保存" make sense.
    choice.menu = 131;
    choice.remove = {32793, 32794, 32780, 32777, 32783, 32786, 32787, 32788, 32790};
    return choice;
  }
  if (context.sendImageBtn == "1") {
    choice.menu = 131;
    choice.remove = {32783};
  } else if (context.sendImageBtn == "2") {
    choice.menu = 132;
    choice.remove = {32785};
  } else if (context.sendImageBtn == "3") {
    choice.menu = 130;
    choice.remove = {32783, 32785};
  } else {
    return choice;
  }
  if (!(IsOnSetting(context.camera) && context.hasCamera)) choice.remove.push_back(32794);
  if (!IsOnSetting(context.wksSend)) choice.remove.push_back(32786);
  if (!context.blackboardLinked) choice.remove.push_back(32787);
  if (!context.textMarkPath) {
    choice.remove.push_back(32788);
    choice.remove.push_back(32790);
  }
  if (context.dropSaveScreen) choice.remove.push_back(32792);
  return choice;
}

std::vector<unsigned> PruneMenuItems(const std::vector<unsigned>& items, const std::vector<unsigned>& remove) {
  std::vector<unsigned> kept;
  for (unsigned id : items) {
    if (id != 0 && std::find(remove.begin(), remove.end(), id) != remove.end()) continue;
    // Compares with the last item kept, not the last one read: 0, 5, 0, 6 without 5 becomes 0, 6.
    if (id == 0 && !kept.empty() && kept.back() == 0) continue;
    kept.push_back(id);
  }
  return kept;
}
