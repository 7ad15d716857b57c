// A teacher PC that serves several classrooms takes its blackboard PC, server share and
// server address from "classroom.ini" and the chosen blackboard's "corvelle.ini", and
// checks that the shares answer and take files before start-up goes on.
#include <shlwapi.h>
#include <windows.h>

#include <memory>

#include "teacher/app/CMessageBox.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/CSelectRoom.h"
#include "teacher/connect/DetectClassroom.h"
#include "teacher/connect/NetworkShares.h"

int ChooseBoardWithDialog(const CString& classroomIni) {
  CSelectRoom dialog(classroomIni);
  dialog.DoModal();
  return dialog.m_result;
}

BoardChooser g_boardChooser = ChooseBoardWithDialog;

namespace {

bool FileExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const CString& path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString Read(const CString& ini, const char* section, const char* key, const char* fallback, DWORD size = 260) {
  std::string value(size, '\0');
  GetPrivateProfileStringA(section, key, fallback, &value[0], size, ini);
  return CString(value.c_str());
}

// One-button box; with captions a question: 1 OK, 2 cancel, 3 the third button.
int Box(const CString& text, const char* cancel = nullptr, const char* third = nullptr, const char* ok = nullptr) {
  if (g_appBoxHook) {
    // Unattended answers: IDYES the first button, IDCANCEL cancel, IDNO the third.
    int answer = g_appBoxHook(text, cancel ? MB_YESNOCANCEL : MB_OK);
    return answer == IDCANCEL ? 2 : answer == IDNO ? 3 : 1;
  }
  CMessageBox box;
  return box.ShowMessage(0, text, cancel, third, ok);
}

// The notice of the discovery, opened again after a box closed it.
class DiscoveryNotice {
 public:
  void Show(const CString& text) {
    LogInfo(text.GetString(), "TavLumora", "DetectClassroom()");
    if (g_appBoxHook) return;
    if (!m_notice) {
      m_notice.reset(new CfindPatner(2));
      if (!m_notice->Create(IDD_FINDPATNER, nullptr)) {
        m_notice.reset();
        return;
      }
      m_notice->ShowWindow(SW_SHOW);
    }
    m_notice->m_text = text;
    m_notice->SetDlgItemText(IDC_MESSAGE_TEXT, text);
    if (CWnd* item = m_notice->GetDlgItem(IDC_MESSAGE_TEXT)) item->EnableWindow(TRUE);
    m_notice->UpdateWindow();
  }
  void Close() {
    if (m_notice) m_notice->DestroyWindow();
    m_notice.reset();
  }
  ~DiscoveryNotice() { Close(); }

 private:
  std::unique_ptr<CfindPatner> m_notice;
};

}  // namespace

int appTavLumora::DetectClassroom() {
  const CString classroomIni = m_programFolder + "\\classroom.ini";
  if (m_mediaBoard != 0 || !FileExists(classroomIni)) return 0;
  const int boards = static_cast<int>(GetPrivateProfileIntA("system", "board", 0, classroomIni));
  if (boards == 0) return 0;
  const bool single = boards < 2;
  // A failure before the last step: single mode stops start-up, choice mode offers the
  // choice again.
  for (;;) {
    int n = 1;
    if (!single) {
      n = g_boardChooser(classroomIni);
      if (n < 1) return -1;
    }
    CString key;
    key.Format("%d", n);
    m_boardPath = Read(classroomIni, "board_path", key, "-");
    CString boardName = Read(classroomIni, "board", key, "-");
    DiscoveryNotice notice;
    CString text;
    text.Format("電子黒板確認中･･･\n%s", m_boardPath.GetString());
    notice.Show(text);
    auto fail = [&](const CString& message) {
      notice.Close();
      Box(message);
    };

    const bool boardUnc = PathIsUNCA(m_boardPath) != FALSE;
    CString remote;
    if (boardUnc && ShareExists(m_boardPath, remote) != 0) {
      text.Format("電子黒板用PC「%s」が見つかりません。\n電子黒板用PCが起動していないか、ネットワークに接続できません。",
                  boardName.GetString());
      fail(text);
      if (single) return -1;
      continue;
    }
    CString boardIni = m_boardPath + "\\corvelle.ini";
    if (!FileExists(boardIni)) {
      if (boardUnc) {
        notice.Close();
        CString message;
        message.Format("電子黒板用共有パス(%s)にアクセスできません。\n", m_boardPath.GetString());
        if (ConnectShare(m_boardPath, message) != 0) {
          Box(message);
          if (single) return -1;
          continue;
        }
        if (!FileExists(boardIni)) {
          text.Format("電子黒板の共有パスがありません。\n( %s )\n管理者に接続先を確認してください。", m_boardPath.GetString());
          Box(text);
          if (single) return -1;
          continue;
        }
      } else {
        boardIni.Empty();
      }
    }
    auto boardValue = [&](const char* name, const char* fallback, DWORD size = 260) {
      return boardIni.IsEmpty() ? CString(fallback) : Read(boardIni, "system", name, fallback, size);
    };

    m_serverShare = boardValue("netshare", "-");
    if (m_serverShare == "-") {
      m_serverShare = Read(classroomIni, "corvelle_share", key, "-");
      if (m_serverShare == "-") {
        fail("コルベル共有パスの設定がありません。\n管理者に設定を確認してもらってください。");
        if (single) return -1;
        continue;
      }
    }
    m_serverUrl = boardValue("URL", "-");
    if (m_serverUrl.GetLength() < 2) {
      m_serverUrl = Read(classroomIni, "corvelle_url", key, "-");
      if (m_serverUrl.GetLength() < 2) {
        fail("コルベルURLの設定がありません。\n管理者に設定を確認してもらってください。");
        if (single) return -1;
        continue;
      }
    }
    CString path2 = boardValue("UR2", "");
    m_serverBaseUrl = path2.IsEmpty() ? m_serverUrl : m_serverUrl + path2;
    m_boardIp = boardValue("ip", "-", 64);
    if (m_boardIp.GetLength() < 2) {
      m_boardIp = Read(classroomIni, "board_ip", key, "-", 64);
      if (m_boardIp.GetLength() < 2) m_boardIp.Empty();
    }

    text.Format("コルベル共有パス確認中･･･\n%s", m_serverShare.GetString());
    notice.Show(text);
    CString selProbe = m_serverShare + "\\sel.txt";
    if (PathIsUNCA(selProbe) && ShareExists(selProbe, remote) != 0) {
      CString share = ShareNameOf(selProbe.GetString()).c_str();
      text.Format(single ? "コルベル用PC(%s)" : "選んだ電子黒板用PCが利用しているコルベル用PC(%s)", share.GetString());
      text += "が見つかりません。\n共有設定が間違っているか、コルベル用PCが起動していないか、ネットワークに接続できていません。";
      fail(text);
      if (single) return -1;
      continue;
    }
    if (!FolderExists(m_serverShare)) {
      notice.Close();
      CString message;
      message.Format("コルベル共有パス(%s)にアクセスできません。\n", m_serverShare.GetString());
      if (ConnectShare(m_serverShare, message) != 0) {
        Box(message);
        if (single) return -1;
        continue;
      }
      if (!FolderExists(m_serverShare)) {
        text.Format("コルベル共有パスが有効ではありません。\n( %s )\n管理者に設定を確認してもらってください。",
                    m_serverShare.GetString());
        Box(text);
        if (single) return -1;
        continue;
      }
    }
    if (!ProbeFolderWritable(m_serverShare)) {
      fail("コルベル共有パスにデータが保存できません。");
      if (single) return -1;
      continue;
    }

    text.Format("電子黒板共有パス確認中･･･\n%s", m_boardPath.GetString());
    notice.Show(text);
    if (FolderExists(m_boardPath)) {
      if (!ProbeFolderWritable(m_boardPath)) {
        notice.Close();
        m_boardPath.Empty();
        Box("電子黒板用共有パスにデータが保存できません。");
        if (single) return -1;
        continue;
      }
      notice.Close();
      return n;
    }
    notice.Close();
    m_boardPath.Empty();
    if (single) {
      Box("電子黒板用共有パスが有効ではありません。\n電子黒板用PCが起動していないか、接続できません。\n電子黒板表示、PowerPoint表示は利用できません。");
      return 1;
    }
    int answer = Box(
        "電子黒板用共有パスが有効ではありません。\n電子黒板用PCが起動していないか、接続できません。\n\n電子黒板表示やPowerPoint表示は利用できません。接続しますか?",
        "やめる", "選び直す", "接続する");
    if (answer == 1) return n;
    if (answer == 2) return -1;
  }
}
