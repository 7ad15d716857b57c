/*
 * Chooses picture numbers for the two buttons as a plan for the caller to carry out. Both entry
 * points share Pictures, one for a change of activity and one for the set-up.
 */
#include "teacher/board/SendButtons.h"

namespace {

constexpr int kTextDelivery = 35;
constexpr int kTextShare = 39;

void Pictures(SendButtonPlan& p, int activity) {
  if (activity <= 0) {
    p.areaNormal = 436;
    p.areaPressed = 437;
    p.sendNormal = 438;
    p.sendPressed = 439;
  } else {
    p.sendNormal = p.sendPressed = 478;
    // Other running activities leave the area pictures at 0, which hides that button.
    if (activity == kTextDelivery || activity == kTextShare) p.areaNormal = p.areaPressed = 479;
  }
}

}  // namespace

SendButtonPlan PlanSendButtons(bool hasSession, bool activityBefore, int checkResult,
                               int activityAfter, bool force) {
  SendButtonPlan p;
  if (!hasSession) {
    p.hideAreaOnly = true;
    return p;
  }
  if (checkResult < 0) return p;
  // Going from one running activity to another is no change unless forced.
  if (!force && (activityAfter > 0) == activityBefore) return p;
  p.change = true;
  Pictures(p, activityAfter);
  return p;
}

SendButtonPlan InitialSendButtons(int autoSend, int activity) {
  SendButtonPlan p;
  Pictures(p, activity);
  if (activity > 0 && activity != kTextDelivery && activity != kTextShare) {
    // The set-up loads the plain area pictures but keeps the button hidden.
    p.areaNormal = 436;
    p.areaPressed = 437;
    p.areaHidden = true;
  }
  // Must follow Pictures, which sets the send pictures in either case.
  if (autoSend <= 0) p.sendNormal = p.sendPressed = 0;
  return p;
}
