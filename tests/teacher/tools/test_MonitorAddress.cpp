// The result monitor's page addresses, the page kind read back from an address, and the
// history text that travels to the blackboard PC: plain text rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "teacher/tools/AnalyzerHistoryText.h"
#include "teacher/tools/MonitorAddress.h"

namespace {

// The two servers have different hosts, so an expected address shows which one was used, and the
// fixed seconds keep istime repeatable. Fields not set here keep the defaults of the struct.
MonitorAddressInput Base() {
  MonitorAddressInput in;
  in.serverUrl = "http://s/slatehouse/";
  in.serverBaseUrl = "http://b/slatehouse/";
  in.sessionId = "SID";
  in.defaultChart = "pie";
  in.seconds = 1700000000;
  return in;
}

// Kind 0 asks for the pie, 1 for the summary and 2 for the bar, all on the base URL. With neither
// history nor a practice the kind is ignored: the default chart decides, the other server is used
// and practiceId is left out. Only the exact text "bar" selects the bar there. With history on,
// historyId replaces the practice text, so 7 wins over "99".
TEST(MonitorAddress, EachPageFormat) {
  struct Case {
    const char* name;
    int kind;
    const char* practice;
    bool history;
    int historyId;
    const char* chart;
    const char* address;
  } cases[] = {
      {"pie of a practice", 0, "42", false, 0, "pie",
       "http://b/slatehouse/touch-analyzer-pie-chart.action;jsessionid=SID?practiceId=42&polling=true&istime=1700000000"},
      {"bar of a practice", 2, "42", false, 0, "pie",
       "http://b/slatehouse/touch-analyzer-bar-chart.action;jsessionid=SID?practiceId=42&polling=true&istime=1700000000"},
      {"summary of a practice", 1, "42", false, 0, "pie",
       "http://b/slatehouse/classworkteacher/touchanalyzer/summary.action;jsessionid=SID?at=init&practiceId=42&gbtn=off"
       "&istime=1700000000"},
      {"no quiz, bar configured", 1, "", false, 0, "bar",
       "http://s/slatehouse/touch-analyzer-bar-chart.action;jsessionid=SID?polling=true&istime=1700000000"},
      {"no quiz, \"Bar\" counts as pie", 2, "", false, 0, "Bar",
       "http://s/slatehouse/touch-analyzer-pie-chart.action;jsessionid=SID?polling=true&istime=1700000000"},
      {"history pie by number", 0, "99", true, 7, "pie",
       "http://b/slatehouse/touch-analyzer-pie-chart.action;jsessionid=SID?practiceId=7&polling=true&istime=1700000000"},
      {"history bar", 2, "", true, 8, "pie",
       "http://b/slatehouse/touch-analyzer-bar-chart.action;jsessionid=SID?practiceId=8&polling=true&istime=1700000000"},
      {"history summary", 1, "", true, 9, "pie",
       "http://b/slatehouse/classworkteacher/touchanalyzer/summary.action;jsessionid=SID?at=init&practiceId=9&gbtn=off"
       "&istime=1700000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorAddressInput in = Base();
    in.chartKind = c.kind;
    in.practiceText = c.practice;
    in.history = c.history;
    in.historyId = c.historyId;
    in.defaultChart = c.chart;
    std::string address;
    EXPECT_TRUE(BuildMonitorAddress(in, address));
    EXPECT_EQ(c.address, address);
  }
}

TEST(MonitorAddress, NeverLongerThan255Bytes) {
  MonitorAddressInput in = Base();
  in.practiceText = "1";
  std::string address;
  ASSERT_TRUE(BuildMonitorAddress(in, address));
  // The bytes still free below the limit. An address of 100 bytes, for example, would leave 155 to
  // fill.
  const size_t room = kMonitorAddressMax - address.size();
  // The padding goes into the base URL because a practice address contains it once, so each added
  // character lengthens the address by exactly one byte.
  in.serverBaseUrl += std::string(room, 'x');
  EXPECT_TRUE(BuildMonitorAddress(in, address));
  EXPECT_EQ(255u, address.size());
  in.serverBaseUrl += "x";
  EXPECT_FALSE(BuildMonitorAddress(in, address));
  EXPECT_EQ(256u, address.size()) << "the whole text stays for the warning";
}

// These numbers are not the chartKind values that build an address: the pie is 0 there but 1 here,
// the summary 1 there but 0 here, and only the bar is 2 in both. An address naming neither chart,
// even an empty one, gives 0.
TEST(MonitorAddress, PageKindOfAnAddress) {
  struct Case {
    const char* address;
    int kind;
  } cases[] = {
      {"http://b/touch-analyzer-pie-chart.action;jsessionid=S?x", 1},
      {"http://b/touch-analyzer-bar-chart.action", 2},
      {"http://b/classworkteacher/touchanalyzer/summary.action", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.kind, PageChartKindOf(c.address)) << c.address;
}

// The id ends at the first comma and the index starts after the last, so whatever lies between is
// the caption. In "42,a,b,c,3" that leaves "a,b,c"; in "42,3" both are the same comma and the
// caption is empty.
TEST(AnalyzerHistoryText, OneWriterOneReader) {
  AnalyzerHistoryEntry written;
  written.id = 42;
  written.date = "2026/03/09 09:30:05";
  written.index = 3;
  EXPECT_EQ("42,2026/03/09 09:30:05,3", FormatAnalyzerHistory(written));
  struct Case {
    const char* text;
    bool ok;
    long id;
    const char* caption;
    int index;
  } cases[] = {
      {"42,2026/03/09 09:30:05,3", true, 42, "2026/03/09 09:30:05", 3},
      {"42,a,b,c,3", true, 42, "a,b,c", 3},  // commas in the caption stay
      {"42,,0", true, 42, "", 0},
      {"42,3", true, 42, "", 3},  // no caption between id and index
      {"", false, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new entry for each row, so that values parsed from one text cannot satisfy the checks of
    // the next.
    AnalyzerHistoryEntry out;
    EXPECT_EQ(c.ok, ParseAnalyzerHistory(c.text, strlen(c.text), out));
    EXPECT_EQ(c.id, out.id);
    EXPECT_EQ(c.caption, out.date);
    EXPECT_EQ(c.index, out.index);
  }
  // A long caption is cut to 127 bytes both ways, never between the bytes of a character.
  std::string caption = std::string(126, 'a') + "\x82\xa0" + "tail";
  // The two-byte character fills bytes 127 and 128 of the caption. Cutting at exactly 127 would
  // keep its first byte alone, so the whole character goes and 126 bytes remain.
  AnalyzerHistoryEntry longOne;
  longOne.id = 1;
  longOne.date = caption;
  longOne.index = 2;
  EXPECT_EQ("1," + std::string(126, 'a') + ",2", FormatAnalyzerHistory(longOne));
  AnalyzerHistoryEntry out;
  // Joined by hand instead of by FormatAnalyzerHistory, which would already have shortened the
  // caption; this way the reader's own cut is tested.
  std::string text = "1," + caption + ",2";
  ASSERT_TRUE(ParseAnalyzerHistory(text.data(), text.size(), out));
  EXPECT_EQ(std::string(126, 'a'), out.date);
}

}  // namespace
