#pragma once
// What the board's send (1040) and area (1039) buttons show for the running activity.

struct SendButtonPlan {
  bool hideAreaOnly = false;  // no server session: only the area button is hidden
  bool change = false;        // load the pictures below, post 822, invalidate both
  unsigned areaNormal = 0, areaPressed = 0;  // 0: the area button is hidden
  unsigned sendNormal = 0, sendPressed = 0;
  bool areaHidden = false;  // set-up only: pictures loaded, button hidden
};

// hasSession: a server session exists; activityBefore: an activity ran before the
// session check; checkResult: the check's result (negative: failed, nothing changes);
// activityAfter: the activity code after it; force: change even when whether an activity
// runs stayed the same.
SendButtonPlan PlanSendButtons(bool hasSession, bool activityBefore, int checkResult,
                               int activityAfter, bool force);
// The pictures as the board's set-up loads them (send only with AutoSend > 0).
SendButtonPlan InitialSendButtons(int autoSend, int activity);
