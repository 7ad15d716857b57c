#include "teacher/tools/MonitorAddress.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The parts of the address formats; one place for all seven.
const char kPiePage[] = "touch-analyzer-pie-chart.action";
const char kBarPage[] = "touch-analyzer-bar-chart.action";
const char kSummaryPage[] = "classworkteacher/touchanalyzer/summary.action";

}  // namespace

bool BuildMonitorAddress(const MonitorAddressInput& in, std::string& address) {
  std::string practice = in.history ? std::to_string(in.historyId) : in.practiceText;
  bool withPractice = in.history || !in.practiceText.empty();
  std::string text;
  if (!withPractice) {
    text = in.serverUrl + "touch-analyzer-" + NormalizeDefaultChart(in.defaultChart) +
           "-chart.action;jsessionid=" + in.sessionId + "?polling=true";
  } else if (in.chartKind == ChartSummary) {
    text = in.serverBaseUrl + kSummaryPage + ";jsessionid=" + in.sessionId + "?at=init&practiceId=" + practice +
           "&gbtn=off";
  } else {
    text = in.serverBaseUrl + (in.chartKind == ChartBar ? kBarPage : kPiePage) + ";jsessionid=" + in.sessionId +
           "?practiceId=" + practice + "&polling=true";
  }
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "&istime=%" PRId64, static_cast<int64_t>(in.seconds));
  text += stamp;
  address = text;
  return text.size() <= kMonitorAddressMax;
}

int PageChartKindOf(const std::string& address) {
  if (address.find("pie-chart") != std::string::npos) return 1;
  if (address.find("bar-chart") != std::string::npos) return 2;
  return 0;
}

std::string NormalizeDefaultChart(const std::string& configured) { return configured == "bar" ? "bar" : "pie"; }
