// The board's lesson commands: which lesson folder it shows and in which mode.
#include <cstdlib>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/ini.h"
#include "teacher/board/LessonFolder.h"
#include "teacher/board/dlgPresentBoard.h"

namespace {

CString ModePattern(int textMode) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return textMode == 1 ? theApp.m_textMarkPath : theApp.m_subjectScreenPath;
}

int TextMode() {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  return theApp.m_textMode;
}

void SetTextMode(int mode) {
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  theApp.m_textMode = mode;
}

}  // namespace

void dlgPresentBoard::ResetEmphasis() {
  if (theApp.m_emphasisState != 2) return;
  theApp.m_emphasisState = 1;
  if (CWnd* button = GetDlgItem(1034)) button->Invalidate();
}

void dlgPresentBoard::SwitchBoardMode(bool ask) {
  ResetEmphasis();
  m_grid.ResetPicks(false);
  CWaitCursor wait;
  CString previous = CurrentLessonFolder();
  int mode = TextMode();
  CString newest;
  ResolveNewestPath(newest, ModePattern(mode), "");
  bool textMarking = !ModePattern(1).IsEmpty();
  if (ask && textMarking && newest.CompareNoCase(previous) == 0 && theApp.Activity() == 0) {
    CMessageBox box(this);
    int answer = box.ShowMessage(0, mode == 1 ? "エクスチェンジボードに切替えますか?" : "テキストマーキングに切替えますか?",
                                 "いいえ");
    if (answer == 1) {
      int other = mode == 1 ? 0 : 1;
      CString switched;
      ResolveNewestPath(switched, ModePattern(other), "");
      if (switched.GetLength() < 2) {
        CMessageBox refusal(this);
        refusal.ShowMessage(0, "データがまだありませんので、切替える事はできません。");
        SetCurrentLessonFolder(previous);
        return;
      }
      SetTextMode(other);
      newest = switched;
    }
  }
  SetCurrentLessonFolder(newest);
  m_grid.ReloadLesson();
  RebuildCells();
  RefitGrid();
  ApplySortMode();
  m_grid.UpdateNewMarks(false);
  m_grid.RefreshCells(false);
  m_grid.RedrawAll();
  UpdateCaption();
  UpdateCounters();
  UpdateSendButton(true);
}

int dlgPresentBoard::AcceptLessonFolder() {
  CString folder = CurrentLessonFolder();
  CString ini = folder + "Lesson.ini";
  if (GetFileAttributesA(ini) == INVALID_FILE_ATTRIBUTES) {
    SetCurrentLessonFolder("");
    return -1;
  }
  int userId;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    userId = theApp.m_userId;
  }
  if (userId <= 0) return 0;
  CString filter = theApp.GetProfileString("Config", "ViewLesson", "all");
  char value[64] = {};
  if (filter.CompareNoCase("class") == 0) {
    ReadIniValue("Class", "groupid", "0", value, sizeof value, ini);
    if (theApp.m_groupId > 0 && atoi(value) != theApp.m_groupId) {
      SetCurrentLessonFolder("");
      return -1;
    }
  } else if (filter.CompareNoCase("teacher") == 0) {
    ReadIniValue("Class", "teacher", "0", value, sizeof value, ini);
    int teacher = atoi(value);
    if (teacher > 0 && teacher != userId) {
      SetCurrentLessonFolder("");
      return -1;
    }
  }
  return 0;
}
