// The plain readers: questionnaire chunks, answer strings, result data, the result
// server's frames and replies, and the conversion's copy walk.
#include <gtest/gtest.h>

#include "librvd/EnqueteConvertWalk.h"
#include "librvd/EnqueteParse.h"
#include "librvd/ResultProtocol.h"
#include "support/enquete_fixtures.h"

using namespace enquete_fixtures;

namespace {

// The pointer is valid only as long as the string lives unchanged; a temporary lasts to the end of
// the full expression that holds the call.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(EnqueteParse, FormReadsFieldsAndChoices) {
  // The question and each choice have several bytes per character, so the comparisons below also
  // show that the texts come through byte for byte.
  std::string p = FormPayload(600, 200, true, 'b', "好きな色は？", {"赤", "青", "緑"});
  enquete::FormChunk form;
  ASSERT_TRUE(enquete::ParseFormChunk(Bytes(p), p.size(), form));
  EXPECT_EQ(600, form.requestedWidth);
  EXPECT_EQ(200, form.requestedHeight);
  EXPECT_EQ(1, form.multiple);
  EXPECT_EQ('b', form.questionId);
  EXPECT_EQ("好きな色は？", form.question);
  EXPECT_EQ((std::vector<std::string>{"赤", "青", "緑"}), form.choices);
}

// Parsing fails when the count promises more texts than there are, but a smaller count just leaves
// the rest unread. Payloads with embedded zero bytes are given with their length, because a plain
// literal would end at the first one. In the nine-byte case the question's NUL is the last byte,
// so nothing is left for the count.
TEST(EnqueteParse, FormFailuresAndTheLastNulRule) {
  struct Case {
    const char* name;
    std::string payload;
    bool parses;
    size_t choices;
  } cases[] = {
      {"count above the texts", FormPayload(0, 0, false, 'a', "Q", {"one"}, 2), false, 0},
      {"no choices is valid", FormPayload(0, 0, false, 'a', "Q", {}), true, 0},
      {"bytes after the last NUL are ignored", FormPayload(0, 0, false, 'a', "Q", {"x", "y"}) + "zz", true, 2},
      {"count byte missing", std::string("\0\0\0\0\0\0aQ\0", 9), false, 0},
      {"seven bytes are too few", std::string("\0\0\0\0\0\0\0", 7), false, 0},
      {"no NUL at all", std::string("abcdefghijkl"), false, 0},
      {"count below the texts reads only count", FormPayload(0, 0, false, 'a', "Q", {"x", "y"}, 1), true, 1},
  };
  for (const Case& c : cases) {
    enquete::FormChunk form;
    EXPECT_EQ(c.parses, enquete::ParseFormChunk(Bytes(c.payload), c.payload.size(), form)) << c.name;
    // The number of choices is compared only after a successful parse; the form's content after a
    // failure is not tested.
    if (c.parses) {
      EXPECT_EQ(c.choices, form.choices.size()) << c.name;
    }
  }
}

// A letter opens its question's part and each digit after it names a choice, counted from 1. In
// "a12b3" question a has choices 1 and 2 and question b has choice 3. In "ca2a1" the first a leads
// to choice 2, and the later a1 is not read. A 0 names no choice.
TEST(EnqueteParse, AnswerStringChecksChoicesOfItsQuestion) {
  struct Case {
    const char* answer;
    int id;
    size_t count;
    std::vector<bool> checked;
  } cases[] = {
      {"a12b3", 'a', 3, {true, true, false}},
      {"a12b3", 'b', 3, {false, false, true}},
      {"a13", 'a', 2, {true, false}},  // 3 is above the count
      {"b2", 'a', 2, {false, false}},
      {"a0", 'a', 2, {false, false}},
      {"", 'a', 2, {false, false}},
      {"a1x2", 'a', 2, {true, false}},  // reading stops at the first non-digit
      {"ca2a1", 'a', 2, {false, true}},  // the first occurrence counts
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.checked, enquete::CheckedChoices(c.answer, c.id, c.count)) << c.answer;
}

// With both requested sides given, the form is scaled by the smaller of the two ratios: 150x100
// into 600x200 gives min(4, 2) = 2, so 300x200. Otherwise it is only shrunk to fit 480x320:
// 960x320 gives min(0.5, 1) = 0.5, so 480x160.
TEST(EnqueteParse, FormSizeFitsRequestedOrShrinksInto480By320) {
  struct Case {
    int nw, nh, rw, rh, w, h;
  } cases[] = {
      {240, 160, 0, 0, 240, 160},    // fits: kept, never grown
      {960, 320, 0, 0, 480, 160},    // shrunk to 480 wide
      {300, 200, 600, 200, 300, 200},  // requested: s = 1
      {150, 100, 600, 200, 300, 200},  // requested: grows
      {400, 100, 600, 0, 400, 100},  // one side only: not a request
  };
  for (const Case& c : cases) {
    // Both sizes start at 0, which no case expects, so a result that was not written shows up.
    int w = 0, h = 0;
    enquete::FitFormSize(c.nw, c.nh, c.rw, c.rh, w, h);
    EXPECT_EQ(c.w, w) << c.nw << "x" << c.nh;
    EXPECT_EQ(c.h, h) << c.nw << "x" << c.nh;
  }
}

TEST(EnqueteParse, ResultChunkAndFailures) {
  std::string p = ResultPayload(1, 'c', "集計", {"はい", "いいえ"});
  enquete::ResultChunk chart;
  ASSERT_TRUE(enquete::ParseResultChunk(Bytes(p), p.size(), chart));
  EXPECT_EQ(1, chart.kind);
  EXPECT_EQ('c', chart.questionId);
  EXPECT_EQ("集計", chart.title);
  EXPECT_EQ(2u, chart.choices.size());
  // A kind of 7 does not make the chunk fail; it is read as kind 1.
  std::string kind7 = ResultPayload(7, 'a', "T", {"x"});
  ASSERT_TRUE(enquete::ParseResultChunk(Bytes(kind7), kind7.size(), chart));
  EXPECT_EQ(1, chart.kind);

  // The count says 3 but only one choice text follows, so the chunk is refused.
  std::string shortCount = ResultPayload(0, 'a', "T", {"x"}, 3);
  EXPECT_FALSE(enquete::ParseResultChunk(Bytes(shortCount), shortCount.size(), chart));
  // The title's NUL is the last byte, which leaves no count byte.
  std::string noCount("\0a\0", 3);
  EXPECT_FALSE(enquete::ParseResultChunk(Bytes(noCount), noCount.size(), chart));
  EXPECT_FALSE(enquete::ParseResultChunk(Bytes(std::string("\0\0", 2)), 2, chart));
}

// Slashes separate the questions and dots the counts, so question b reads the second section.
// Reading ends at the first number that is empty, too large or followed by a foreign character,
// and that number is not stored: "4x2" gives no count at all, and "1..2" keeps the 1 but never
// reaches the 2.
TEST(EnqueteParse, ResultDataCounts) {
  struct Case {
    const char* data;
    int id;
    std::vector<uint32_t> counts;
  } cases[] = {
      {"3.5.2/1.0.4", 'a', {3, 5, 2}},
      {"3.5.2/1.0.4", 'b', {1, 0, 4}},
      {"3.5.2/1.0.4", 'c', {0, 0, 0}},  // no third section
      {"4x2", 'a', {0, 0, 0}},          // a letter inside a number stops the reading
      {"1.2", 'a', {1, 2, 0}},          // short data
      {"1.2.3.4", 'a', {1, 2, 3}},      // more counts than choices
      {"/7.8", 'a', {7, 8, 0}},         // one leading slash is skipped
      {" ", 'a', {0, 0, 0}},            // a failed request leaves one space
      {"1.4294967296.3", 'a', {1, 0, 0}},  // a count beyond 32 bits ends the reading
      {"4294967295.1", 'a', {4294967295u, 1, 0}},
      {"1..2", 'a', {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The vector's size tells the reader how many choices there are, and the zeros stay wherever
    // the data give no count.
    std::vector<uint32_t> counts(3, 0);
    enquete::ReadResultCounts(c.data, c.id, counts);
    EXPECT_EQ(c.counts, counts) << c.data << " " << char(c.id);
  }
}

TEST(EnqueteParse, RatiosStayWithinOneAndPieOrderIsStable) {
  // The total is 1 + 0 + 4 = 5, so the ratios are 1/5, 0 and 4/5.
  std::vector<float> r = enquete::ResultRatios({1, 0, 4});
  EXPECT_FLOAT_EQ(0.2f, r[0]);
  EXPECT_FLOAT_EQ(0.0f, r[1]);
  EXPECT_FLOAT_EQ(0.8f, r[2]);
  // The total is 8589934590. In 32 bits it would wrap to 4294967294, and each ratio would come out
  // near 1 instead of 0.5.
  r = enquete::ResultRatios({4294967295u, 4294967295u});  // the total needs 64 bits
  EXPECT_FLOAT_EQ(0.5f, r[0]);
  // A total of zero must give zeros and not a division by zero.
  EXPECT_EQ((std::vector<float>{0, 0}), enquete::ResultRatios({0, 0}));
  // The result lists choice indexes by falling count: 5 is at index 1, 3 at index 0, 2 at index 2.
  // Equal counts keep their order, so {1, 4, 1, 4} gives 1, 3, 0, 2.
  EXPECT_EQ((std::vector<size_t>{1, 0, 2}), enquete::PieOrder({3, 5, 2}));
  EXPECT_EQ((std::vector<size_t>{0, 1, 2}), enquete::PieOrder({2, 2, 2}));
  EXPECT_EQ((std::vector<size_t>{1, 3, 0, 2}), enquete::PieOrder({1, 4, 1, 4}));
}

// The request takes the last folder and the file name without its last extension, so "sheet
// 2.v1.rvd" loses only ".rvd". A path without a folder leaves that name empty, which shows as two
// blanks in a row.
TEST(ResultProtocol, RequestNamesTheNotesFolderAndFile) {
  struct Case {
    const char* path;
    const char* request;
  } cases[] = {
      {"C:\\work\\lesson3\\sheet1.rvd", "701 result lesson3 sheet1"},
      {"D:\\a\\b.rvd", "701 result a b"},
      {"C:\\x\\my lesson\\sheet 2.v1.rvd", "701 result my lesson sheet 2.v1"},  // sent as built
      {"C:\\x\\表\\ソ.rvd", "701 result 表 ソ"},  // trail bytes 0x5C are no separators
      {"noext", "701 result  noext"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.request, result_protocol::BuildRequest(c.path)) << c.path;
}

TEST(ResultProtocol, FrameLengthIsBigEndianAndBounded) {
  std::string frame;
  // 600 is 0x0258, so the frame begins with the bytes 02 and 58 and is 602 bytes long.
  std::string message(600, 'x');
  ASSERT_TRUE(result_protocol::Frame(message.data(), message.size(), frame));
  ASSERT_EQ(602u, frame.size());
  EXPECT_EQ('\x02', frame[0]);
  EXPECT_EQ('\x58', frame[1]);
  EXPECT_EQ(message, frame.substr(2));
  // 65535 is the largest length that two bytes can hold. One byte more is refused, and so is an
  // empty message.
  std::string largest(65535, 'y');
  EXPECT_TRUE(result_protocol::Frame(largest.data(), largest.size(), frame));
  EXPECT_EQ('\xFF', frame[0]);
  std::string tooLong(65536, 'y');
  EXPECT_FALSE(result_protocol::Frame(tooLong.data(), tooLong.size(), frame));
  EXPECT_FALSE(result_protocol::Frame("", 0, frame));
}

TEST(ResultProtocol, FrameReaderTakesPiecesSplitAnywhere) {
  // The length 0x0B is the 11 characters of "030 OK 1.2/", so the frame ends after 13 bytes and
  // "extra" lies behind it.
  std::string frame = std::string("\x00\x0B", 2) + "030 OK 1.2/" + "extra";
  // The cuts cover an empty first piece (0), a cut between the two length bytes (1) and a whole
  // frame in the first piece (13).
  for (size_t cut1 = 0; cut1 <= 13; ++cut1) {
    result_protocol::FrameReader reader;
    size_t used = reader.Feed(Bytes(frame), cut1);
    EXPECT_EQ(cut1, used);
    EXPECT_EQ(cut1 == 13, reader.Complete());
    // Feed returns how many bytes it took. After a cut at 13 the frame is already complete, so
    // this second call must take nothing.
    used += reader.Feed(Bytes(frame) + cut1, frame.size() - cut1);
    EXPECT_EQ(13u, used) << "the bytes after the frame are left";
    ASSERT_TRUE(reader.Complete());
    EXPECT_EQ("030 OK 1.2/", reader.Message());
  }
}

// Data begin at the eighth byte, after "030 OK" and one separator, and end at a NUL: the last case
// has 12 bytes, but only "1.2" is taken. A refusal is exactly "+++"; one more blank makes it an
// ordinary other reply.
TEST(ResultProtocol, ReplyForms) {
  struct Case {
    std::string message;
    result_protocol::ReplyKind kind;
    std::string data;
  } cases[] = {
      {"030 OK 3.1.0/2.2", result_protocol::ReplyKind::Data, "3.1.0/2.2"},
      {"030 OK_3.1", result_protocol::ReplyKind::Data, "3.1"},  // any one byte after OK
      {"030 OK ", result_protocol::ReplyKind::Other, ""},       // 7 bytes: no data
      {"030 OK", result_protocol::ReplyKind::Other, ""},
      {"+++", result_protocol::ReplyKind::Refusal, ""},
      {"+++ ", result_protocol::ReplyKind::Other, ""},
      {"031 NG 1.2", result_protocol::ReplyKind::Other, ""},
      {std::string("030 OK 1.2\0" "9", 12), result_protocol::ReplyKind::Data, "1.2"},
  };
  for (const Case& c : cases) {
    // The string starts empty for each case, so replies without data must leave nothing in it.
    std::string data;
    EXPECT_EQ(c.kind, result_protocol::ReadReply(c.message.data(), c.message.size(), data)) << c.message;
    EXPECT_EQ(c.data, data) << c.message;
  }
}

// The copy walk with a stand-in renderer that names the chunk it was given.
struct WalkRun {
  enquete::ConvertOutcome outcome;
  // All bytes handed to the write hook, joined in the order of the calls.
  std::string output;
  std::vector<int> pages;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
};

// The header argument is passed on as the offset at which the note begins behind a prefix. The
// hooks refer to run and renderFails, which live until the walk is over.
WalkRun Walk(const std::string& note, size_t header = 0, bool renderFails = false) {
  WalkRun run;
  enquete::ConvertHooks hooks;
  hooks.write = [&](const uint8_t* p, size_t n) {
    run.output.append(reinterpret_cast<const char*>(p), n);
    return true;
  };
  hooks.size = [&](uint32_t w, uint32_t h) { run.sizes.push_back({w, h}); };
  hooks.page = [&](int page, int64_t) { run.pages.push_back(page); };
  // The renderer must be given the chunk from its tag on, because the first four bytes become the
  // picture's content. An ANKE chunk thus yields "<ANKE>", which shows in the output which chunk
  // was replaced where.
  hooks.render = [&](const uint8_t* chunk, size_t, enquete::RenderedPicture& picture) {
    if (renderFails) return false;
    picture.width = 618;
    picture.height = 395;
    picture.png = "<" + std::string(reinterpret_cast<const char*>(chunk), 4) + ">";
    return true;
  };
  run.outcome = enquete::WalkEnqueteCopy(Bytes(note), note.size(), header, hooks);
  return run;
}

// Expected chunks are built with the library's own function, so the test below also checks it once
// against literal bytes. For ANKE the PNG has 6 bytes, so OBJD has the length 6 + 3 = 9 and the
// whole is 12 + 8 + 9 = 29 bytes.
std::string Pictures(const std::string& tag) {
  enquete::RenderedPicture picture;
  picture.width = 618;
  picture.height = 395;
  picture.png = "<" + tag + ">";
  std::string out;
  enquete::BuildPictureChunks(picture, out);
  return out;
}

TEST(EnqueteConvertWalk, ReplacesQuestionnairesDropsMarkersCopiesTheRest) {
  // Numbers are stored low byte first: D4 04 is 0x04D4 = 1236 and 16 03 is 0x0316 = 790.
  std::string size = Chunk("SIZE", std::string("\xD4\x04\0\0\x16\x03\0\0", 8));  // 1236 x 790
  std::string anke = Chunk("ANKE", FormPayload(0, 0, false, 'a', "Q", {"x", "y"}));
  std::string rslt = Chunk("RSLT", ResultPayload(0, 'a', "T", {"x", "y"}));
  // A background has no length right after its tag: two bytes and nine more come first, then the
  // length 2 and "PQ". A walk that took the bytes after the tag as a length would read 0x1111800F
  // and run past the end.
  std::string bakg = std::string("BAKG\x0F\x80", 6) + std::string(9, '\x11') + std::string("\x02\0\0\0PQ", 6);
  std::string txtd = Chunk("TXTD", "hello");
  std::string before = size + Ankh();
  std::string page1 = Page(1) + bakg + txtd + anke;
  std::string page2 = Page(2) + rslt + txtd + "ENDD";
  // The second round puts a prefix before the note, which must come out unchanged too, as the
  // expected note is built with it.
  for (bool prefix : {false, true}) {
    std::string note = NoteWith(before + page1 + page2, 2, prefix);
    WalkRun run = Walk(note, prefix ? 256 : 0);
    ASSERT_EQ(enquete::ConvertOutcome::Converted, run.outcome);
    // The marker from before page 1 is missing here, while the background and text chunks stay
    // byte for byte in their places.
    std::string expected = NoteWith(size + Page(1) + bakg + txtd + Pictures("ANKE") + Page(2) +
                                        Pictures("RSLT") + txtd + "ENDD",
                                    2, prefix);
    EXPECT_EQ(expected, run.output);
    EXPECT_EQ((std::vector<int>{1, 2}), run.pages);
    ASSERT_EQ(1u, run.sizes.size());
    EXPECT_EQ(1236u, run.sizes[0].first);
  }
  // The picture chunks: IMGD u32 4, width, height, OBJD u32 p + 3, "PNG", PNG.
  EXPECT_EQ(std::string("IMGD\x04\0\0\0\x6A\x02\x8B\x01OBJD\x09\0\0\0PNG<ANKE>", 29), Pictures("ANKE"));
}

// The marker counts only in full length and before the first page; without it the walk reports
// NoQuestionnaires even if a questionnaire follows. With it, a note that has nothing to replace is
// Copied. A note must reach its ENDD, and a chunk must not claim more than is left: TXTD claims
// 255 bytes where 6 follow.
TEST(EnqueteConvertWalk, OutcomesOfOddNotes) {
  std::string anke = Chunk("ANKE", FormPayload(0, 0, false, 'a', "Q", {"x"}));
  struct Case {
    const char* name;
    std::string chunks;
    enquete::ConvertOutcome outcome;
  } cases[] = {
      {"no marker before the first page", Page(1) + Ankh() + anke + "ENDD", enquete::ConvertOutcome::NoQuestionnaires},
      {"a short marker is an ordinary chunk", Chunk("ANKH", "\1\1") + Page(1) + anke + "ENDD", enquete::ConvertOutcome::NoQuestionnaires},
      {"marker, nothing to convert", Ankh() + Page(1) + Chunk("TXTD", "a") + "ENDD", enquete::ConvertOutcome::Copied},
      {"no ENDD", Ankh() + Page(1) + Chunk("TXTD", "a"), enquete::ConvertOutcome::Failed},
      {"chunk past the end", Ankh() + Page(1) + std::string("TXTD\xFF\0\0\0abcdef", 14), enquete::ConvertOutcome::Failed},
      {"questionnaire ending at the file's end", Ankh() + Page(1) + anke, enquete::ConvertOutcome::Failed},
      {"page cut short", Ankh() + "PAGE0", enquete::ConvertOutcome::Failed},
      {"background cut short", Ankh() + Page(1) + std::string("BAKG\0\x80\1\2\3", 9) + "ENDD", enquete::ConvertOutcome::Failed},
      {"huge length", Ankh() + Page(1) + std::string("XXXX\xFF\xFF\xFF\xFF", 8) + "ENDD", enquete::ConvertOutcome::Failed},
      {"nothing after the header", "", enquete::ConvertOutcome::Failed},
  };
  for (const Case& c : cases) {
    // Header offset and renderer keep their defaults, so each outcome here comes from the note's
    // bytes alone.
    WalkRun run = Walk(NoteWith(c.chunks));
    EXPECT_EQ(c.outcome, run.outcome) << c.name;
  }
  // A questionnaire that does not render fails the whole conversion.
  EXPECT_EQ(enquete::ConvertOutcome::Failed, Walk(NoteWith(Ankh() + Page(1) + anke + "ENDD"), 0, true).outcome);
}

}  // namespace
