#pragma once
// Which send menu the "送信" buttons open and which of its items the situation rules out.
// The tool bar, the collection board and the enlarged view share the menus (130 "送信",
// 131 "送信(画像回収)", 132 "送信(ストローク回収)") and these rules.
#include <string>
#include <vector>

struct SendMenuContext {
  bool loggedIn = false;            // a server session exists
  std::string sendImageBtn = "3";   // [Config] SendImageBtn
  std::string wksSend = "off";      // [Config] WksSend
  std::string camera = "off";       // [Config] Camera
  bool hasCamera = false;           // a video input device is present
  bool blackboardLinked = false;    // peer set, this is not the blackboard PC, board folder known
  bool textMarkPath = false;        // [Config] TextMkPath configured
  bool dropSaveScreen = false;      // the enlarged view offers no "画面の保存" when logged in
};

struct SendMenuChoice {
  int menu = 0;                     // 130, 131, 132; 0: no menu
  std::vector<unsigned> remove;     // command ids taken out of it
};

SendMenuChoice ChooseSendMenu(const SendMenuContext& context);

// The items left of a menu's item list (0 stands for a separator) once the removed ids are
// gone: a separator that directly follows another separator goes too, a leading one stays.
std::vector<unsigned> PruneMenuItems(const std::vector<unsigned>& items, const std::vector<unsigned>& remove);

// "on" in any case.
bool IsOnSetting(const std::string& value);
