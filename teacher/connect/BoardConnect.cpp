// The teacher PC finds its blackboard PC: the handshake to the configured address,
// else discovery through the blackboard PCs' presence files in the share, else its own
// presence files so a blackboard PC can find it.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "classlib/socket.h"
#include "classlib/sync.h"
#include "teacher/app/CMessageBox.h"
#include "teacher/app/CfindPatner.h"
#include "teacher/app/WorkFolder.h"
#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"
#include "teacher/connect/BoardConnect.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"

AdapterListFn g_adapterList = ReadAdapterAddresses;

AdapterAddresses ReadAdapterAddresses() {
  AdapterAddresses result;
  ULONG size = 0;
  // Without a buffer the call can only report the size it needs, so ERROR_BUFFER_OVERFLOW is the
  // answer that lets the function go on.
  if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return result;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (!buffer) return result;
  // The status rises as the steps succeed, so each early return tells how far it came: a list that
  // grew after the sizing, for example, fails the second call and leaves 1.
  result.status = 1;
  IP_ADAPTER_ADDRESSES* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
  if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size) != NO_ERROR) return result;
  result.status = 2;
  for (IP_ADAPTER_ADDRESSES* adapter = first; adapter; adapter = adapter->Next) {
    if (adapter->PhysicalAddressLength == 0 || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      if (!(unicast->Flags & IP_ADAPTER_ADDRESS_DNS_ELIGIBLE) || (unicast->Flags & IP_ADAPTER_ADDRESS_TRANSIENT)) continue;
      // NI_NUMERICHOST gives the address as text without a name lookup, so the loop does not wait
      // on a DNS server.
      char host[NI_MAXHOST] = {};
      if (getnameinfo(unicast->Address.lpSockaddr, unicast->Address.iSockaddrLength, host, sizeof host, nullptr, 0,
                      NI_NUMERICHOST) == 0)
        result.addresses.push_back(host);
    }
  }
  return result;
}

const char* BadReplyMessage(const std::string& reply) {
  // A bare "bad" carries no version. RunConnectCommand appends its own version when the versions
  // differ, so with "bad7" the digits after the third character give 7, compared with this PC's
  // kBoardLinkVersion.
  if (reply.size() <= 3) return "起動している電子黒板用ツールとバージョンが違うため接続できませんでした。";
  if (LeadingInt(reply.substr(3)) <= kBoardLinkVersion)
    return "電子黒板ツールと接続できません。\n電子黒板ツールが古いです。\n電子黒板ツールをバージョンアップするか、旧バージョンの連携ツールを利用ください。";
  return "電子黒板ツールと接続できません。\n電子黒板ツールの方が新しいです。\nこの連携ツールをバージョンアップしてください。";
}

namespace {

const char* const kNoAnswer =
    "起動している電子黒板用ツールと接続できませんでした。\nファイオール等で通信が遮断されている可能性があります。";

void ShowLinkMessage(const char* text) {
  if (g_appBoxHook) {
    g_appBoxHook(text, MB_OK);
    return;
  }
  CMessageBox box;
  box.ShowMessage(0, text);
}

// The notice window of the search; none while the boxes are answered unattended.
class ConnectNotice {
 public:
  ConnectNotice() {
    if (g_appBoxHook) return;
    m_notice.reset(new CfindPatner(0));
    if (!m_notice->Create(IDD_FINDPATNER, nullptr)) {
      m_notice.reset();
      return;
    }
    m_notice->ShowWindow(SW_SHOW);
  }
  ~ConnectNotice() {
    if (m_notice) m_notice->DestroyWindow();
  }
  void Show(const CString& text) {
    LogInfo(text.GetString(), "TavLumora", "ConnectBoard()");
    if (!m_notice) return;
    m_notice->m_text = text;
    m_notice->SetDlgItemText(IDC_MESSAGE_TEXT, text);
    // Painted at once, because Handshake goes straight on to the connection attempt instead of
    // returning to a message loop.
    m_notice->UpdateWindow();
  }

 private:
  std::unique_ptr<CfindPatner> m_notice;
};

// inet_pton takes nothing but four decimal numbers with dots, so a text that passes holds no
// backslash, colon or letter and can go into a file name.
bool IsDottedIPv4(const std::string& text) {
  in_addr address;
  return !text.empty() && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::string PresenceFolder(appTavLumora& app) { return WithoutTrailingBackslash(app.m_userPath.GetString()); }

// The dashed form matches the address part of the blackboard PCs' file names, where ConnectBoard
// turns the dashes back into dots.
std::string Dashed(std::string address) {
  for (char& c : address)
    if (c == '.') c = '-';
  return address;
}

bool CreateEmptyFile(const std::string& path) {
  // CREATE_ALWAYS makes a repeated announcement succeed on a file that already exists; the file
  // stays empty because its name holds the whole message.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The teacher PC's own presence files: 0 the adapter list could not be sized, 1 otherwise.
int AnnounceThisPc(appTavLumora& app) {
  AdapterAddresses adapters = g_adapterList();
  if (adapters.status == 0) return 0;
  if (adapters.status == 1) return 1;
  int userId, port;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    userId = app.m_userId;
    port = app.m_port;
  }
  for (const std::string& address : adapters.addresses) {
    // IPv4 only: an IPv6 text's colons would name an alternate data stream.
    if (address == "0.0.0.0" || address == "127.0.0.1" || !IsDottedIPv4(address)) continue;
    // User 12 on a PC named PC1 with port 5000 gives 12_t_, the dashed address, then _PC1.5000;
    // each usable address gets a file of its own.
    std::string path = FormatStdString("%s\\%d_t_%s_%s.%d", PresenceFolder(app).c_str(), userId, Dashed(address).c_str(),
                                       app.m_pcName.GetString(), port);
    if (CreateEmptyFile(path)) app.m_tempFiles.push_back(path);
  }
  return 1;
}

// Only the presence files are forgotten; other temporary files stay listed for the exit.
void ForgetPresenceFiles(appTavLumora& app) {
  std::string folder = PresenceFolder(app);
  std::vector<std::string> kept;
  for (const std::string& file : app.m_tempFiles) {
    size_t slash = FindLastSingleByte(file, '\\');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // Both tests are needed: the folder part must be the presence folder, compared without case as
    // Windows paths are, and the name must hold _t_. A match leaves the list only; the file on
    // disk is not touched here.
    bool presence = slash != std::string::npos && CString(file.substr(0, slash).c_str()).CompareNoCase(folder.c_str()) == 0 &&
                    name.find("_t_") != std::string::npos;
    if (!presence) kept.push_back(file);
  }
  app.m_tempFiles.swap(kept);
}

// The board folder after a blackboard PC answered: written to once, else forgotten.
void CheckBoardFolder(appTavLumora& app) {
  CString boardPath = app.m_boardPath;
  if (boardPath.IsEmpty()) return;
  DWORD attributes = GetFileAttributesA(boardPath);
  // A missing path and a path that names a file both end here. Emptying m_boardPath makes later
  // checks return at once, as for a PC without a board folder.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ShowLinkMessage("電子黒板の共有パスが有効ではありません。");
    app.m_boardPath.Empty();
    return;
  }
  if (!ProbeFolderWritable(boardPath)) {
    ShowLinkMessage("電子黒板の共有パスに書き込みできません。");
    app.m_boardPath.Empty();
  }
}

// NoReply lets ConnectBoard try the next presence file, while Bad and Registered both end its
// search.
enum class Attempt { NoReply, Bad, Registered };

Attempt Handshake(appTavLumora& app, ConnectNotice& notice, const CString& name, const CString& host,
                  const CString& portText, int userId, std::string* replyText) {
  CString text;
  text.Format("%s(%s:%s)と接続中", name.GetString(), host.GetString(), portText.GetString());
  notice.Show(text);
  std::string payload;
  {
    CSingleLock lock(&app.m_stateLock, TRUE);
    // Built under the lock so that login id, password and port belong together; the request itself
    // goes out unlocked, since it can wait long for its reply.
    payload = FormatConnectPayload(userId, app.m_loginId.GetString(), app.m_password.GetString(), app.m_port,
                                   kBoardLinkVersion);
  }
  char reply[kBoardReplyMax] = {};
  int port = LeadingInt(portText.GetString());
  if (port < 0 || port > 65535) port = 0;  // no such port: the connect fails
  // 0 covers a failed connection, a missing reply and the reply NONE, which SendBoardCommand also
  // turns into 0.
  if (app.SendBoardCommand(host, static_cast<UINT>(port), 300, payload.c_str(), reply) == 0) {
    text.Format("%s(%s:%s)と接続できません。", name.GetString(), host.GetString(), portText.GetString());
    notice.Show(text);
    BoardSleep(2000);
    return Attempt::NoReply;
  }
  std::string answer = reply;
  if (answer.find("bad") != std::string::npos) {
    ShowLinkMessage(BadReplyMessage(answer));
    return Attempt::Bad;
  }
  if (replyText) *replyText = answer;
  return Attempt::Registered;
}


}  // namespace

// Tries the configured address, then announces this PC if that gave no answer or none is set. 1
// ends ConnectBoard: registered, refused, or AnnounceThisPc returned 1. 0 lets it go on to the
// presence files, unless m_mediaBoard stops it there too.
int appTavLumora::ConnectBoardHost(int userId) {
  if (m_mediaBoard != 0) return 0;
  if (!m_boardIp.IsEmpty()) {
    std::string ip = m_boardIp.GetString();
    // The search starts at the second character, so a colon in first place does not split off an
    // empty host. "board:5001" gives host board and port 5001; "board" alone takes m_port.
    size_t colon = ip.find(':', 1);
    CString host, portText;
    if (colon != std::string::npos) {
      host = ip.substr(0, colon).c_str();
      portText = ip.substr(colon + 1).c_str();
    } else {
      host = ip.c_str();
      portText.Format("%d", m_port);
    }
    AfxSocketInit();
    CString address = ResolveIPv4(host);
    if (address.IsEmpty()) return 0;
    ForgetPresenceFiles(*this);
    Attempt attempt;
    {
      // The braces close the notice window before the no-answer box or the folder check follows.
      ConnectNotice notice;
      attempt = Handshake(*this, notice, "", address, portText, userId, nullptr);
    }
    if (attempt == Attempt::Registered) {
      {
        // Host and port change under one lock, so code that takes the same lock does not see the
        // pair half updated. The folder check waits until it is released because it may open a
        // box.
        CSingleLock lock(&m_stateLock, TRUE);
        m_peerHost = address;
        m_peerPort = portText;
      }
      CheckBoardFolder(*this);
      return 1;
    }
    // The refusal was already shown by Handshake, and 1 keeps ConnectBoard from searching or
    // announcing.
    if (attempt == Attempt::Bad) return 1;
    ShowLinkMessage(kNoAnswer);
  }
  return AnnounceThisPc(*this) == 0 ? 0 : 1;
}

// Returns 0 on each path; a blackboard PC that was found shows in m_peerHost and m_peerPort
// instead.
int appTavLumora::ConnectBoard(int userId) {
  if (ConnectBoardHost(userId) > 0) return 0;
  if (m_mediaBoard != 0) return 0;
  ForgetPresenceFiles(*this);
  std::string folder = PresenceFolder(*this);
  // This user's teacher files of earlier runs go; deleted one by one, nothing asked.
  {
    WIN32_FIND_DATAA old;
    HANDLE listing = FindFirstFileA(FormatStdString("%s\\%d_t_*.*", folder.c_str(), userId).c_str(), &old);
    if (listing != INVALID_HANDLE_VALUE) {
      do {
        if (!(old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + old.cFileName).c_str());
      } while (FindNextFileA(listing, &old));
      FindClose(listing);
    }
  }
  WIN32_FIND_DATAA found;
  HANDLE listing = FindFirstFileA(FormatStdString("%s\\%d_b_*.*", folder.c_str(), userId).c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) {
    AnnounceThisPc(*this);
    return 0;
  }
  bool listed = false, answered = false, refused = false;
  std::string reply, boardAddress, boardPort;
  {
    ConnectNotice notice;
    do {
      // In this do loop continue jumps to the FindNextFileA test, so skipped entries still move
      // the listing on.
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      listed = true;
      std::string name = found.cFileName;
      // The port follows the last dot, and the rest splits at underscores: 12_b_, a dashed address
      // and _PC1.5000 give port 5000, parts[2] as the address and parts[3] as the PC name. Missing
      // parts become empty texts.
      size_t dot = name.rfind('.');
      std::string portText = dot == std::string::npos ? std::string() : name.substr(dot + 1);
      std::vector<std::string> parts = SplitRecord(name.substr(0, dot), '_');
      std::string address = parts.size() > 2 ? parts[2] : std::string();
      for (char& c : address)
        if (c == '-') c = '.';
      std::string pcName = parts.size() > 3 ? parts[3] : std::string();
      Attempt attempt = Handshake(*this, notice, pcName.c_str(), address.c_str(), portText.c_str(), userId, &reply);
      if (attempt == Attempt::NoReply) continue;
      if (attempt == Attempt::Bad) {
        refused = true;
        break;
      }
      CheckBoardFolder(*this);
      answered = true;
      boardAddress = address;
      boardPort = portText;
      break;
    } while (FindNextFileA(listing, &found));
    FindClose(listing);
  }
  if (refused) return 0;
  if (listed && !answered) ShowLinkMessage(kNoAnswer);
  if (answered) {
    {
      CSingleLock lock(&m_stateLock, TRUE);
      m_peerHost = boardAddress.c_str();
      m_peerPort = boardPort.c_str();
    }
    // The reply is this PC's address as the blackboard PC saw it; anything else would
    // let the peer choose a file name.
    if (IsDottedIPv4(reply)) {
      std::string path = FormatStdString("%s\\%d_t_%s_%s.%s", folder.c_str(), m_userId, reply.c_str(), m_pcName.GetString(),
                                         boardPort.c_str());
      if (CreateEmptyFile(path)) m_tempFiles.push_back(path);
    } else {
      LogWarn("電子黒板の応答がアドレスではないため在席ファイルを作りません", "TavLumora", "ConnectBoard()");
    }
    return 0;
  }
  AnnounceThisPc(*this);
  return 0;
}
