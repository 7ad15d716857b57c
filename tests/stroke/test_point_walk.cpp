// The time-ordered point walk and the point-index queries of a stroke set.
#include <gtest/gtest.h>

#include <vector>

#include "stroke/StrokeSet.h"

using namespace libstroke;

namespace {

// Points carry their own origin: x is the index within the stroke and y the stroke's 1-based
// number in the set, so a walked point can be traced back. The last point is a move too, not an
// up.
Stroke* AddLine(StrokeSet& set, int points, uint64_t start, uint64_t end, int32_t kind = kStrokePen) {
  Stroke* s = set.AddStroke(0xFF000000, 2, kind);
  s->startTime = start;
  s->endTime = end;
  for (int i = 0; i < points; ++i) s->AddPoint(i == 0 ? kPointDown : kPointMove, float(i), float(set.GetStrokeCount()));
  return s;
}

struct Step {
  int result;
  float x, y;
  uint64_t due;
};

// Collects steps from the current position until NextPoint returns -1. The result is 1 on a
// stroke's first point and 0 on its later ones. Call SetRange and Rewind beforehand to choose
// where the walk begins.
std::vector<Step> Walk(StrokeSet& set) {
  std::vector<Step> steps;
  const Stroke* stroke;
  const StrokePoint* point;
  uint64_t due;
  int r;
  while ((r = set.NextPoint(&stroke, &point, &due)) != -1) steps.push_back({r, point->x, point->y, due});
  return steps;
}

}  // namespace

TEST(StrokeWalk, IndexQueriesOverStrokesOfThreeAndTwoPoints) {
  StrokeSet set;
  AddLine(set, 3, 0, 90);
  AddLine(set, 2, 0, 40);
  size_t offset = 99;
  EXPECT_EQ(set.GetPointCount(), 5u);
  // The first stroke holds indexes 0 to 2, so index 4 is offset 4 - 3 = 1 in the second.
  EXPECT_EQ(set.FindStroke(4, &offset), 1u);
  EXPECT_EQ(offset, 1u);
  offset = 99;
  // An index past the last point yields the stroke count, here 2, as the not-found value.
  EXPECT_EQ(set.FindStroke(5, &offset), 2u);
  EXPECT_EQ(offset, 99u);  // not written past the last point
  size_t first = 0, end = 0;
  set.GetStrokeSpan(3, &first, &end);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(end, 5u);
  set.GetStrokeSpan(2, &first, &end);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, 3u);
  // Past the end the span is empty and sits at the point count.
  set.GetStrokeSpan(7, &first, &end);
  EXPECT_EQ(first, 5u);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(set.ClampPointIndex(0, -1), 0u);
  EXPECT_EQ(set.ClampPointIndex(5, 1), 5u);
  EXPECT_EQ(set.ClampPointIndex(3, -2), 1u);
  // The extreme deltas check that index plus delta saturates at the ends instead of overflowing.
  EXPECT_EQ(set.ClampPointIndex(2, INT64_MAX), 5u);
  EXPECT_EQ(set.ClampPointIndex(2, INT64_MIN), 0u);
  EXPECT_EQ(set.PointsInFirstStrokes(1), 3u);
  EXPECT_EQ(set.PointsInFirstStrokes(9), 5u);
  size_t before = 0;
  set.PointsBefore(2, &before);
  EXPECT_EQ(before, 5u);
  // Times of points: 0, 30, 60 in the first stroke; past the end the last stroke's end.
  EXPECT_EQ(set.TimeAtPoint(0), 0u);
  EXPECT_EQ(set.TimeAtPoint(1), 30u);
  EXPECT_EQ(set.TimeAtPoint(2), 60u);
  // Point 4 is the second of two points in a 40-long stroke: 0 + 40 * 1 / 2 = 20.
  EXPECT_EQ(set.TimeAtPoint(4), 20u);
  uint64_t time = 0;
  // This is the end of the last stroke, not the latest end in the set, which would be 90.
  EXPECT_EQ(set.TimeAtPoint(5, &time), 40u);
  EXPECT_EQ(time, 40u);
  EXPECT_EQ(StrokeSet().TimeAtPoint(0), 0u);

  const size_t ten = 10;
  // A start beyond the five points is clamped to 5, which leaves an empty range.
  EXPECT_EQ(set.SetRange(&ten, nullptr), 5u);
  EXPECT_EQ(set.GetRangeStart(), 5u);
  EXPECT_EQ(set.GetRangeEnd(), 5u);
}

TEST(StrokeWalk, WalksPointsInOrderAcrossStrokesAndSkipsUnplayableOnes) {
  StrokeSet set;
  AddLine(set, 3, 0, 90);
  AddLine(set, 2, 0, 40, 2);  // kind 2: kept and counted, never played
  AddLine(set, 0, 0, 0);      // no points
  Stroke* hidden = AddLine(set, 1, 0, 10);
  hidden->visible = false;
  AddLine(set, 2, 0, 40, kStrokeEraser);
  set.SetRange(nullptr, nullptr);
  set.Rewind();
  const std::vector<Step> steps = Walk(set);
  ASSERT_EQ(steps.size(), 5u);
  // A point is due at the end of its share of the stroke, so three points over 90 give 30, 60, 90,
  // while TimeAtPoint gives the beginning of the share. y jumps from 1 to 5 because the three
  // strokes between are skipped.
  const Step expected[] = {{1, 0, 1, 30}, {0, 1, 1, 60}, {0, 2, 1, 90}, {1, 0, 5, 20}, {0, 1, 5, 40}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i].result, expected[i].result);
    EXPECT_EQ(steps[i].x, expected[i].x);
    EXPECT_EQ(steps[i].y, expected[i].y);
    EXPECT_EQ(steps[i].due, expected[i].due);
  }
  EXPECT_EQ(set.NextPoint(nullptr, nullptr, nullptr), -1);
  // Skipped strokes still count: 3 + 2 + 0 + 1 + 2 = 8. Point indexes therefore don't match walk
  // steps.
  EXPECT_EQ(set.GetPointCount(), 8u);
  EXPECT_EQ(set.FindStroke(4), 1u);
}

TEST(StrokeWalk, RangeInsideAStrokeTakesTheTimeOfItsFirstPoint) {
  StrokeSet set;
  AddLine(set, 4, 0, 400);
  AddLine(set, 4, 0, 40);
  // The end is exclusive: the range takes points 2 and 3 of the first stroke and 0 and 1 of the
  // second.
  const size_t start = 2, end = 6;
  set.SetRange(&start, &end);
  set.Rewind();
  // Point 2 of 4 in a 400-long stroke begins at 400 * 2 / 4 = 200, and this offset is subtracted
  // from the due times.
  EXPECT_EQ(set.GetTimeOffset(), 200u);
  const std::vector<Step> steps = Walk(set);
  ASSERT_EQ(steps.size(), 4u);
  // The walk enters the stroke at its third point, so no stroke start is reported.
  EXPECT_EQ(steps[0].result, 0);
  EXPECT_EQ(steps[0].due, 100u);  // 300 - 200
  EXPECT_EQ(steps[1].due, 200u);
  // The next stroke's timeline starts at 0 again: its points are due at once, never at
  // a time wrapped round below zero.
  EXPECT_EQ(steps[2].result, 1);
  EXPECT_EQ(steps[2].due, 0u);
  EXPECT_EQ(steps[3].due, 0u);
}

TEST(StrokeWalk, UntrustedTimesNeverOverflowOrRunBackwards) {
  StrokeSet set;
  AddLine(set, 3, 500, 100);  // end before start: no duration, every point due at once
  AddLine(set, 65535, 0, UINT64_MAX);  // duration x points beyond 64 bits
  const size_t three = 3;
  set.SetRange(nullptr, &three);
  set.Rewind();
  std::vector<Step> steps = Walk(set);
  ASSERT_EQ(steps.size(), 3u);
  // The points all sit at time 500, which is also the range's offset, so 500 - 500 = 0.
  for (const Step& step : steps) EXPECT_EQ(step.due, 0u);
  EXPECT_EQ(set.TimeAtPoint(2), 500u);

  set.SetRange(&three, nullptr);
  set.Rewind();
  steps = Walk(set);
  ASSERT_EQ(steps.size(), 65535u);
  // UINT64_MAX is an exact multiple of 65535, so the shares are equal whole numbers and the last
  // point lands exactly on the stroke's end.
  EXPECT_EQ(steps[0].due, UINT64_MAX / 65535);
  uint64_t previous = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    // A product that wrapped at 64 bits would show up here as a due time that fails to rise.
    ASSERT_GT(steps[i].due, previous) << i;
    previous = steps[i].due;
  }
  EXPECT_EQ(steps.back().due, UINT64_MAX);
  EXPECT_EQ(set.TimeAtPoint(4), UINT64_MAX / 65535);
}

TEST(StrokeWalk, RewindAfterNewStrokesSeesThem) {
  StrokeSet set;
  AddLine(set, 2, 0, 20);
  set.SetRange(nullptr, nullptr);
  set.Rewind();
  EXPECT_EQ(Walk(set).size(), 2u);
  AddLine(set, 3, 0, 30);
  set.LastStroke()->AddPoint(kPointUp, 9, 9);
  // The range is set again with a null end so that it reaches the new points: 2 + 3 + 1 = 6.
  set.SetRange(nullptr, nullptr);
  set.Rewind();
  EXPECT_EQ(Walk(set).size(), 6u);
  set.Clear();
  EXPECT_EQ(set.LastStroke(), nullptr);
  // Clear alone is enough to end the walk; no new SetRange or Rewind is needed.
  EXPECT_EQ(Walk(set).size(), 0u);
}
