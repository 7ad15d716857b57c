// Which send menu opens and what it holds, from the rules to the loaded resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "teacher/app/SendMenu.h"

namespace {

using Ids = std::vector<unsigned>;

Ids Shown(const SendMenuContext& context) {
  HMENU bar = nullptr;
  // The popup belongs to the bar that is loaded with it, so its ids are read before the bar is
  // destroyed. A context that opens no menu is expected to give an empty list.
  HMENU popup = LoadSendMenu(ChooseSendMenu(context), &bar);
  Ids ids = MenuItemIds(popup);
  if (bar) DestroyMenu(bar);
  return ids;
}

// Fields not set here keep their defaults, so each case states only what differs from a plain
// login.
SendMenuContext LoggedIn(const char* button) {
  SendMenuContext c;
  c.loggedIn = true;
  c.sendImageBtn = button;
  return c;
}

TEST(SendMenu, MenusBySettingAndSituation) {
  SendMenuContext everything = LoggedIn("3");
  everything.camera = "ON";
  everything.hasCamera = true;
  everything.wksSend = "On";
  everything.blackboardLinked = true;
  everything.textMarkPath = true;
  SendMenuContext cameraWithoutDevice = everything;
  cameraWithoutDevice.hasCamera = false;
  SendMenuContext view = LoggedIn("1");
  view.dropSaveScreen = true;
  struct Case {
    const char* name;
    SendMenuContext context;
    // A 0 in these lists is a separator. Dropping the camera entry 32794 takes one separator with
    // it, while the enlarged view loses 32792 and keeps the separator before it.
    Ids expected;
  } cases[] = {
      {"defaults, menu 130", LoggedIn("3"), {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32782, 0, 32792}},
      {"image collection", LoggedIn("1"), {32793, 0, 32780, 0, 32777, 0, 32782, 0, 32792}},
      {"stroke collection", LoggedIn("2"), {32793, 0, 32775, 0, 32776, 0, 32782, 0, 32792}},
      {"everything on",
       everything,
       {32793, 0, 32794, 0, 32780, 32775, 0, 32777, 32776, 0, 32786, 0, 32787, 0, 32788, 32790, 0, 32782, 0, 32792}},
      {"camera setting without a device",
       cameraWithoutDevice,
       {32793, 0, 32780, 32775, 0, 32777, 32776, 0, 32786, 0, 32787, 0, 32788, 32790, 0, 32782, 0, 32792}},
      {"enlarged view", view, {32793, 0, 32780, 0, 32777, 0, 32782, 0}},
      {"not logged in", SendMenuContext{}, {0, 32782, 0, 32792}},
      {"button sends at once", LoggedIn("0"), {}},
      {"unknown setting", LoggedIn("5"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.context), c.expected) << c.name;
}

TEST(SendMenu, SeparatorsCollapseButALeadingOneStays) {
  // Removing 1 and 2 leaves 0, 0, 0, 3, and the run of separators shrinks to one.
  EXPECT_EQ(PruneMenuItems({0, 1, 0, 2, 0, 3}, {1, 2}), (Ids{0, 3}));
  // Doubled separators collapse even when nothing is removed.
  EXPECT_EQ(PruneMenuItems({1, 0, 0, 2}, {}), (Ids{1, 0, 2}));
  // With both entries gone the lone separator remains, so the result is not empty.
  EXPECT_EQ(PruneMenuItems({1, 0, 2}, {1, 2}), (Ids{0}));
}

}  // namespace
