/*
 * Reads the configured access points from the ini file, matches them with the networks the system
 * sees, and connects to one of them. Load has to find an entry before SetInterface accepts an
 * interface, and Scan and ConnectEntry refuse to run until one is set. Each Native Wi-Fi operation
 * opens its own client handle for its duration and goes through the table behind GetWlanApi. Lists
 * returned by the system are copied, then released with freeMemory.
 */
#include "student/app/AccessPointList.h"

#include <cstring>

namespace {

// The table's tick and sleep have no WINAPI convention, so these wrappers stand in for the system
// functions, whose calling convention differs on 32-bit x86.
DWORD SystemTick() { return ::GetTickCount(); }
void SystemSleep(DWORD milliseconds) { ::Sleep(milliseconds); }

const WlanApi kSystemApi = {WlanOpenHandle, WlanCloseHandle, WlanEnumInterfaces, WlanGetAvailableNetworkList,
                            WlanConnect,    WlanQueryInterface, WlanDisconnect, WlanFreeMemory,
                            SystemTick,     SystemSleep};
// Not owned: a table set for a test has to outlive its use here, while the test file path is
// copied.
const WlanApi* g_api = &kSystemApi;
std::wstring g_fileForTest;

// One client handle, closed on every path.
class WlanClient {
 public:
  WlanClient() {
    DWORD negotiated = 0;
    // A failed open leaves a null handle, which callers test through Get and the destructor skips.
    if (GetWlanApi().open(2, nullptr, &negotiated, &m_handle) != ERROR_SUCCESS) m_handle = nullptr;
  }
  ~WlanClient() {
    if (m_handle) GetWlanApi().close(m_handle, nullptr);
  }
  WlanClient(const WlanClient&) = delete;
  WlanClient& operator=(const WlanClient&) = delete;
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

// A missing key reads as empty text, and a value longer than 259 characters is cut to fit the
// buffer.
std::wstring ReadText(const wchar_t* section, const wchar_t* key, const std::wstring& file) {
  wchar_t buffer[260] = {};
  ::GetPrivateProfileStringW(section, key, L"", buffer, 260, file.c_str());
  return buffer;
}

// SectionCount's cap keeps the name within the buffer: "server999" takes 10 of the 16 characters
// with its terminator.
std::wstring SectionName(int n) {
  wchar_t name[16];
  wsprintfW(name, L"server%d", n);
  return name;
}

// The one byte form of an SSID text (ANSI), empty when it does not fit.
std::string SsidBytesOf(const std::wstring& text) {
  DOT11_SSID ssid = {};
  ToDot11Ssid(text, &ssid);
  return std::string(reinterpret_cast<const char*>(ssid.ucSSID), ssid.uSSIDLength);
}

}  // namespace

void SetWlanApiForTest(const WlanApi* api) { g_api = api ? api : &kSystemApi; }
const WlanApi& GetWlanApi() { return *g_api; }
void SetAccessPointFileForTest(const wchar_t* path) { g_fileForTest = path ? path : L""; }

std::wstring AccessPointFile() {
  if (!g_fileForTest.empty()) return g_fileForTest;
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file = path;
  const size_t slash = file.find_last_of(L'\\');
  // The folder matters because the profile functions look for a bare file name in the Windows
  // directory.
  return (slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1)) + L"pallvconf.ini";
}

void ToDot11Ssid(const std::wstring& text, DOT11_SSID* out) {
  std::memset(out, 0, sizeof *out);
  if (text.empty()) return;
  char buffer[33] = {};
  // The length -1 makes the count include the terminator, so "ABC" gives n = 4 and an SSID length
  // of 3. The 33rd byte leaves room for it behind a full 32-byte SSID; a longer text makes the
  // call return 0.
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
  if (n <= 1) return;  // empty or too long for 32 bytes
  out->uSSIDLength = static_cast<ULONG>(n - 1);
  std::memcpy(out->ucSSID, buffer, n - 1);
}

void FromDot11Ssid(const DOT11_SSID& ssid, std::wstring* out) {
  out->clear();
  const std::string bytes = ap_rules::SsidBytes(ssid.ucSSID, ssid.uSSIDLength);
  // The unsigned type keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9 and
  // not 0xFFE9.
  for (unsigned char byte : bytes) out->push_back(static_cast<wchar_t>(byte));
}

namespace {

// More access points than any school configures: a mistyped [config] max reads no further.
constexpr int kMaxAccessPoints = 999;

// A max of 5000 is read as 999. A negative one passes through, and the callers' loops then make no
// turn.
int SectionCount(const std::wstring& file) {
  const int max = static_cast<int>(::GetPrivateProfileIntW(L"config", L"max", 0, file.c_str()));
  if (max <= kMaxAccessPoints) return max;
  wchar_t line[128];
  wsprintfW(line, L"pallavine: pallvconf.ini [config] max=%d, read up to %d\n", max, kMaxAccessPoints);
  OutputDebugStringW(line);
  return kMaxAccessPoints;
}

}  // namespace

bool AccessPointList::Load() {
  m_entries.clear();
  const std::wstring file = AccessPointFile();
  m_title = ReadText(L"config", L"title", file);
  const int max = SectionCount(file);
  if (max > 0) m_entries.reserve(static_cast<size_t>(max));
  for (int n = 1; n <= max; ++n) {
    const std::wstring section = SectionName(n);
    AccessPointEntry entry;
    entry.ssid = ReadText(section.c_str(), L"ssid", file);
    // Gaps are allowed: with max = 3 and no ssid in server2, the list holds server1 and server3 at
    // indices 0 and 1. An index is therefore not a section number.
    if (entry.ssid.empty()) continue;
    entry.name = ReadText(section.c_str(), L"name", file);
    entry.key = ReadText(section.c_str(), L"key", file);
    entry.url = ReadText(section.c_str(), L"url", file);
    // Left empty when the SSID does not fit 32 bytes; the entry stays in the list but ConnectEntry
    // refuses it.
    entry.ssidBytes = SsidBytesOf(entry.ssid);
    m_entries.push_back(std::move(entry));
  }
  return !m_entries.empty();
}

bool AccessPointList::SetInterface(const GUID& id) {
  if (m_entries.empty()) return false;
  m_interface = id;
  return true;
}

// The output is emptied first, so a failure never leaves an earlier list behind. True with an
// empty list means the system has no wireless interface.
bool AccessPointList::EnumInterfaces(std::vector<WlanInterfaceInfo>* out) {
  out->clear();
  WlanClient client;
  if (!client.Get()) return false;
  PWLAN_INTERFACE_INFO_LIST list = nullptr;
  if (GetWlanApi().enumInterfaces(client.Get(), nullptr, &list) != ERROR_SUCCESS || !list) return false;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i)
    out->push_back({list->InterfaceInfo[i].InterfaceGuid, list->InterfaceInfo[i].strInterfaceDescription});
  GetWlanApi().freeMemory(list);
  return true;
}

// Takes the system's current network list and starts no radio scan itself. True says the list was
// read, even if it is empty.
bool AccessPointList::Scan() {
  if (m_entries.empty() || m_interface == GUID_NULL) return false;
  WlanClient client;
  if (!client.Get()) return false;
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  if (GetWlanApi().getNetworks(client.Get(), &m_interface, 0, nullptr, &list) != ERROR_SUCCESS || !list) return false;
  std::vector<ScannedNetwork> networks;
  for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
    const WLAN_AVAILABLE_NETWORK& n = list->Network[i];
    networks.push_back({ap_rules::SsidBytes(n.dot11Ssid.ucSSID, n.dot11Ssid.uSSIDLength),
                        static_cast<int32_t>(n.dot11DefaultAuthAlgorithm),
                        static_cast<int32_t>(n.dot11DefaultCipherAlgorithm),
                        static_cast<int32_t>(n.wlanSignalQuality)});
  }
  GetWlanApi().freeMemory(list);
  ap_rules::MergeScan(&m_entries, networks);
  return true;
}

bool AccessPointList::BuildProfileXml(const AccessPointEntry& entry, std::wstring* out) {
  return ap_rules::BuildProfileXml(entry, out);
}

bool AccessPointList::ConnectEntry(size_t index) {
  if (m_interface == GUID_NULL || index >= m_entries.size()) return false;
  const AccessPointEntry& entry = m_entries[index];
  std::wstring profile;
  if (entry.ssidBytes.empty() || !BuildProfileXml(entry, &profile)) return false;
  WlanClient client;
  if (!client.Get()) return false;
  DOT11_SSID ssid = {};
  ssid.uSSIDLength = static_cast<ULONG>(entry.ssidBytes.size());
  // Fits because Load fills ssidBytes through SsidBytesOf, which yields at most the 32 bytes of
  // ucSSID.
  std::memcpy(ssid.ucSSID, entry.ssidBytes.data(), entry.ssidBytes.size());
  WLAN_CONNECTION_PARAMETERS parameters = {};
  // A temporary profile is passed as XML text with the request and is not saved in the system's
  // profile list.
  parameters.wlanConnectionMode = wlan_connection_mode_temporary_profile;
  parameters.strProfile = profile.c_str();
  parameters.pDot11Ssid = &ssid;
  parameters.pDesiredBssidList = nullptr;
  parameters.dot11BssType = dot11_BSS_type_infrastructure;
  parameters.dwFlags = 0;
  if (GetWlanApi().connect(client.Get(), &m_interface, &parameters, nullptr) != ERROR_SUCCESS) return false;
  // The request only starts the association: success is the interface saying it is connected.
  const WlanApi& api = GetWlanApi();
  // Blocks the calling thread: the first query comes after 3000 ms, then one every 500 ms until
  // 10000 ms have passed, about 15 in all.
  const DWORD start = api.tick();
  api.sleep(3000);
  for (;;) {
    DWORD size = 0;
    PVOID data = nullptr;
    WLAN_OPCODE_VALUE_TYPE type;
    // A failed query does not end the wait; it counts as not connected yet and is repeated.
    if (api.queryState(client.Get(), &m_interface, wlan_intf_opcode_interface_state, nullptr, &size, &data, &type) ==
            ERROR_SUCCESS &&
        data) {
      const bool connected = size >= sizeof(WLAN_INTERFACE_STATE) &&
                             *static_cast<WLAN_INTERFACE_STATE*>(data) == wlan_interface_state_connected;
      api.freeMemory(data);
      if (connected) return true;
    }
    // The unsigned difference stays right when the 32-bit tick wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms.
    if (api.tick() - start >= 10000) return false;
    api.sleep(500);
  }
}

// Applies the same ssid test as Load but stops at the first hit, so it answers without building
// the list.
bool HasConfiguredAccessPoint() {
  const std::wstring file = AccessPointFile();
  const int max = SectionCount(file);
  for (int n = 1; n <= max; ++n)
    if (!ReadText(SectionName(n).c_str(), L"ssid", file).empty()) return true;
  return false;
}

// False also covers a handle or list the system would not give.
bool HasWlanInterface() {
  WlanClient client;
  if (!client.Get()) return false;
  PWLAN_INTERFACE_INFO_LIST list = nullptr;
  if (GetWlanApi().enumInterfaces(client.Get(), nullptr, &list) != ERROR_SUCCESS || !list) return false;
  const bool any = list->dwNumberOfItems > 0;
  GetWlanApi().freeMemory(list);
  return any;
}

// Needs no loaded list, only an interface id, and true means the request was accepted.
bool DisconnectWlan(const GUID& interfaceId) {
  if (interfaceId == GUID_NULL) return false;
  WlanClient client;
  if (!client.Get()) return false;
  return GetWlanApi().disconnect(client.Get(), &interfaceId, nullptr) == ERROR_SUCCESS;
}
