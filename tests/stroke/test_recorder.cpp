// The recording clock of the student's strokes, driven by an injected tick count.
#include <gtest/gtest.h>

#include "stroke/StrokeSet.h"

using namespace libstroke;

namespace {

uint64_t g_tick = 0;
uint64_t FakeTick() { return g_tick; }

// Records one stroke the way the canvas does: pen down at `down`, pen up at `up`.
void Record(StrokeSet& set, uint64_t down, uint64_t up) {
  set.AddStroke(0xFF0000FF, 3, kStrokePen);
  g_tick = down;
  set.StampTime(true);
  set.LastStroke()->AddPoint(kPointDown, 1, 1);
  set.LastStroke()->AddPoint(kPointMove, 2, 2);
  g_tick = up;
  set.StampTime(false);
  set.LastStroke()->AddPoint(kPointUp, 3, 3);
}

}  // namespace

TEST(StrokeRecorder, FirstStrokeStartsAtZeroAndLaterOnesFollowRealTime) {
  StrokeSet set;
  set.SetTickSource(&FakeTick);
  g_tick = 5;
  set.StampTime(true);  // empty set: nothing happens
  EXPECT_FALSE(set.Clock().started);
  Record(set, 100000, 100450);
  Record(set, 101000, 101200);
  EXPECT_EQ(set.GetStroke(0).startTime, 0u);
  EXPECT_EQ(set.GetStroke(0).endTime, 450u);
  EXPECT_EQ(set.GetStroke(1).startTime, 1000u);
  EXPECT_EQ(set.GetStroke(1).endTime, 1200u);
}

TEST(StrokeRecorder, ContinuedDrawingStartsOneGapAfterTheLoadedStrokes) {
  StrokeSet loaded;
  Stroke* s = loaded.AddStroke(0xFF00FF00, 2, kStrokePen);
  s->startTime = 3000;
  s->endTime = 7000;  // the reader rebases this to 0..4000
  s->AddPoint(kPointDown, 1, 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(loaded.Serialize(bytes));

  // Whatever the tick count, before or after the resume time.
  for (uint64_t tick : {10ull, 5000ull, 123456789ull}) {
    SCOPED_TRACE(tick);
    StrokeSet set;
    set.SetTickSource(&FakeTick);
    ASSERT_TRUE(set.Parse(bytes.data(), bytes.size()));
    Record(set, tick, tick + 500);
    EXPECT_EQ(set.GetStroke(1).startTime, 5000u);
    // The stroke keeps its real length, also when the computed base comes out as 0.
    EXPECT_EQ(set.GetStroke(1).endTime, 5500u);
    Record(set, tick + 2000, tick + 2100);
    EXPECT_EQ(set.GetStroke(2).startTime, 7000u);
    EXPECT_EQ(set.GetStroke(2).endTime, 7100u);
  }
}

TEST(StrokeRecorder, EndNeverFallsBelowStartAndClearRestartsTheClock) {
  StrokeSet set;
  set.SetTickSource(&FakeTick);
  Record(set, 1000, 1300);
  Record(set, 3000, 2500);  // the tick count went backwards
  EXPECT_EQ(set.GetStroke(1).startTime, 2000u);
  EXPECT_EQ(set.GetStroke(1).endTime, 2000u);

  set.Clear();
  EXPECT_EQ(set.GetStrokeCount(), 0u);
  EXPECT_FALSE(set.Clock().started);
  EXPECT_EQ(set.Clock().gap, 1000u);
  Record(set, 90000, 90010);
  EXPECT_EQ(set.GetStroke(0).startTime, 0u);
  EXPECT_EQ(set.GetStroke(0).endTime, 10u);
}

TEST(StrokeRecorder, HugeLoadedEndDoesNotWrapTheClock) {
  StrokeSet set;
  set.SetTickSource(&FakeTick);
  Stroke* s = set.AddStroke(0xFF00FF00, 2, kStrokePen);
  s->endTime = UINT64_MAX - 10;
  s->AddPoint(kPointDown, 1, 1);
  Record(set, 50, 80);
  EXPECT_EQ(set.GetStroke(1).startTime, UINT64_MAX);
  EXPECT_EQ(set.GetStroke(1).endTime, UINT64_MAX);
}
