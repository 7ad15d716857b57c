// The stroke file format: writer output, reader checks and round trips.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "stroke/FileMap.h"
#include "stroke/StrokeSet.h"
#include "stroke_bytes.h"
#include "support/stroke_share_drive.h"

using namespace libstroke;
using namespace strokebytes;

namespace {

// The check on Serialize is EXPECT, not ASSERT, because gtest's ASSERT macros return void and
// cannot stand in a function that returns a value. After a failure the caller still gets whatever
// bytes were written.
std::vector<uint8_t> Write(const StrokeSet& set) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(set.Serialize(out));
  return out;
}

// The result is handed back unchecked, since the refusal tests expect false. An empty vector
// reaches Parse as size 0, possibly with a null pointer.
bool Read(StrokeSet& set, const std::vector<uint8_t>& bytes) {
  return set.Parse(bytes.data(), bytes.size());
}

// A set that holds something, so a refusal shows that the old content is gone too.
void Preload(StrokeSet& set) {
  Stroke* s = set.AddStroke(0xFF00FF00, 2, kStrokePen);
  s->AddPoint(kPointDown, 1, 1);
}

}  // namespace

// The expected bytes are spelled out by hand. A round trip alone would pass if writer and reader
// shared the same mistake about the layout.
TEST(StrokeWriter, GoldenPenStrokeAndEmptyEraserStroke) {
  StrokeSet set;
  Stroke* pen = set.AddStroke(0xFF0000FF, 7.0f, kStrokePen);
  pen->endTime = 250;
  pen->AddPoint(kPointDown, 1.0f, 2.0f);
  pen->AddPoint(kPointMove, 3.5f, 4.5f);
  pen->AddPoint(kPointUp, 5.0f, 6.0f);
  // Four different colour bytes make a swapped order visible: 0x80123456 is alpha 80, blue 12,
  // green 34, red 56, and the file holds them as blue, green, red, alpha.
  Stroke* eraser = set.AddStroke(0x80123456, 18.0f, kStrokeEraser);
  eraser->startTime = 5000;
  eraser->endTime = 5000;

  // Numbers are little-endian. L counts what follows the chunk's 12-byte head: 32 bytes of fixed
  // fields plus the runs. A run's own length M counts its 2-byte point count plus 9 bytes per
  // point, so three points give 2 + 27 = 29 and an empty run gives 2.
  const std::vector<uint8_t> golden = {
      'S', 'T', 'R', 'K', 2, 0, 0, 0,
      // pen stroke: L = 32 + 12 + 27 = 71
      'O', 'P', 'R', 'T', 71, 0, 0, 0, 0, 0, 0, 0,
      0, 1, 0, 0, 0, 0,                    // operation, visible, reserved
      0x00, 0x00, 0xFF, 0xFF,              // blue, green, red, alpha
      0x00, 0x00, 0xE0, 0x40,              // width 7.0f
      0, 0,                                // kind, flag
      0, 0, 0, 0, 0, 0, 0, 0,              // start 0
      0xFA, 0, 0, 0, 0, 0, 0, 0,           // end 250
      'S', 'T', 29, 0, 0, 0, 0, 0, 0, 0, 3, 0,
      0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,  // down 1.0 2.0
      1, 0x00, 0x00, 0x60, 0x40, 0x00, 0x00, 0x90, 0x40,  // move 3.5 4.5
      2, 0x00, 0x00, 0xA0, 0x40, 0x00, 0x00, 0xC0, 0x40,  // up 5.0 6.0
      // eraser stroke without points: one empty run, L = 32 + 12
      'O', 'P', 'R', 'T', 44, 0, 0, 0, 0, 0, 0, 0,
      0, 1, 0, 0, 0, 0,
      0x12, 0x34, 0x56, 0x80,
      0x00, 0x00, 0x90, 0x41,              // width 18.0f
      1, 0,
      0x88, 0x13, 0, 0, 0, 0, 0, 0,        // start 5000
      0x88, 0x13, 0, 0, 0, 0, 0, 0,        // end 5000
      'S', 'T', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  EXPECT_EQ(Write(set), golden);
}

// Writing an empty set succeeds, yet reading the result gives false. A caller therefore cannot
// tell a drawing without strokes from a broken file by the result of Parse alone.
TEST(StrokeWriter, EmptySetIsTheBareStrkChunk) {
  StrokeSet set;
  const std::vector<uint8_t> expected = {'S', 'T', 'R', 'K', 0, 0, 0, 0};
  const std::vector<uint8_t> bytes = Write(set);
  EXPECT_EQ(bytes, expected);
  StrokeSet back;
  EXPECT_FALSE(Read(back, bytes));
  EXPECT_EQ(back.GetStrokeCount(), 0u);
}

// The point count of a run is 16 bits wide, so 65536 points are the smallest stroke that needs a
// second run. The reader makes a stroke of each run, which is why one stroke comes back as two.
TEST(StrokeWriter, LongStrokeSplitsIntoRunsOf65535AndReadsBackAsTwoStrokes) {
  StrokeSet set;
  Stroke* s = set.AddStroke(0xFF102030, 4.5f, kStrokeEraser);
  s->endTime = 65536;
  for (int i = 0; i < 65536; ++i) s->AddPoint(i == 0 ? kPointDown : kPointMove, float(i % 900), float(i % 500));
  const std::vector<uint8_t> bytes = Write(set);
  // The terms are the STRK chunk, the OPRT head, the fixed fields, two run heads of 12 bytes and
  // the points: 8 + 12 + 32 + 24 + 589824 = 589900.
  ASSERT_EQ(bytes.size(), 8u + 12 + 32 + 24 + 9 * 65536u);
  uint64_t length = 0;
  // The length field starts at byte 12, after the 8-byte STRK chunk and the 4-byte tag. It leaves
  // out its own 12-byte head, so it is 20 less than the file size here.
  std::memcpy(&length, &bytes[12], 8);
  EXPECT_EQ(length, 32u + 24 + 9 * 65536u);
  // The second run begins after the first run's head and its 65535 points, at byte 589879. Its
  // count sits 10 bytes in, behind the tag and the 8-byte length, and is 1 for the one point left
  // over.
  const size_t second = 8 + 44 + 12 + 9 * 65535;
  EXPECT_EQ(bytes[second], 'S');
  EXPECT_EQ(bytes[second + 1], 'T');
  EXPECT_EQ(bytes[second + 10], 1);

  StrokeSet back;
  ASSERT_TRUE(Read(back, bytes));
  ASSERT_EQ(back.GetStrokeCount(), 2u);
  EXPECT_EQ(back.GetStroke(0).points.size(), 65535u);
  EXPECT_EQ(back.GetStroke(1).points.size(), 1u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.GetStroke(i).colour, 0xFF102030u);
    EXPECT_EQ(back.GetStroke(i).width, 4.5f);
    EXPECT_EQ(back.GetStroke(i).kind, kStrokeEraser);
    EXPECT_EQ(back.GetStroke(i).endTime, 65536u);  // each run takes the chunk's times
  }
  // The last point carries on where the first run stopped: 65535 % 900 is 735. A reader that began
  // again at the first point would give 0.
  EXPECT_EQ(back.GetStroke(1).points[0].x, float(65535 % 900));
}

namespace {

// A classroom-sized drawing: every stroke's own colour, width, kind and duration.
StrokeSet LargeSet(int strokes, int points) {
  StrokeSet set;
  for (int i = 0; i < strokes; ++i) {
    // From stroke 254 on the product no longer fits in 24 bits and spills into the alpha byte, but
    // alpha is already 0xFF there and the OR leaves it so. Strokes 9, 19, 29 and so on are
    // erasers.
    Stroke* s = set.AddStroke(0xFF000000u | (i * 0x10305u), 1.0f + i % 12, i % 10 == 9 ? kStrokeEraser : kStrokePen);
    s->endTime = 300 + i;
    for (int k = 0; k < points; ++k)
      s->AddPoint(k == 0 ? kPointDown : (k == points - 1 ? kPointUp : kPointMove), 10.25f + (k * 4 + i) % 900,
                  20.5f + (i * 7) % 500 + k % 17);
  }
  return set;
}

// The same file, field by field from the test's own helpers.
std::vector<uint8_t> ExpectedBytes(const StrokeSet& set) {
  // Building the file a second way, without calling the writer, lets a large set be compared byte
  // for byte where a golden table would be far too long.
  std::vector<uint8_t> all = Strk(static_cast<uint32_t>(set.GetStrokeCount()));
  for (const Stroke& s : set.Strokes()) {
    Chunk c;
    // The colour is held as 0xAABBGGRR, so blue comes from bits 16 to 23 and red from the lowest
    // byte.
    c.blue = uint8_t(s.colour >> 16), c.green = uint8_t(s.colour >> 8), c.red = uint8_t(s.colour);
    c.alpha = uint8_t(s.colour >> 24);
    c.width = s.width;
    c.kind = uint8_t(s.kind);
    c.start = s.startTime;
    c.end = s.endTime;
    size_t done = 0;
    // The body must run once even for a stroke without points, because the writer gives such a
    // stroke one empty run. A plain while loop would leave the run out.
    do {
      // A stroke of 70000 points is cut into runs of 65535 and 4465.
      const size_t m = std::min<size_t>(s.points.size() - done, 65535);
      std::vector<Pt> run;
      for (size_t k = done; k < done + m; ++k) run.push_back(Pt{uint8_t(s.points[k].flag), s.points[k].x, s.points[k].y});
      const std::vector<uint8_t> st = StRun(run);
      c.body.insert(c.body.end(), st.begin(), st.end());
      done += m;
    } while (done < s.points.size());
    const std::vector<uint8_t> chunk = Oprt(c);
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  return all;
}

std::vector<uint8_t> WriteInPieces(const StrokeSet& set, size_t* pieces) {
  std::vector<uint8_t> out;
  *pieces = 0;
  // Returning true asks for the next piece. The bytes are copied within the call, so nothing here
  // depends on how long the writer keeps its buffer.
  EXPECT_TRUE(set.SerializeTo([&](const uint8_t* bytes, size_t size) {
    ++*pieces;
    out.insert(out.end(), bytes, bytes + size);
    return true;
  }));
  return out;
}

}  // namespace

TEST(StrokeWriter, ALargeSetIsTheSameFileWholeAndInPiecesAndReadsBackToTheSameBytes) {
  const StrokeSet set = LargeSet(300, 200);
  const std::vector<uint8_t> whole = Write(set);
  // Each of the 300 strokes takes 12 + 32 + 12 + 9 * 200 = 1856 bytes, so with the STRK chunk the
  // file has 556808. SerializedSize must agree with the bytes really written.
  EXPECT_EQ(whole.size(), set.SerializedSize());
  EXPECT_EQ(whole, ExpectedBytes(set));
  size_t pieces = 0;
  EXPECT_EQ(WriteInPieces(set, &pieces), whole);
  // Guards the comparison above it: if the set fitted in one piece, joining pieces would not be
  // exercised.
  EXPECT_GT(pieces, 1u);
  StrokeSet back;
  ASSERT_TRUE(Read(back, whole));
  // The bytes can match because these strokes start at 0, have a duration above 0 and fit in one
  // run. Otherwise the reader would rebase the times, fill in 20 ms per point or split the stroke.
  EXPECT_EQ(Write(back), whole);

  // One stroke longer than a piece and than a run, and one without points.
  StrokeSet odd;
  // This set is compared with the expected bytes but not read back, as its 70000 points would
  // return as two strokes.
  Stroke* longest = odd.AddStroke(0xFF112233, 3, kStrokePen);
  for (int i = 0; i < 70000; ++i) longest->AddPoint(kPointMove, float(i % 957), float(i % 522));
  odd.AddStroke(0xFF000000, 1, kStrokeEraser);
  const std::vector<uint8_t> oddWhole = Write(odd);
  EXPECT_EQ(oddWhole.size(), odd.SerializedSize());
  EXPECT_EQ(oddWhole, ExpectedBytes(odd));
  EXPECT_EQ(WriteInPieces(odd, &pieces), oddWhole);
}

TEST(StrokeWriter, AnOutputThatRefusesStopsTheWriting) {
  const StrokeSet set = LargeSet(300, 200);
  int calls = 0;
  // The callback accepts the first piece and refuses the second. The count of 2 then shows that no
  // further piece was offered. The set has to be big enough for at least two pieces, or the
  // refusal would not be reached.
  EXPECT_FALSE(set.SerializeTo([&](const uint8_t*, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(StrokeFile, RoundTripKeepsKindsColoursFlagsAndPoints) {
  StrokeSet set;
  Stroke* pen = set.AddStroke(0x7F0A0B0C, 2.5f, kStrokePen);
  pen->startTime = 100;
  pen->endTime = 350;
  pen->AddPoint(kPointDown, -1.5f, 0.25f);
  // Coordinates outside the drawing area and fractions must survive. They are stored as raw 4-byte
  // floats, so exact comparison is right here.
  pen->AddPoint(kPointMove, 932.75f, 545.5f);
  pen->AddPoint(kPointUp, 3, 4);
  pen->AddPoint(7, 5, 6);  // an unknown flag is kept as it is
  Stroke* eraser = set.AddStroke(0xFFAC6824, 27.0f, kStrokeEraser);
  eraser->startTime = eraser->endTime = 900;
  eraser->AddPoint(kPointDown, 10, 10);  // a single point
  // Kind 2 is neither pen (0) nor eraser (1), and the reader keeps it as it is instead of refusing
  // the file.
  Stroke* odd = set.AddStroke(0xFF000000, 1, 2);
  odd->AddPoint(kPointDown, 1, 1);

  StrokeSet back;
  ASSERT_TRUE(Read(back, Write(set)));
  ASSERT_EQ(back.GetStrokeCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Stroke& a = set.GetStroke(i);
    const Stroke& b = back.GetStroke(i);
    EXPECT_EQ(b.colour, a.colour);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.kind, a.kind);
    EXPECT_EQ(b.operation, 0);
    EXPECT_TRUE(b.visible);
    // An ASSERT, because the loop below indexes both point lists by the first one's size.
    ASSERT_EQ(b.points.size(), a.points.size());
    for (size_t k = 0; k < a.points.size(); ++k) {
      EXPECT_EQ(b.points[k].flag, a.points[k].flag);
      EXPECT_EQ(b.points[k].x, a.points[k].x);
      EXPECT_EQ(b.points[k].y, a.points[k].y);
    }
  }
  // Each stroke's timeline starts at 0; equal times give 20 ms per point.
  EXPECT_EQ(back.GetStroke(0).startTime, 0u);
  // The stroke was written with times 100 to 350, and the reader moves the start to 0 while
  // keeping the duration of 250.
  EXPECT_EQ(back.GetStroke(0).endTime, 250u);
  EXPECT_EQ(back.GetStroke(1).endTime, 20u);
  // Writing what was read gives the same bytes, apart from the rebased times.
  StrokeSet again;
  // The first reading has already rebased the times, so a second round changes nothing. Comparing
  // with the bytes of the first set would fail on the times.
  ASSERT_TRUE(Read(again, Write(back)));
  EXPECT_EQ(Write(again), Write(back));
}

TEST(StrokeReader, DurationsAndAcceptedOddities) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool result;
    // The length of this list is also the number of strokes expected, and ends needs an entry for
    // each of them.
    std::vector<size_t> pointsPerStroke;
    std::vector<uint64_t> ends;
  };
  Chunk equal;
  // Equal times carry no duration, so the reader makes one up from the points: 7 * 20 ms = 140.
  equal.start = equal.end = 77;
  equal.body = StRun(Line(7));
  Chunk timed;
  timed.start = 1000;
  timed.end = 1600;
  timed.body = StRun(Line(4));
  Chunk backwards;  // end before start: no duration, never a wrapped one
  backwards.start = 1600;
  backwards.end = 1000;
  backwards.body = StRun(Line(4));
  Chunk huge;  // duration x points would overflow 64 bits
  huge.start = 0;
  // With 3 points the product exceeds 64 bits, and the reader falls back to a duration of 0. The
  // limit depends on the point count, so one point may keep even the largest duration.
  huge.end = UINT64_MAX / 2;
  huge.body = StRun(Line(3));
  Chunk maxSingle;  // one point: the whole range multiplies by 1 at most
  maxSingle.start = 0;
  maxSingle.end = UINT64_MAX;
  maxSingle.body = StRun(Line(1));
  Chunk twoRuns;
  twoRuns.start = 10;
  twoRuns.end = 40;
  twoRuns.red = 0x11;
  // Both runs get the whole duration of the chunk, 40 - 10 = 30. It is not shared out between
  // them.
  twoRuns.body = Cat({StRun(Line(2)), StRun(Line(3))});
  Chunk emptyRun;
  // A run without points adds no stroke, but the file still counts as read. That differs from a
  // file with no run at all, which gives false.
  emptyRun.body = StRun({});
  Chunk otherSub;  // an unknown sub-record is stepped over by its length
  // The length of an unknown sub-record counts its own 4 bytes but not the 2-byte tag: 7 is 4 plus
  // 3 zeros, so the step is 9 bytes in all.
  otherSub.body = Cat({Bytes().Tag("XY").U32(7).Zeros(3).data, StRun(Line(2))});
  Chunk otherSubPastEnd;  // ... and one claiming more than the chunk ends the chunk
  otherSubPastEnd.body = Cat({StRun(Line(2)), Bytes().Tag("XY").U32(1000).Zeros(4).data});
  Chunk skipped;
  skipped.operation = 3;
  skipped.body = StRun(Line(2));
  Chunk hidden;
  hidden.visible = 0;
  hidden.body = StRun(Line(2));
  Chunk zeroTail;  // 56-byte chunk whose last 12 bytes are zero
  zeroTail.body = std::vector<uint8_t>(12, 0);

  // Chunks of an unknown type work like unknown sub-records: N counts its own 4 bytes, so N = 4
  // means no content and 8 bytes in all. One that runs past the data ends the reading without
  // losing the strokes before it. Where neither time is set above, the expected end of 100 comes
  // from the helper's default times.
  const Case cases[] = {
      {"shorter than 8 bytes", {'S', 'T', 'R', 'K', 1, 0, 0}, false, {}, {}},
      {"nothing", {}, false, {}, {}},
      {"only STRK", Strk(5), false, {}, {}},
      {"equal times: 20 ms per point", Cat({Strk(1), Oprt(equal)}), true, {7}, {140}},
      {"timed 1000..1600", Cat({Strk(1), Oprt(timed)}), true, {4}, {600}},
      {"end before start", Cat({Strk(1), Oprt(backwards)}), true, {4}, {0}},
      {"overflowing duration", Cat({Strk(1), Oprt(huge)}), true, {3}, {0}},
      {"largest duration of one point", Cat({Strk(1), Oprt(maxSingle)}), true, {1}, {UINT64_MAX}},
      {"two runs", Cat({Strk(1), Oprt(twoRuns)}), true, {2, 3}, {30, 30}},
      {"empty run", Cat({Strk(1), Oprt(emptyRun)}), true, {}, {}},
      {"unknown sub-record", Cat({Strk(1), Oprt(otherSub)}), true, {2}, {100}},
      {"sub-record past chunk end", Cat({Strk(1), Oprt(otherSubPastEnd)}), true, {2}, {100}},
      {"skipped operation", Cat({Strk(1), Oprt(skipped)}), false, {}, {}},
      {"hidden stroke", Cat({Strk(1), Oprt(hidden)}), false, {}, {}},
      {"56 bytes of zero tail", Cat({Strk(1), Oprt(zeroTail)}), false, {}, {}},
      {"other chunk of N = 4 is 8 bytes",
       Cat({Bytes().Tag("ABCD").U32(4).data, Strk(1), Oprt(timed)}), true, {4}, {600}},
      {"other chunk past the end stops reading",
       Cat({Strk(1), Oprt(timed), Bytes().Tag("ABCD").U32(0xFFFFFFFF).Zeros(4).data}), true, {4}, {600}},
      {"later STRK replaces the count",
       Cat({Strk(0), Strk(1), Oprt(timed)}), true, {4}, {600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeSet set;
    Preload(set);
    EXPECT_EQ(Read(set, c.bytes), c.result);
    // The preloaded stroke must be gone in the accepted cases too, so the count would be one too
    // high if Parse added to the old content. ASSERT protects the indexing below.
    ASSERT_EQ(set.GetStrokeCount(), c.pointsPerStroke.size());
    for (size_t i = 0; i < c.pointsPerStroke.size(); ++i) {
      EXPECT_EQ(set.GetStroke(i).points.size(), c.pointsPerStroke[i]);
      EXPECT_EQ(set.GetStroke(i).startTime, 0u);
      EXPECT_EQ(set.GetStroke(i).endTime, c.ends[i]);
    }
  }
}

// Unlike the oddities accepted above, damage to an OPRT chunk or to a run, or more OPRT chunks
// than declared, refuses the file. Good strokes read before the damage are dropped as well.
TEST(StrokeReader, BrokenFilesAreRefusedWhole) {
  Chunk good;
  good.body = StRun(Line(3));
  Chunk skipped = good;
  skipped.operation = 1;
  Chunk short43;  // 55 bytes: L = 43
  // The smallest valid chunk has L = 44, the fixed fields and one empty run head. With 11 bytes of
  // body L is 43, one short.
  short43.body = std::vector<uint8_t>(11, 0);
  Chunk longer;  // L runs past the data
  longer.body = StRun(Line(2));
  longer.lengthDelta = 1;
  Chunk hugeLength = good;  // L so large that adding it to a pointer would wrap
  hugeLength.length = UINT64_MAX - 5;
  Chunk length33 = good;  // right in its low 32 bits, which a 32-bit build must not truncate to
  // 71 is the true L of three points: 32 + 12 + 27. If the upper half were cut off, the chunk
  // would look correct.
  length33.length = (1ull << 32) + 71;
  Chunk badCount;  // M != 2 + 9n
  badCount.body = StRun(Line(3), 0, 1);
  Chunk badLength;
  // M is 9 too large for three points, and 9 spare bytes follow so that the run still lies inside
  // the chunk. The refusal can then come only from M disagreeing with the point count.
  badLength.body = Cat({StRun(Line(3), 9), Bytes().Zeros(9).data});
  Chunk runPastChunk;  // M fits the data but not the chunk
  runPastChunk.body = StRun(Line(3));
  // L drops from 71 to 62 while the run still needs its full size. The bytes do exist in the file,
  // since another chunk follows, so a check against the end of the data alone would miss this.
  runPastChunk.lengthDelta = -9;
  Chunk hugeRun;
  // The cast turns this into -101, which leaves M close to the top of the unsigned range. Adding
  // such an M to a position would wrap to a place before it and could slip past a plain end check.
  hugeRun.body = StRun(Line(3), static_cast<int64_t>(UINT64_MAX - 100));
  Chunk hugeRun33;
  hugeRun33.body = StRun(Line(3), static_cast<int64_t>(1ull << 32));
  Chunk runBelow2;
  // M must cover at least the 2-byte count. With M = 1, subtracting 2 to get the size of the
  // points would wrap to a huge number.
  runBelow2.body = Bytes().Tag("ST").U64(1).U16(0).data;
  Chunk runHeadCut;  // 8 bytes left in the chunk: an ST head needs 10
  // The XY record before the run brings L to 50, above the minimum of 44. The chunk itself is thus
  // acceptable, and what fails is the cut run head.
  runHeadCut.body = Bytes().Tag("XY").U32(8).Zeros(4).Tag("ST").U32(0).U16(0).data;
  const std::vector<uint8_t> oprtHeadCut = Bytes().Tag("OPRT").U32(44).U16(0).data;  // 10 bytes

  // There is no result column, since each row must be refused. In the row with three chunks after
  // STRK 2, the skipped chunk still uses up one of the declared two, so the third is one too many.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count 0 then OPRT", Cat({Strk(0), Oprt(good)})},
      {"no STRK before OPRT", Oprt(good)},
      {"three OPRT after STRK 2, first skipped", Cat({Strk(2), Oprt(skipped), Oprt(good), Oprt(good)})},
      {"OPRT of 55 bytes", Cat({Strk(1), Oprt(short43)})},
      {"OPRT longer than the data", Cat({Strk(1), Oprt(longer)})},
      {"OPRT length that wraps", Cat({Strk(1), Oprt(hugeLength)})},
      {"OPRT head cut", Cat({Strk(1), oprtHeadCut})},
      {"point count does not match M", Cat({Strk(1), Oprt(badCount)})},
      {"M does not match the points", Cat({Strk(1), Oprt(badLength)})},
      {"run passes the chunk end", Cat({Strk(2), Oprt(runPastChunk), Oprt(good)})},
      {"run length that wraps", Cat({Strk(1), Oprt(hugeRun)})},
      {"run length beyond 32 bits", Cat({Strk(1), Oprt(hugeRun33)})},
      {"OPRT length beyond 32 bits", Cat({Strk(1), Oprt(length33)})},
      {"run length below 2", Cat({Strk(1), Oprt(runBelow2)})},
      {"run head cut", Cat({Strk(1), Oprt(runHeadCut)})},
      {"bad run after good strokes", Cat({Strk(3), Oprt(good), Oprt(good), Oprt(badCount)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeSet set;
    Preload(set);
    EXPECT_FALSE(Read(set, c.bytes));
    EXPECT_EQ(set.GetStrokeCount(), 0u);
    EXPECT_EQ(set.GetPointCount(), 0u);
  }
}

TEST(StrokeReader, DeclaredCountReservesOnlyWhatTheDataCanHold) {
  // A count of 4 billion strokes in an 8-byte file must not try to reserve them.
  StrokeSet set;
  const std::vector<uint8_t> bytes = Strk(0xFFFFFFFF);
  EXPECT_FALSE(Read(set, bytes));
  Chunk good;
  good.body = StRun(Line(2));
  // The declared count is an upper limit and not a promise: one stroke under a count of 4 billion
  // is accepted.
  EXPECT_TRUE(Read(set, Cat({Strk(0xFFFFFFFF), Oprt(good)})));
  EXPECT_EQ(set.GetStrokeCount(), 1u);
}

TEST(StrokeFile, OpenMapsAFileAndRefusesMissingOrEmptyOnes) {
  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  // GetTempPathW returns a folder ending in a backslash, so the name can be appended directly.
  const std::wstring path = std::wstring(folder) + L"strk_test_open.stk";
  StrokeSet set;
  Stroke* s = set.AddStroke(0xFF0000FF, 3, kStrokePen);
  s->endTime = 30;
  s->AddPoint(kPointDown, 1, 2);
  s->AddPoint(kPointUp, 3, 4);
  const std::vector<uint8_t> bytes = Write(set);

  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  // The handle was opened without sharing, so it has to be closed before Open can read the file.
  CloseHandle(file);

  StrokeSet back;
  EXPECT_TRUE(back.Open(path.c_str()));
  EXPECT_EQ(back.GetPointCount(), 2u);

  // CREATE_ALWAYS cuts the existing file to 0 bytes. This also needs the earlier Open to have let
  // go of the file. Windows refuses to map an empty file, so Open has to report that as a failure.
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(file);
  EXPECT_FALSE(back.Open(path.c_str()));
  EXPECT_EQ(back.GetStrokeCount(), 0u);
  DeleteFileW(path.c_str());
  // The failed open has just emptied the set, so it is filled again. Otherwise the missing file
  // could not show that old content is dropped.
  Preload(back);
  EXPECT_FALSE(back.Open(path.c_str()));
  EXPECT_EQ(back.GetStrokeCount(), 0u);
}

TEST(StrokeFile, FileMapShowsTheWholeFileAndIsClosedAfterAFailure) {
  // Callers read the view and the size directly, also after a failed open.
  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring path = std::wstring(folder) + L"strk_test_map.bin";
  const std::string text = "STRK\x01\x02\x03 and more";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);

  FileMap map;
  ASSERT_TRUE(map.Open(path.c_str()));
  // Must hold before the next check, which reads m_size bytes from the view.
  ASSERT_EQ(map.m_size, text.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.m_view), map.m_size), text);
  // Mapped for reading only: others may read the file but not replace it meanwhile.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // This open permits other readers, so it does not clash with the map's read access. The refusal
  // comes from the sharing mode FileMap chose for its own handle.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

  // Opening again on a map that is in use must first close the old file. The closed state differs
  // by field: m_file is INVALID_HANDLE_VALUE, m_mapping is null.
  EXPECT_FALSE(map.Open((path + L".missing").c_str()));
  EXPECT_EQ(map.m_view, nullptr);
  EXPECT_EQ(map.m_size, 0u);
  EXPECT_EQ(map.m_file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(map.m_mapping, nullptr);
  // The first file was let go by the failed open.
  EXPECT_TRUE(DeleteFileW(path.c_str())) << GetLastError();
}

namespace {

// A stroke file in the temporary folder, whose drive stands in for the school share.
class StrokeFileOnShare : public ::testing::Test {
 protected:
  void SetUp() override {
    StrokeSet set;
    Stroke* s = set.AddStroke(0xFF0000FF, 3, kStrokePen);
    s->endTime = 30;
    s->AddPoint(kPointDown, 1, 2);
    s->AddPoint(kPointMove, 2, 3);
    s->AddPoint(kPointUp, 3, 4);
    bytes_ = Write(set);
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, bytes_.data(), DWORD(bytes_.size()), &written, nullptr);
    CloseHandle(file);
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }

  // Static, because it runs in a member initializer while the fixture is still being built.
  static std::wstring TempPath() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"strk_test_share.stk";
  }

  // Must stay declared before share_, which is built from it. Members are initialized in order of
  // declaration.
  std::wstring path_ = TempPath();
  std::vector<uint8_t> bytes_;
  StrokeShareDriveSeams share_{path_};
};

}  // namespace

TEST(StrokeFileShare, UncNamesAndRemoteDrivesAreShares) {
  StrokeShareDriveSeams share(L"Z:\\");
  // The rows cover both slash directions, either case of UNC and of the drive letter, and the
  // long-path prefix. UNCLE shows that the name after the prefix must match as a whole, not just
  // begin with UNC.
  struct Case {
    const wchar_t* path;
    bool share;
  } cases[] = {
      {L"\\\\server\\share\\U000012\\1.stk", true},
      {L"//server/share/U000012/1.stk", true},
      {L"\\\\?\\UNC\\server\\share\\1.stk", true},
      {L"\\\\?\\unc\\server\\share\\1.stk", true},
      {L"Z:\\pb_img\\1.stk", true},
      {L"z:\\pb_img\\1.stk", true},
      {L"\\\\?\\Z:\\pb_img\\1.stk", true},
      {L"C:\\pb_img\\1.stk", false},
      {L"\\\\?\\C:\\pb_img\\1.stk", false},
      {L"\\\\.\\C:\\pb_img\\1.stk", false},
      {L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-000000000000}\\1.stk", false},
      {L"\\\\?\\UNCLE\\1.stk", false},
      {L"\\pb_img\\1.stk", false},  // the current drive: made full before it is asked
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSharePath(c.path, &StrokeShareDriveSeams::DriveType), c.share) << c.path;
  EXPECT_FALSE(IsSharePath(nullptr, &StrokeShareDriveSeams::DriveType));
}

TEST_F(StrokeFileOnShare, IsReadWholeInOneReadAndNotHeld) {
  FileMap map;
  ASSERT_TRUE(map.Open(path_.c_str()));
  EXPECT_EQ(1, share_.ReadCount());
  EXPECT_EQ(nullptr, map.m_mapping) << "not mapped";
  EXPECT_EQ(INVALID_HANDLE_VALUE, map.m_file) << "the share's file is not held";
  // std::equal below reads as many bytes from the view as bytes_ holds, so the sizes have to agree
  // first.
  ASSERT_EQ(bytes_.size(), map.m_size);
  EXPECT_TRUE(std::equal(bytes_.begin(), bytes_.end(), map.m_view));
  // Another PC may replace the file while its bytes are in use here.
  EXPECT_TRUE(DeleteFileW(path_.c_str())) << GetLastError();
  // Comparing again after the file is deleted shows that the map holds its own copy of the bytes.
  EXPECT_TRUE(std::equal(bytes_.begin(), bytes_.end(), map.m_view));
  map.Close();
  EXPECT_EQ(nullptr, map.m_view);
  EXPECT_EQ(0u, map.m_size);
}

TEST_F(StrokeFileOnShare, RelativePathReachesTheShareAndALocalDriveKeepsTheMapping) {
  // The current directory belongs to the whole process. It is saved here and put back before the
  // first check, so a failing check cannot leave later tests in another folder.
  wchar_t current[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, current);
  const std::wstring folder = path_.substr(0, path_.find_last_of(L'\\'));
  SetCurrentDirectoryW(folder.c_str());
  StrokeSet set;
  // A bare name shows no drive, so the share is recognized only once the path has been made full.
  // The read count of 1 below proves that the share's way was taken.
  const bool opened = set.Open(L"strk_test_share.stk");
  SetCurrentDirectoryW(current);
  EXPECT_TRUE(opened);
  EXPECT_EQ(3u, set.GetPointCount());
  EXPECT_EQ(1, share_.ReadCount());

  // With no drive marked as remote, the same file is mapped again, and the read count stays at 1
  // because mapping does not go through the counted read.
  share_.SetRemoteDrive(0);
  FileMap map;
  ASSERT_TRUE(map.Open(path_.c_str()));
  EXPECT_NE(nullptr, map.m_mapping);
  EXPECT_EQ(1, share_.ReadCount());
}

TEST_F(StrokeFileOnShare, FileCutShortOrDroppedWhileReadFailsWithNothingKept) {
  // Short ends the read before the whole file has arrived, Dropped makes it fail. Both must leave
  // the map closed, with no partial bytes to be taken for a file.
  for (StrokeShareDriveSeams::Read read : {StrokeShareDriveSeams::Read::Short, StrokeShareDriveSeams::Read::Dropped}) {
    share_.SetRead(read);
    FileMap map;
    EXPECT_FALSE(map.Open(path_.c_str())) << int(read);
    EXPECT_EQ(nullptr, map.m_view);
    EXPECT_EQ(0u, map.m_size);
    EXPECT_EQ(INVALID_HANDLE_VALUE, map.m_file);
    StrokeSet set;
    Preload(set);
    EXPECT_FALSE(set.Open(path_.c_str()));
    EXPECT_EQ(0u, set.GetStrokeCount());
    // The next try reads the file as it now is.
    share_.SetRead(StrokeShareDriveSeams::Read::Whole);
    EXPECT_TRUE(set.Open(path_.c_str()));
    // Three points, not four: the preloaded point does not come back with the successful retry on
    // the same set.
    EXPECT_EQ(3u, set.GetPointCount());
  }
}
