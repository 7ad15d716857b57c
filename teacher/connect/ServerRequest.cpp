// The one entry to the school server: appTavLumora::ServerRequest and
// PostServerRequest, with the file work of ended distributions and the homework marker.
// Requests build on a copy of the application's members and write back what changed
// under m_stateLock; the lock is never held across HTTP, a box or a board command.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "classlib/internet.h"
#include "classlib/sync.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/ini.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardServer.h"
#include "teacher/connect/CaptureReply.h"
#include "teacher/connect/ServerForm.h"
#include "teacher/connect/ServerReply.h"

namespace {

const char* const kSource = "ServerRequest.cpp";
const char* const kAgent = "HTTP Post SLATE_HOUSE";
// Keeps a runaway reply from filling the memory; no reply of the server comes near it.
const size_t kReplyLimit = 4u << 20;

std::string ToUtf8(const std::string& ansi) { return AnsiToUtf8(ansi); }

// Fills one piece: up to 1024 bytes, reading again until it is full or the reply ends,
// however the network splits the reply.
std::string ReadPiece(CHttpFile& file) {
  char buffer[kReplyPieceSize];
  size_t filled = 0;
  while (filled < sizeof buffer) {
    UINT got = file.Read(buffer + filled, static_cast<UINT>(sizeof buffer - filled));
    if (got == 0) break;
    filled += got;
  }
  return std::string(buffer, filled);
}

std::vector<std::string> ReadPieces(CHttpFile& file, bool toEnd) {
  std::vector<std::string> pieces;
  size_t total = 0;
  do {
    pieces.push_back(ReadPiece(file));
    total += pieces.back().size();
  } while (toEnd && pieces.back().size() == kReplyPieceSize && total < kReplyLimit);
  return pieces;
}

void CopyToBuffer(const std::string& text, char* buffer) {
  if (!buffer) return;
  size_t n = std::min<size_t>(text.size(), kReplyPieceSize - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string RequestTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[32];
  snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
  return text;
}

// What one exchange with the server gave.
struct Exchange {
  enum Outcome { Reply, BadStatus, Failed } outcome = Failed;
  DWORD status = 0;
  std::vector<std::string> pieces;
  CString error;  // the system's text of a failure
  DWORD errorCode = 0;
};

// One POST: session, connection, request; the status; the trace line; the reply pieces.
// stepLimitMs 0: the requests' own limits (ten minutes for the reply, the system's for the
// rest); otherwise the limit of each of connect, send and receive.
Exchange PostForm(int code, const std::string& url, const std::string& wire, const std::string& trace,
                  DWORD stepLimitMs = 0) {
  Exchange exchange;
  CInternetSession* session = nullptr;
  CHttpConnection* connection = nullptr;
  CHttpFile* file = nullptr;
  try {
    session = new CInternetSession(kAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (stepLimitMs == 0) {
      session->SetOption(INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, 600000);
    } else {
      session->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, stepLimitMs);
      session->SetOption(INTERNET_OPTION_SEND_TIMEOUT, stepLimitMs);
      session->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, stepLimitMs);
    }
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url.c_str(), service, server, object, port)) CInternetException::Throw(ERROR_INTERNET_INVALID_URL);
    connection = session->GetHttpConnection(server, port, nullptr, nullptr);
    file = connection->OpenRequest("POST", object, nullptr, 1, nullptr, nullptr, INTERNET_FLAG_NO_COOKIES);
    if (stepLimitMs != 0) {
      // The request's own handle too: not every WinINet passes the session's send and
      // receive limits down to its requests.
      file->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, stepLimitMs);
      file->SetOption(INTERNET_OPTION_SEND_TIMEOUT, stepLimitMs);
      file->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, stepLimitMs);
    }
    file->SendRequest(CString("Content-type: application/x-www-form-urlencoded"),
                      const_cast<char*>(wire.data()), static_cast<DWORD>(wire.size()));
    // A connection closed before a status line came is a protocol failure, not a status
    // (Wine's WinINet reports such a reply as sent, with status 0).
    if (!file->QueryInfoStatusCode(exchange.status) || exchange.status == 0)
      CInternetException::Throw(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    if (code != 0 && code != 32)
      LogTrace("CRVLE", FormatStdString("%d:%s", code, trace.c_str()), FormatStdString("%lu", exchange.status));
    if (exchange.status >= 200 && exchange.status <= 299) {
      exchange.pieces = ReadPieces(*file, ReplyReadsToEnd(code));
      exchange.outcome = Exchange::Reply;
    } else {
      exchange.outcome = Exchange::BadStatus;
    }
  } catch (CInternetException* e) {
    char text[257] = {};
    e->GetErrorMessage(text, sizeof text);
    exchange.error = text;
    exchange.errorCode = e->m_dwError;
    exchange.outcome = Exchange::Failed;
    e->Delete();
  }
  delete file;
  delete connection;
  delete session;
  return exchange;
}

void ShowFailure(appTavLumora& app, const Exchange& exchange, const std::string& url) {
  CString text;
  const std::string shown = MaskSessionInUrl(url);
  if (exchange.outcome == Exchange::BadStatus)
    text.Format("サーバへの接続に失敗しました。\n%s\n%d", shown.c_str(), static_cast<int>(exchange.status));
  else
    text.Format("サーバへの接続に失敗しました。\nＵＲＬを確認してください。\nURL:%s\n\n詳細：%s", shown.c_str(),
                exchange.error.GetString());
  app.ShowBox(text, MB_OK);
}

}  // namespace

// The board thread waits for the check: a server that accepts and never answers must not
// hold every command of the teacher PC behind it.
unsigned long g_sessionCheckLimitMs = 15000;

ServerState appTavLumora::CopyServerState() {
  CSingleLock lock(&m_stateLock, TRUE);
  ServerState s;
  s.sessionId = m_sessionId.GetString();
  s.loginId = m_loginId.GetString();
  s.password = m_password.GetString();
  s.paintboardId = m_paintboardId.GetString();
  s.practiceId = m_practiceId.GetString();
  s.homeworkId = m_homeworkId.GetString();
  s.socialReadingId = m_socialReadingId.GetString();
  s.distributedFile = m_distributedFile.GetString();
  s.comment = m_comment.GetString();
  s.sendWorkSheetFolder = m_sendWorkSheetFolder.GetString();
  s.userId = m_userId;
  s.groupId = m_groupId;
  s.activity = m_activity;
  s.activityNumber = m_activityNumber;
  s.textMode = m_textMode;
  s.paintMode = m_paintMode;
  s.distributionImgType = m_distributionImgType;
  s.choiceId = m_choiceId;
  s.strokeFlag = m_strokeFlag;
  return s;
}

void appTavLumora::ApplyServerState(const ServerState& before, const ServerState& after) {
  CSingleLock lock(&m_stateLock, TRUE);
  // Only what the request or its reply changed, so a change the other thread made in
  // the meantime to another member stays.
#define APPLY_TEXT(member, field) \
  if (before.field != after.field) member = after.field.c_str();
#define APPLY_VALUE(member, field) \
  if (before.field != after.field) member = after.field;
  APPLY_TEXT(m_sessionId, sessionId)
  APPLY_TEXT(m_loginId, loginId)
  APPLY_TEXT(m_password, password)
  APPLY_TEXT(m_paintboardId, paintboardId)
  APPLY_TEXT(m_practiceId, practiceId)
  APPLY_TEXT(m_homeworkId, homeworkId)
  APPLY_TEXT(m_socialReadingId, socialReadingId)
  APPLY_TEXT(m_distributedFile, distributedFile)
  APPLY_VALUE(m_userId, userId)
  APPLY_VALUE(m_groupId, groupId)
  APPLY_VALUE(m_activity, activity)
  APPLY_VALUE(m_activityNumber, activityNumber)
  APPLY_VALUE(m_textMode, textMode)
  APPLY_VALUE(m_paintMode, paintMode)
  APPLY_VALUE(m_distributionImgType, distributionImgType)
#undef APPLY_TEXT
#undef APPLY_VALUE
}

int appTavLumora::ServerRequest(int code, char* argument, TeacherList* teachers) {
  if (code >= 1 && code <= 99) {
    {
      CSingleLock lock(&m_stateLock, TRUE);
      if (m_sessionId.IsEmpty() || m_loginId.IsEmpty()) return 0;
    }
    if (PostServerRequest(0, nullptr) < 1) {
      CSingleLock lock(&m_stateLock, TRUE);
      m_sessionId.Empty();
      return -1;
    }
    return PostServerRequest(code, argument, teachers);
  }
  if (code == 0) {
    char reply[kReplyPieceSize] = {};
    int result = PostServerRequest(0, reply);
    if (result < 1) return -1;
    ParseStartAppReply(reply, sizeof reply);
    return result;
  }
  return PostServerRequest(code, argument, teachers);
}

int appTavLumora::PostServerRequest(int code, char* argument, TeacherList* teachers) {
  ServerState before = CopyServerState();
  if (code == 0 && before.loginId.empty()) return 0;
  if (code >= 1 && code <= 99 && before.sessionId.empty()) return 0;
  const int activityBefore = before.activity;

  ServerState after = before;
  ServerCall call;
  const char* text = (code == 0 || code == 100) ? nullptr : argument;
  if (!BuildServerRequest(code, text, m_serverUrl.GetString(), m_serverBaseUrl.GetString(), RequestTimeText(),
                          after, call))
    return 0;
  AppendTimeStamp(call.body, static_cast<int64_t>(time(nullptr)));
  const std::string wire = WireText(call.body, ToUtf8);
  if (call.url.size() > kServerUrlLimit || wire.size() > kServerBodyLimit) {
    LogWarn(FormatStdString("request %d not sent: address %lu or body %lu bytes too long", code,
                            static_cast<unsigned long>(call.url.size()), static_cast<unsigned long>(wire.size())),
            kSource, "PostServerRequest()");
    return 0;
  }

  // The request's own effects come before it is sent; a start the server did not take
  // marks nothing running (taken back below, before the blackboard PC is told).
  ApplyServerState(before, after);
  auto forgetFailedStart = [&] {
    CSingleLock lock(&m_stateLock, TRUE);
    ServerState current = CopyServerState();
    ServerState kept = current;
    ForgetFailedStart(code, before, after, kept);
    ApplyServerState(current, kept);
  };
  if (call.endedFileFolder) EndedDistributionFile(call.endedFileFolder, call.endedFile.c_str());
  if (!call.homeworkMarkerFile.empty()) WriteHomeworkMarker(call.homeworkMarkerFile.c_str());

  Exchange exchange = PostForm(code, call.url, wire, TraceText(call.body));
  int result = 0;
  if (exchange.outcome == Exchange::Failed) {
    ShowFailure(*this, exchange, call.url);
    forgetFailedStart();
    CSingleLock lock(&m_stateLock, TRUE);
    m_sessionId.Empty();
    return result;
  }
  if (exchange.outcome == Exchange::BadStatus) {
    ShowFailure(*this, exchange, call.url);
  } else {
    ReplyOutcome outcome;
    {
      // The readers only compute, so the lock is held across the read-modify-write.
      CSingleLock lock(&m_stateLock, TRUE);
      ServerState current = CopyServerState();
      ServerState changed = current;
      result = ReadServerReply(code, exchange.pieces, changed, outcome);
      ApplyServerState(current, changed);
    }
    if (outcome.hasText && (code == 0 || code == 32)) CopyToBuffer(outcome.text, argument);
    if (!outcome.errorText.empty()) {
      char shown[1024] = {};
      int length = sizeof shown - 1;
      Utf8ToAnsi(outcome.errorText.c_str(), shown, length);
      shown[length] = '\0';
      ShowBox(shown, MB_OK);
    }
    if (teachers)
      for (const auto& teacher : outcome.teachers) {
        char name[256] = {};
        int length = sizeof name - 1;
        Utf8ToAnsi(teacher.second.c_str(), name, length);
        name[length] = '\0';
        CString entry;
        entry.Format("%s\t%s", teacher.first.c_str(), name);
        teachers->push_back(entry);
      }
  }
  if (result < 1) forgetFailedStart();
  ActivityNotification(activityBefore);
  return result;
}

int appTavLumora::CheckSessionWith(const CString& loginId, const CString& password, ServerState& reply,
                                   std::string* replyText) {
  reply = ServerState();
  reply.loginId = loginId.GetString();
  reply.password = password.GetString();
  if (reply.loginId.empty()) return 0;
  ServerCall call;
  ServerState built = reply;
  if (!BuildServerRequest(0, nullptr, m_serverUrl.GetString(), m_serverBaseUrl.GetString(), RequestTimeText(), built,
                          call))
    return 0;
  AppendTimeStamp(call.body, static_cast<int64_t>(time(nullptr)));
  const std::string wire = WireText(call.body, ToUtf8);
  if (call.url.size() > kServerUrlLimit || wire.size() > kServerBodyLimit) {
    LogWarn("session check not sent: address or body too long", kSource, "CheckSessionWith()");
    return 0;
  }
  Exchange exchange = PostForm(0, call.url, wire, TraceText(call.body), g_sessionCheckLimitMs);
  if (exchange.outcome == Exchange::Failed && exchange.errorCode == ERROR_INTERNET_TIMEOUT) {
    // A box here would hold the board thread once more; the log says it.
    LogWarn(FormatStdString("session check: no answer within %lu ms: %s", g_sessionCheckLimitMs,
                            MaskSessionInUrl(call.url).c_str()),
            kSource, "CheckSessionWith()");
    return 0;
  }
  if (exchange.outcome != Exchange::Reply) {
    ShowFailure(*this, exchange, call.url);
    return 0;
  }
  ReplyOutcome outcome;
  const int result = ReadServerReply(0, exchange.pieces, reply, outcome);
  if (replyText && outcome.hasText) *replyText = outcome.text;
  return result;
}

bool appTavLumora::ParseStartAppReply(const char* reply, int length) {
  if (!reply || length <= 0) return false;
  const StartAppRestore restore = ReadStartApp(std::string(reply, strnlen(reply, static_cast<size_t>(length))));
  bool restored;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    ServerState current = CopyServerState();
    ServerState changed = current;
    restored = ApplyStartApp(restore, changed);
    ApplyServerState(current, changed);
  }
  if (restore.kind == StartAppRestore::TextDelivery) {
    // Which of the two text activities runs only the text delivery's state tells.
    char buffer[kReplyPieceSize] = {};
    ServerRequest(32, buffer);
  }
  return restored;
}

bool appTavLumora::ParseSocialReadingId(const char* piece, int size, const char* member, CString& out) {
  std::string text;
  if (size < 0 || !::ParseSocialReadingId(piece, static_cast<size_t>(size), member, text)) return false;
  out = text.c_str();
  return true;
}

void appTavLumora::ActivityNotification(int activityBefore) {
  ServerState now = CopyServerState();
  CString host, port;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    host = m_peerHost;
    port = m_peerPort;
  }
  if (now.activity == activityBefore || m_mediaBoard != 0 || host.IsEmpty()) return;
  const std::string record = FormatActivityRecord(now.activity, now.paintboardId, now.homeworkId, now.practiceId,
                                                   now.socialReadingId, now.activityNumber);
  char reply[kReplyPieceSize] = {};
  // The record rides along with whatever request changed the activity (the reconnection
  // among them): a refusal is logged, and the next command that needs the blackboard PC
  // tells the teacher the link is dead.
  if (SendBoardCommand(host, static_cast<UINT>(atol(port)), 403, record.c_str(), reply) <= 0)
    LogWarn("board command 403 not taken: the blackboard PC keeps its old activity", kSource,
            "ActivityNotification()");
}

void appTavLumora::EndedDistributionFile(int folderKind, const CString& fileName) {
  if (fileName.IsEmpty()) return;
  std::string name = fileName.GetString();
  // The name joins a folder of the share; it must stay inside it.
  if (!IsRelativeName(name)) {
    LogWarn("配信ファイル名が不正なため削除しません", kSource, "EndedDistributionFile()");
    return;
  }
  std::string folder;
  if (folderKind == 1) {
    folder = m_selectImagePath.GetString();
  } else {
    CSingleLock lock(&m_stateLock, TRUE);
    folder = std::string(m_textMarkPath.GetString()).substr(0, 259);
    lock.Unlock();
    size_t marker = folder.find("{<}");
    if (marker != std::string::npos) folder.resize(marker);
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  }
  const std::string source = folder + "\\" + name;
  const std::string destination = folder + "\\log\\" + name;
  if (FindLessonFolderNumber() > 0 && m_keepPictureLog)
    MoveFileA(source.c_str(), destination.c_str());
  else
    DeleteFileA(source.c_str());
}

int appTavLumora::FindLessonFolderNumber() {
  std::string root, id;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    root = (m_textMode == 1 ? m_textMarkPath : m_subjectScreenPath).GetString();
    id = (m_textMode == 1 ? m_socialReadingId : m_paintboardId).GetString();
  }
  root = root.substr(0, 255);
  std::string pattern;
  size_t marker = root.find("\\{<}\\");
  if (marker != std::string::npos) {
    pattern = root.substr(0, marker) + "\\" + id + "\\*";
  } else {
    if (!root.empty() && root.back() == '\\') root.pop_back();
    pattern = root + "\\*";
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The "_" after the first character; a trail byte of a double-byte name is no "_".
    const std::string name = found.cFileName;
    size_t separator = name.empty() ? std::string::npos : FindSingleByte(name, '_', 1);
    if (separator == std::string::npos) continue;
    int number = atoi(name.substr(0, separator).c_str());
    if (number > 0) {
      result = number;
      break;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return result;
}

void appTavLumora::WriteHomeworkMarker(CString fileName) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString comment;
  int userId;
  {
    CSingleLock lock(&m_stateLock, TRUE);
    comment = m_comment;
    userId = m_userId;
  }
  CString name = comment;
  if (name.IsEmpty())
    name.Format("%x_%4d%02d%02d_%02d%02d%02d", userId, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                now.wSecond);
  CString text;
  text.Format("homeworkName=[ワ%02d%02d]%s", now.wMonth, now.wDay, name.GetString());
  const std::string utf8 = "\xEF\xBB\xBF" + AnsiToUtf8(text.GetString());
  CString path;
  path.Format("%s\\dist\\%s.hwn", m_distributionRoot.GetString(), fileName.GetString());
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  CloseHandle(file);
}
