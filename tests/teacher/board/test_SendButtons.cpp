// The send and area buttons of the board for the running activity.
#include <gtest/gtest.h>

#include "teacher/board/SendButtons.h"

namespace {

TEST(SendButtons, UpdateTable) {
  struct Case {
    bool session, before;
    int check, after;
    bool force;
    bool hideAreaOnly, change;
    unsigned area, send, sendPressed;
  } cases[] = {
      {false, false, 1, 0, true, true, false, 0, 0, 0},     // no session: area hidden only
      {true, false, -1, 20, true, false, false, 0, 0, 0},   // failed check: as they were
      {true, false, 1, 0, false, false, false, 0, 0, 0},    // unchanged, not forced
      {true, true, 1, 20, false, false, false, 0, 0, 0},
      {true, false, 1, 0, true, false, true, 436, 438, 439},
      {true, false, 1, 20, false, false, true, 0, 478, 478},  // started: area hidden
      {true, false, 0, 35, false, false, true, 479, 478, 478},
      {true, true, 1, 39, true, false, true, 479, 478, 478},
      {true, true, 1, 0, false, false, true, 436, 438, 439},  // ended
  };
  for (const Case& c : cases) {
    SendButtonPlan p = PlanSendButtons(c.session, c.before, c.check, c.after, c.force);
    SCOPED_TRACE(testing::Message() << c.session << c.before << " " << c.check << " " << c.after);
    EXPECT_EQ(p.hideAreaOnly, c.hideAreaOnly);
    EXPECT_EQ(p.change, c.change);
    EXPECT_EQ(p.areaNormal, c.area);
    EXPECT_EQ(p.sendNormal, c.send);
    EXPECT_EQ(p.sendPressed, c.sendPressed);
  }
}

TEST(SendButtons, SetUpPictures) {
  SendButtonPlan none = InitialSendButtons(0, 0);
  EXPECT_EQ(none.sendNormal, 0u);  // AutoSend 0: the send button keeps no pictures
  EXPECT_EQ(none.areaNormal, 436u);
  SendButtonPlan running = InitialSendButtons(1, 20);
  EXPECT_EQ(running.sendNormal, 478u);
  EXPECT_EQ(running.areaNormal, 436u);
  EXPECT_TRUE(running.areaHidden);
  SendButtonPlan text = InitialSendButtons(1, 35);
  EXPECT_EQ(text.areaNormal, 479u);
  EXPECT_FALSE(text.areaHidden);
}

}  // namespace
