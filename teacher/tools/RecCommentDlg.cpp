#include "teacher/tools/RecCommentDlg.h"

#include <cstdio>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/ini.h"
#include "teacher/tools/CommentChoices.h"

namespace {

// Longest free text read from the edit line, in bytes.
const int kFreeTextRead = 127;

CString ChoosePrefix() {
  int textMode;
  CString lessonFolder;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    textMode = theApp.m_textMode;
    lessonFolder = theApp.m_lessonFolder;
  }
  if (textMode == 1) return "[テキスト]";
  char stroke[32] = {};
  const std::string lessonIni = FolderFile(lessonFolder.GetString(), "Lesson.ini");
  if (!lessonIni.empty()) ReadIniValue("Class", "stroke", "0", stroke, sizeof stroke, lessonIni.c_str());
  return atoi(stroke) != 0 ? "[ストローク]" : "[画像]";
}

}  // namespace

BEGIN_MESSAGE_MAP(RecCommentDlg, CVariableDialog)
END_MESSAGE_MAP()

RecCommentDlg::RecCommentDlg() : CVariableDialog(IDD) {}

void RecCommentDlg::DoDataExchange(CDataExchange* pDX) {
  CVariableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COMMENT_CURRENT, m_commentLabel);
  DDX_Control(pDX, IDC_COMMENT_CHOICES, m_choiceList);
  DDX_Control(pDX, IDC_COMMENT_FREE, m_freeText);
}

bool RecCommentDlg::FillChoices(const CString& path) {
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  std::string bytes;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  fclose(file);
  std::vector<std::string> lines = ReadCommentChoices(bytes.data(), bytes.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    int at = m_choiceList.AddString(lines[i].c_str());
    if (at >= 0) m_choiceList.SetItemData(at, static_cast<DWORD_PTR>(i));
  }
  return !lines.empty();
}

BOOL RecCommentDlg::OnInitDialog() {
  CVariableDialog::OnInitDialog();
  CString comment;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    comment = theApp.m_comment;
  }
  if (comment.IsEmpty()) {
    m_prefix = ChoosePrefix();
    comment = m_prefix;
    // The blackboard PC's board thread reads the comment for its end requests.
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_comment = comment;
  }
  m_commentLabel.SetWindowText(comment);

  CString exchange;
  exchange.Format("%s\\%s", theApp.m_selectImagePath.GetString(), "comment.txt");
  if (!FillChoices(exchange)) {
    m_choiceList.ResetContent();
    FillChoices(theApp.m_programFolder + "\\comment.txt");
  }

  CRect client;
  m_choiceList.GetClientRect(client);
  m_choiceList.SetColumnWidth(client.Width() / 2 - 2);
  m_freeText.LimitText(64);
  return TRUE;
}

void RecCommentDlg::OnOK() { OnBnClickedSet(); }

void RecCommentDlg::OnBnClickedSet() {
  CString line, comment;
  bool changed = false;
  int chosen = m_choiceList.GetCount() > 0 ? m_choiceList.GetCurSel() : LB_ERR;
  if (chosen != LB_ERR) {
    m_choiceList.GetText(chosen, line);
    comment.Format("%s%s", m_prefix.GetString(), line.GetString());
    changed = true;
  }
  char text[kFreeTextRead + 1] = {};
  m_freeText.GetWindowText(text, sizeof text);
  if (text[0]) {
    comment.Format("%s%s:%s", m_prefix.GetString(), line.GetString(), text);
    changed = true;
  }
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    if (changed)
      theApp.m_comment = comment;
    else
      comment = theApp.m_comment;
  }
  m_commentLabel.SetWindowText(comment);
}
