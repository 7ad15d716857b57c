#include "teacher/connect/NetworkShares.h"

#include "teacher/app/appSettings.h"
#include "teacher/app/appTavLumora.h"

namespace {

class WindowsShareApi : public ShareApi {
 public:
  DWORD GetResourceInformation(NETRESOURCEA* resource, void* buffer, DWORD* size) override {
    char* system = nullptr;
    return WNetGetResourceInformationA(resource, buffer, size, &system);
  }
  DWORD AddConnection(NETRESOURCEA* resource, DWORD flags) override {
    return WNetAddConnection2A(resource, nullptr, nullptr, flags);
  }
  DWORD CancelConnection(const char* name, BOOL force) override { return WNetCancelConnection2A(name, 0, force); }
};

WindowsShareApi g_windowsShares;
ShareApi* g_shares = &g_windowsShares;

const char* MessageFor(DWORD result) {
  switch (result) {
    case ERROR_ALREADY_ASSIGNED: return "すでにネットワークに接続されています。";
    case ERROR_ACCESS_DENIED: return "アクセスが拒否されました。";
    case ERROR_BAD_NET_NAME: return "共有パスが見つかりません。";
    case ERROR_INVALID_PASSWORD: return "指定したパスワードが無効です。";
    case ERROR_NO_NET_OR_BAD_PATH: return "共有パスが認識できないために、操作を行えませんでした。";
    case ERROR_SESSION_CREDENTIAL_CONFLICT: return "既に他のアカウントで接続されています。";
    case ERROR_NO_NETWORK: return "ネットワークに接続されていません。";
    case ERROR_CANCELLED: return "接続をキャンセルしました。";
    default: return "管理者に共有パスやアクセス権等の設定を確認してもらってください。";
  }
}

}  // namespace

std::string ShareNameOf(const std::string& path) {
  size_t serverEnd = FindSingleByte(path, '\\', 2);
  if (serverEnd == std::string::npos) return std::string();
  size_t shareEnd = FindSingleByte(path, '\\', serverEnd + 1);
  if (shareEnd == std::string::npos) return std::string();
  return path.substr(0, shareEnd);
}

ShareApi* SetShareApi(ShareApi* api) {
  ShareApi* previous = g_shares;
  g_shares = api ? api : &g_windowsShares;
  return previous;
}

ShareApi& CurrentShareApi() { return *g_shares; }

int appTavLumora::ShareExists(CString path, CString& remoteName) {
  std::string share = ShareNameOf(path.GetString());
  NETRESOURCEA resource = {};
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpRemoteName = &share[0];
  resource.lpProvider = const_cast<char*>("Microsoft Windows Network");
  alignas(NETRESOURCEA) char buffer[1000] = {};
  DWORD size = sizeof buffer;
  DWORD result = CurrentShareApi().GetResourceInformation(&resource, buffer, &size);
  const NETRESOURCEA* answer = reinterpret_cast<const NETRESOURCEA*>(buffer);
  if (result == NO_ERROR && answer->lpRemoteName && *answer->lpRemoteName) {
    remoteName = answer->lpRemoteName;
    std::string name = answer->lpRemoteName;
    bool known = false;
    for (const std::string& s : m_connectedShares) known = known || s == name;
    if (!known) m_connectedShares.push_back(name);
  }
  return static_cast<int>(result);
}

int appTavLumora::ConnectShare(CString path, CString& message) {
  std::string share = ShareNameOf(path.GetString());
  NETRESOURCEA resource = {};
  resource.dwScope = RESOURCE_GLOBALNET;
  resource.dwType = RESOURCETYPE_DISK;
  resource.dwDisplayType = RESOURCEDISPLAYTYPE_GENERIC;
  resource.dwUsage = RESOURCEUSAGE_CONNECTABLE;
  resource.lpLocalName = const_cast<char*>("");
  resource.lpRemoteName = &share[0];
  resource.lpComment = const_cast<char*>("");
  resource.lpProvider = const_cast<char*>("");
  // Judged by the call's own result: the thread's last error may be left from elsewhere.
  DWORD first = CurrentShareApi().AddConnection(&resource, 0);
  if (first == NO_ERROR) return 0;
  if (first != ERROR_NOT_AUTHENTICATED && first != ERROR_LOGON_FAILURE) {
    message = "ネットワークに接続されていません。";
    return static_cast<int>(first);
  }
  DWORD second = CurrentShareApi().AddConnection(&resource, CONNECT_INTERACTIVE | CONNECT_PROMPT);
  if (second == NO_ERROR) return 0;
  message += MessageFor(second);
  return second == ERROR_ALREADY_ASSIGNED ? 0 : static_cast<int>(second);
}

int appTavLumora::DisconnectShare(CString path) {
  std::string share = ShareNameOf(path.GetString());
  // The list of connected shares holds bare share names, which have nothing below them.
  if (share.empty()) share = path.GetString();
  return static_cast<int>(CurrentShareApi().CancelConnection(share.c_str(), TRUE));
}
