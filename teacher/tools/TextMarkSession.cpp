#include "teacher/tools/TextMarkSession.h"

#include "teacher/tools/RecCommentDlg.h"

#include <windows.h>

#include "classlib/sync.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"

namespace {

const char kSource[] = "TextMarkSession.cpp";
const char* const kShareKeys[6] = {"sc1", "sc2", "sc3", "sc4", "sc5", "name"};

}  // namespace

namespace {
void RunRecComment(CWnd*) {
  RecCommentDlg comment;
  comment.DoModal();
}
}  // namespace

LessonCommentFn g_runLessonComment = RunRecComment;

ShareOptions ShareOptionBoxes::Options() const {
  ShareOptions o;
  const int* colours[5] = {&m_shareColour1, &m_shareColour2, &m_shareColour3, &m_shareColour4, &m_shareColour5};
  for (int i = 0; i < 5; ++i) o.colour[i] = *colours[i] == 1;
  o.names = m_shareNames == 1;
  return o;
}

void ShareOptionBoxes::SetOptions(const ShareOptions& options) {
  int* colours[5] = {&m_shareColour1, &m_shareColour2, &m_shareColour3, &m_shareColour4, &m_shareColour5};
  for (int i = 0; i < 5; ++i) *colours[i] = options.colour[i] ? 1 : 0;
  m_shareNames = options.names ? 1 : 0;
}

void ShareOptionBoxes::ExchangeShareOptions(CDataExchange* pDX) {
  int* boxes[6] = {&m_shareColour1, &m_shareColour2, &m_shareColour3, &m_shareColour4, &m_shareColour5, &m_shareNames};
  for (int i = 0; i < 6; ++i) DDX_Check(pDX, IDC_SHARE_FIRST + i, *boxes[i]);
}

bool ShareOptionsPath(CString& path) {
  std::string folder;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    folder = theApp.m_lessonFolder.GetString();
  }
  path = FolderFile(folder, "Share.ini").c_str();
  return !path.IsEmpty() && path.GetLength() < MAX_PATH;
}

ShareOptions ReadShareOptions() {
  ShareOptions o;
  CString path;
  if (!ShareOptionsPath(path)) return o;
  bool* flags[6] = {&o.colour[0], &o.colour[1], &o.colour[2], &o.colour[3], &o.colour[4], &o.names};
  for (int i = 0; i < 6; ++i) *flags[i] = GetPrivateProfileIntA("Config", kShareKeys[i], 0, path) == 1;
  return o;
}

void WriteShareOptions(const ShareOptions& options) {
  CString path;
  if (!ShareOptionsPath(path)) return;
  const bool flags[6] = {options.colour[0], options.colour[1], options.colour[2], options.colour[3], options.colour[4],
                         options.names};
  for (int i = 0; i < 6; ++i) WritePrivateProfileStringA("Config", kShareKeys[i], flags[i] ? "1" : "0", path);
}

void CollectTextMarking() {
  theApp.ServerRequest(0);
  if (theApp.Activity() == ActTextMarking) theApp.ServerRequest(34);
}

bool SendShareOptions(const ShareOptions& options) {
  theApp.ServerRequest(0);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (theApp.m_sessionId.IsEmpty()) return false;
  }
  const int activity = theApp.Activity();
  if (activity != ActTextMarking && activity != ActTextSharing) return false;
  std::string text = ShareOptionText(options);
  theApp.ServerRequest(37, &text[0]);
  return true;
}

CPoint PlaceAtCursorInPrimaryWorkArea(int width, int height) {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  RECT work = {};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  CPoint at(cursor.x, cursor.y);
  if (at.x + width > work.right) at.x = work.right - width;
  if (at.y + height > work.bottom) at.y = work.bottom - height;
  return at;
}

void RunLessonComment(CWnd* parent) {
  if (g_runLessonComment) {
    g_runLessonComment(parent);
    return;
  }
  LogInfo("lesson comment not available", kSource, "RunLessonComment");
}
