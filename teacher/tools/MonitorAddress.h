#pragma once
// The addresses of the quiz result monitor's pages: the charts and the summary of a
// practice, of a history entry, and the chart without a quiz. Plain text work, so the
// rule is tested and fuzzed without a window.
#include <string>

// Chart kinds of the monitor (the hundreds of the analyzer view).
enum MonitorChartKind { ChartPie = 0, ChartSummary = 1, ChartBar = 2 };

struct MonitorAddressInput {
  int chartKind = ChartPie;   // anything but 1 and 2 counts as the pie chart
  std::string practiceText;   // practice id of the running quiz; empty: none
  bool history = false;       // a history entry: historyId is used, practiceText not
  int historyId = 0;
  std::string serverUrl;      // base of the chart without a quiz
  std::string serverBaseUrl;  // base of a practice's or a history entry's pages
  std::string sessionId;
  std::string defaultChart;   // "bar" or "pie"; the chart without a quiz
  long long seconds = 0;      // now, in seconds since 1970 (the "istime" that defeats caches)
};

// Every address fits a 256-byte buffer with its terminator.
constexpr size_t kMonitorAddressMax = 255;

// The page address with "&istime=" appended. False when it would be longer than
// kMonitorAddressMax bytes: address then holds the whole text for the log, and the page
// must not be navigated.
bool BuildMonitorAddress(const MonitorAddressInput& input, std::string& address);

// The chart kind a shown address stands for: 1 pie chart, 2 bar chart, else 0.
int PageChartKindOf(const std::string& address);

// "bar" for "bar" exactly, "pie" for anything else ("Bar" included).
std::string NormalizeDefaultChart(const std::string& configured);
