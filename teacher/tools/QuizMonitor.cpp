#include "teacher/tools/QuizMonitor.h"

#include <cstdlib>
#include <string>

#include "classlib/sync.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/tools/AnalyzerHistory.h"
#include "teacher/tools/CCapScreen.h"

namespace {

const char kSource[] = "QuizMonitor.cpp";

// The program's monitor: modal, or modeless without parent (its holder deletes it).
CCapScreen* RunResultMonitor(const ResultMonitorRequest& request) {
  if (request.modeless) {
    auto* monitor = new CCapScreen(request.parent, request.practiceId, request.chartKind);
    if (request.caption) monitor->m_captionText = request.caption;
    monitor->m_historyIndex = request.historyIndex;
    if (!monitor->Create(CCapScreen::IDD, nullptr)) {
      LogWarn("the result monitor could not be opened", kSource, "RunResultMonitor");
      delete monitor;
      return nullptr;
    }
    monitor->ShowWindow(SW_SHOWNORMAL);
    return monitor;
  }
  CCapScreen monitor(request.parent, request.practiceId, request.chartKind);
  if (request.caption) monitor.m_captionText = request.caption;
  monitor.m_historyIndex = request.historyIndex;
  monitor.DoModal();
  return nullptr;
}

}  // namespace

ResultMonitorFn g_resultMonitor = RunResultMonitor;

CCapScreen* OpenResultMonitor(const ResultMonitorRequest& request) {
  if (g_resultMonitor) return g_resultMonitor(request);
  std::string text = std::string("result monitor not available: id ") +
                     (request.practiceId ? request.practiceId : "(none)") + ", chart " +
                     std::to_string(request.chartKind) + (request.modeless ? ", modeless" : ", modal");
  LogInfo(text, kSource, "OpenResultMonitor");
  return nullptr;
}

CCapScreen* ShowQuizResult(CWnd* parent, int startResult, const CString& practiceIdCopy, bool fromBoard) {
  if (startResult != 1 && startResult != 6) {
    if (startResult == 2 && !practiceIdCopy.IsEmpty() && theApp.ServerRequest(19) > 0) {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_analyzerView = 0;
      theApp.m_activity = ActNone;
    }
    return nullptr;
  }
  ResultMonitorRequest request;
  request.parent = parent;
  request.chartKind = startResult == 6 ? 1 : -1;
  if (practiceIdCopy.IsEmpty()) return OpenResultMonitor(request);
  request.practiceId = practiceIdCopy.GetString();
  if (!fromBoard) {
    request.modeless = true;
    return OpenResultMonitor(request);
  }
  const int id = std::atoi(practiceIdCopy.GetString());
  if (id > 0) {
    int view;
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      view = theApp.m_analyzerView;
    }
    AppendAnalyzerHistory(id, view % 100);
  }
  return OpenResultMonitor(request);
}

bool ShowNewestQuizHistory(CWnd* parent) {
  const int newest = GetAnalyzerHistoryCount();
  AnalyzerHistoryEntry entry;
  CString date;
  int id = 0;
  if (newest < 1 || !ReadAnalyzerHistory(newest, id, date)) return false;
  entry.id = id;
  entry.date = date.GetString();
  entry.index = newest;
  SetOpenAnalyzerHistory(entry);
  CString idText;
  idText.Format("%d", id);
  ResultMonitorRequest request;
  request.parent = parent;
  request.practiceId = idText.GetString();
  request.caption = date.GetString();
  request.historyIndex = newest;
  OpenResultMonitor(request);
  ClearOpenAnalyzerHistory();
  return true;
}
