// The screen state and activity records on the application: what the teacher PC writes
// of its own state, and how the blackboard PC takes the peer's into its members and
// follows or closes its screens.
#include <shlwapi.h>
#include <windows.h>

#include <cstring>

#include "classlib/sync.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"

namespace {

const char* const kScreenSource = "画面遷移";

// The folder combined with "..\" (its parent), with a trailing backslash.
std::string ParentOf(const std::string& folder) {
  if (folder.empty()) return std::string();
  char joined[MAX_PATH * 2] = {};
  char normal[MAX_PATH * 2] = {};
  snprintf(joined, sizeof joined, "%s..\\", WithTrailingBackslash(folder).c_str());
  if (!PathCanonicalizeA(normal, joined)) return std::string();
  return WithTrailingBackslash(normal);
}

// text without a leading prefix (compared without regard to case); as it is otherwise.
std::string WithoutPrefix(const std::string& text, const std::string& prefix) {
  if (!prefix.empty() && text.size() >= prefix.size() &&
      CString(text.substr(0, prefix.size()).c_str()).CompareNoCase(prefix.c_str()) == 0)
    return text.substr(prefix.size());
  return text;
}

// The lesson root of this PC for a text mode, cut before its "\{<}\" placeholder.
std::string LessonRootFor(appTavLumora& app, int textMode) {
  std::string root = (textMode == 1 ? app.m_textMarkPath : app.m_subjectScreenPath).GetString();
  if (root.size() > 259) root.resize(259);
  size_t marker = root.find("\\{<}\\");
  if (marker != std::string::npos) root.resize(marker);
  return WithoutTrailingBackslash(root);
}

std::string FileNameOf(const CString& path) {
  std::string text = path.GetString();
  size_t slash = FindLastSingleByte(text, '\\');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

HWND MainWindowOf(appTavLumora& app) {
  CSingleLock lock(&app.m_stateLock, TRUE);
  return app.m_pMainWnd ? app.m_pMainWnd->GetSafeHwnd() : nullptr;
}

void PostToMain(appTavLumora& app, UINT message, WPARAM wParam) {
  if (HWND main = MainWindowOf(app)) PostMessageA(main, message, wParam, 0);
}

}  // namespace

CString appTavLumora::LessonFolderName(const CString& root) {
  CSingleLock lock(&m_stateLock, TRUE);
  if (m_lessonFolder.IsEmpty()) return "0";
  return WithoutPrefix(m_lessonFolder.GetString(), ParentOf(root.GetString())).c_str();
}

int appTavLumora::BuildScreenState(char* buffer, int size, long long playbackPos) {
  if (!buffer || size <= 0) return 0;
  ScreenStateRecord record;
  std::vector<WindowStackEntry> stack;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    record.activity = m_activity;
    record.paintboardId = m_paintboardId.GetString();
    record.homeworkId = m_homeworkId.GetString();
    record.practiceId = m_practiceId.GetString();
    record.socialReadingId = m_socialReadingId.GetString();
    std::string lesson = m_lessonFolder.GetString();
    if (!lesson.empty()) {
      record.textMode = CString(ParentOf(lesson).c_str()).CompareNoCase(ParentOf(m_textMarkPath.GetString()).c_str()) == 0 &&
                                !m_textMarkPath.IsEmpty()
                            ? 1
                            : 0;
      record.lessonName = WithoutPrefix(lesson, ParentOf(lesson));
    } else {
      record.textMode = m_textMode;
    }
    record.viewedName = m_viewedWork.IsEmpty() ? "0" : FileNameOf(m_viewedWork);
    record.subjectName = m_viewSubjectFile.IsEmpty() ? "0" : FileNameOf(m_viewSubjectFile);
    record.choiceId = m_choiceId;
    record.analyzerView = m_analyzerView;
    record.analyzerHistory = m_analyzerHistory.GetString();
    record.areaZoomed = m_areaZoomed;
    record.top = m_zoomedArea.top;
    record.bottom = m_zoomedArea.bottom;
    record.left = m_zoomedArea.left;
    record.right = m_zoomedArea.right;
    stack = m_windowStack;
  }
  record.playbackPos = playbackPos;
  std::string chain, boardState;
  for (size_t i = 0; i < stack.size(); ++i) {
    int kind = stack[i].kind;
    if (i == 0 && kind > 0) {
      chain = "0.";
      LogWarn("RSEND", kScreenSource, FormatStdString("0.%dに是正", kind));
    }
    if (i > 0) {
      chain += ".";
      if (kind != WindowKindPicupDraw) boardState.clear();
    }
    chain += std::to_string(kind);
    if (kind == WindowKindPresentBoard)
      if (IBoardStateSource* board = dynamic_cast<IBoardStateSource*>(stack[i].wnd)) boardState = board->FormatBoardState();
  }
  for (char& c : boardState)
    if (c == ',') c = '\t';
  record.boardState = boardState;
  record.chain = chain;
  std::string text = FormatScreenState(record);
  if (text.size() >= static_cast<size_t>(size)) text.resize(static_cast<size_t>(size) - 1);
  memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size());
}

int appTavLumora::ApplyScreenState(int mode, const char* request) {
  if (!request) return -1;
  std::string text(request, strnlen(request, kBoardRequestMax + 8));
  std::string recordText = text.size() > 4 ? text.substr(4) : std::string();
  ScreenStateRecord record;
  switch (ParseScreenState(recordText, record)) {
    case RecordResult::TooLong:
      LogWarn("RRESV", kScreenSource, FormatStdString("command buffer error(%dbyte)", static_cast<int>(recordText.size() + 3)));
      return -1;
    case RecordResult::Refused:
      LogWarn("RRESV", kScreenSource, "画面状態の値が長すぎるため受け付けません");
      return -1;
    case RecordResult::TooFew:
      if (mode != 1) return -1;
      CloseAllDialogs();
      PostToMain(*this, WM_COMMAND, 1001);
      {
        CSingleLock lock(&m_stateLock, TRUE);
        m_pendingWindowKind = 0;
      }
      return 0;
    case RecordResult::Taken:
      break;
  }
  if (record.nameEmptied) LogWarn("RRESV", kScreenSource, "フォルダ名・ファイル名が不正なため空にしました");

  std::vector<int> kinds;
  bool repaired = false;
  if (record.hasChain && !record.chain.empty()) kinds = ChainKinds(record.chain, &repaired);
  if (repaired) LogWarn("RRESV", kScreenSource, FormatStdString("0.%s に是正", record.chain.c_str()));
  {
    CSingleLock lock(&m_stateLock, TRUE);
    m_activity = record.activity;
    m_paintboardId = record.paintboardId.c_str();
    m_homeworkId = record.homeworkId.c_str();
    m_practiceId = record.practiceId.c_str();
    m_socialReadingId = record.socialReadingId.c_str();
    m_textMode = record.textMode;
    if (record.lessonName.empty())
      m_lessonFolder.Empty();
    else
      m_lessonFolder = WithTrailingBackslash(LessonRootFor(*this, record.textMode) + "\\" + record.lessonName).c_str();
    m_pendingBoardState = record.boardState.c_str();
    m_pendingPlaybackPos = record.playbackPos;
    m_areaZoomed = record.areaZoomed;
    m_zoomedArea = {record.left, record.top, record.right, record.bottom};
    if (!kinds.empty()) {
      m_pendingWindowChain = kinds;
      m_pendingWindowKind = kinds.back();
    }
  }
  if (kinds.empty()) return 0;

  std::vector<WindowStackHandle> stack = CopyWindowHandles();
  if (mode == 1) {
    if (!stack.empty() && stack.back().kind == WindowKindTimerScreen && stack.back().hwnd &&
        IsWindow(stack.back().hwnd)) {
      PostMessageA(stack.back().hwnd, WM_COMMAND, IDCANCEL, 0);
      CSingleLock lock(&m_stateLock, TRUE);
      m_pendingWindowKind = 0;
      return 0;
    }
    CString picture;
    {
      CSingleLock lock(&m_stateLock, TRUE);
      if (m_miniBar && !m_lastBoardImage.IsEmpty()) {
        picture = m_lastBoardImage;
        m_lastBoardImage.Empty();
      }
    }
    if (!picture.IsEmpty()) EnumWindows(CloseWindowsByTitleProc, reinterpret_cast<LPARAM>(picture.GetString()));
  }

  CloseAllDialogs();
  if (mode == 1) {
    PostToMain(*this, WM_COMMAND, 1001);
    CSingleLock lock(&m_stateLock, TRUE);
    m_pendingWindowKind = 0;
    return 0;
  }
  if (kinds.size() < 2) return 0;
  int second;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    m_viewedWork = m_lessonFolder + record.viewedName.c_str();
    m_viewSubjectFile = m_lessonFolder + record.subjectName.c_str();
    m_choiceId = record.choiceId;
    m_analyzerView = record.analyzerView;
    m_analyzerHistory = record.analyzerHistory.c_str();
    second = m_pendingWindowChain.size() > 1 ? m_pendingWindowChain[1] : kinds[1];
    if (m_pendingWindowChain.size() > 1) m_pendingWindowChain.erase(m_pendingWindowChain.begin() + 1);
  }
  std::vector<WindowStackHandle> after = CopyWindowHandles();
  HWND target = !after.empty() && after.back().hwnd ? after.back().hwnd : MainWindowOf(*this);
  int command = 0;
  if (second == WindowKindPresentBoard) command = 1007;
  if (second == WindowKindTimerScreen || second == WindowKindTimerDlg) command = 3;
  if (second == WindowKindCapScreen || second == WindowKindAnalyzerStart) command = 1006;
  if (command && target) PostMessageA(target, WM_COMMAND, command, 0);
  return 0;
}

int appTavLumora::ApplyActivityRecord(const char* payload, int notify) {
  if (!payload) return -1;
  ActivityRecordValues values;
  if (!ParseActivityRecord(std::string(payload, strnlen(payload, kBoardRequestMax)), notify, values)) return -1;
  if (values.nameRefused) LogWarn("RRESV", kScreenSource, "授業フォルダ名が不正なため空にしました");
  {
    CSingleLock lock(&m_stateLock, TRUE);
    m_activity = values.activity;
    m_paintboardId = values.paintboardId.c_str();
    m_homeworkId = values.homeworkId.c_str();
    m_practiceId = values.practiceId.c_str();
    m_socialReadingId = values.socialReadingId.c_str();
    if (notify == 1) {
      m_activityNumber = values.sixth;
    } else {
      m_textMode = values.sixth;
      if (values.lessonName.empty())
        m_lessonFolder.Empty();
      else
        m_lessonFolder = WithTrailingBackslash(LessonRootFor(*this, values.sixth) + "\\" + values.lessonName).c_str();
    }
  }
  if (notify == 1) {
    if (HWND board = FindWindowA("#32770", "TavLumoraBOARD"))
      PostMessageA(board, WM_COMMAND, 32784, 0);
    else
      PostToMain(*this, WM_COMMAND, 822);
  }
  return 0;
}
