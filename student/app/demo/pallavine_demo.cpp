// The student program for `scripts/run student` under Wine: the x86-64 program with three
// events added that the browser engine raises on Windows and Wine (without an engine)
// never does: each navigation is reported complete to the main window (so it learns the
// school server's address from the ready page and shows the paintboard's confirmation),
// a right click on the page asks the main window for its context menu (the main menu
// with the bookmarks), and the stand-in's page script runs: each second it asks the
// stand-in where this tablet goes next and navigates there (ReadyPageScript.h). With STUDENT_WLAN=1 in the environment it also has a simulated
// wireless interface (Wine has none), so the access-point choice shows: every configured
// access point is in range, a connection is accepted and reported connected. Nothing else
// differs from pallavine.exe.
#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <string>
#include <cstdlib>
#include <cwchar>

#include "student/app/AccessPointList.h"
#include "student/app/demo/ReadyPageScript.h"
#include "student/app/appTablet.h"
#include "student/app/dlgMainBrowser.h"

appTablet theTabletApp;

namespace {

POINT g_menuPoint = {-1, -1};
std::wstring g_startUrl;  // the main window's first address: the ready page with the client id
CString g_completed;      // the address last reported complete

void CALLBACK CompleteNavigations(HWND, UINT, UINT_PTR, DWORD) {
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (!main || !main->GetSafeHwnd() || main->m_lastUrl.IsEmpty() || main->m_lastUrl == g_completed) return;
  g_completed = main->m_lastUrl;
  if (g_startUrl.empty()) g_startUrl = static_cast<LPCWSTR>(g_completed);
  VARIANT url;
  VariantInit(&url);
  V_VT(&url) = VT_BSTR;
  V_BSTR(&url) = SysAllocString(g_completed);
  main->OnNavigateComplete2(nullptr, &url);
  VariantClear(&url);
}

// The page's request: the body of a short GET, false on any failure (the next second tries again).
bool FetchText(const std::wstring& url, std::string* body) {
  HINTERNET session = InternetOpenW(L"pallavine_demo", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!session) return false;
  DWORD timeoutMs = 2000;
  InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeoutMs, sizeof timeoutMs);
  InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeoutMs, sizeof timeoutMs);
  HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0);
  bool ok = request != nullptr;
  char chunk[1024];
  DWORD read = 0;
  while (ok && body->size() < 8192 && InternetReadFile(request, chunk, sizeof chunk, &read) && read > 0)
    body->append(chunk, read);
  if (request) InternetCloseHandle(request);
  InternetCloseHandle(session);
  return ok;
}

void CALLBACK RunPageScript(HWND, UINT, UINT_PTR, DWORD) {
  static bool running = false;  // a navigation may pump messages; never ask twice at once
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (running || !main || !main->GetSafeHwnd() || g_startUrl.empty()) return;
  // Only the stand-in's own pages carry the script.
  if (!ready_page::SameServer(g_startUrl, static_cast<LPCWSTR>(main->m_lastUrl))) return;
  const std::wstring poll = ready_page::PollAddress(g_startUrl);
  if (poll.empty()) return;
  running = true;
  std::string reply;
  if (FetchText(poll, &reply) && !reply.empty()) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, reply.data(), static_cast<int>(reply.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, reply.data(), static_cast<int>(reply.size()), &text[0], n);
    const std::wstring target = ready_page::NavigationTarget(g_startUrl, text);
    if (!target.empty()) {
      g_completed.Empty();  // the same address again (a second collection) completes again
      main->Navigate(target.c_str());
    }
  }
  running = false;
}

void CALLBACK ShowPageMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (main && main->GetSafeHwnd()) main->ShowContextMenu(0, &g_menuPoint, nullptr, nullptr);
}

LRESULT CALLBACK WatchPageClicks(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  dlgMainBrowser* main = theTabletApp.m_mainBrowser;
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_RBUTTONUP && main && main->GetSafeHwnd() &&
      ::IsChild(main->GetSafeHwnd(), msg->hwnd)) {
    g_menuPoint = {static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    ::ClientToScreen(msg->hwnd, &g_menuPoint);
    SetTimer(nullptr, 0, 1, ShowPageMenu);  // the menu's own loop runs outside the hook
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The simulated wireless interface: one adapter; the configured access points are the
// networks in range (keyed ones as WPA2-PSK, the others open), strongest first.
namespace radio {

const GUID kAdapter = {0x5a17e0d1, 0x2c4b, 0x4e8f, {0x9a, 0x31, 0x6d, 0x0e, 0x52, 0x7c, 0x11, 0x8b}};

DWORD WINAPI Open(DWORD, PVOID, PDWORD negotiated, PHANDLE client) {
  *negotiated = 2;
  *client = reinterpret_cast<HANDLE>(1);
  return ERROR_SUCCESS;
}
DWORD WINAPI Close(HANDLE, PVOID) { return ERROR_SUCCESS; }
DWORD WINAPI Enum(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST* out) {
  auto* list = static_cast<PWLAN_INTERFACE_INFO_LIST>(
      std::calloc(1, offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + sizeof(WLAN_INTERFACE_INFO)));
  if (!list) return ERROR_NOT_ENOUGH_MEMORY;
  list->dwNumberOfItems = 1;
  list->InterfaceInfo[0].InterfaceGuid = kAdapter;
  list->InterfaceInfo[0].isState = wlan_interface_state_disconnected;
  lstrcpynW(list->InterfaceInfo[0].strInterfaceDescription, L"模擬無線LANアダプター", 256);
  *out = list;
  return ERROR_SUCCESS;
}
DWORD WINAPI Networks(HANDLE, const GUID*, DWORD, PVOID, PWLAN_AVAILABLE_NETWORK_LIST* out) {
  AccessPointList configured;
  configured.Load();
  const size_t n = configured.m_entries.size();
  auto* list = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(
      std::calloc(1, offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + (n ? n : 1) * sizeof(WLAN_AVAILABLE_NETWORK)));
  if (!list) return ERROR_NOT_ENOUGH_MEMORY;
  list->dwNumberOfItems = static_cast<DWORD>(n);
  for (size_t i = 0; i < n; ++i) {
    const AccessPointEntry& entry = configured.m_entries[i];
    WLAN_AVAILABLE_NETWORK& network = list->Network[i];
    ToDot11Ssid(entry.ssid, &network.dot11Ssid);
    network.dot11BssType = dot11_BSS_type_infrastructure;
    network.bNetworkConnectable = TRUE;
    network.wlanSignalQuality = static_cast<WLAN_SIGNAL_QUALITY>(i < 4 ? 90 - 25 * i : 10);
    network.bSecurityEnabled = !entry.key.empty();
    network.dot11DefaultAuthAlgorithm = entry.key.empty() ? DOT11_AUTH_ALGO_80211_OPEN : DOT11_AUTH_ALGO_RSNA_PSK;
    network.dot11DefaultCipherAlgorithm = entry.key.empty() ? DOT11_CIPHER_ALGO_NONE : DOT11_CIPHER_ALGO_CCMP;
  }
  *out = list;
  return ERROR_SUCCESS;
}
DWORD WINAPI Connect(HANDLE, const GUID*, PWLAN_CONNECTION_PARAMETERS, PVOID) { return ERROR_SUCCESS; }
DWORD WINAPI State(HANDLE, const GUID*, WLAN_INTF_OPCODE, PVOID, PDWORD size, PVOID* data,
                   PWLAN_OPCODE_VALUE_TYPE type) {
  auto* state = static_cast<WLAN_INTERFACE_STATE*>(std::malloc(sizeof(WLAN_INTERFACE_STATE)));
  if (!state) return ERROR_NOT_ENOUGH_MEMORY;
  *state = wlan_interface_state_connected;
  *size = sizeof *state;
  *data = state;
  if (type) *type = wlan_opcode_value_type_query_only;
  return ERROR_SUCCESS;
}
DWORD WINAPI Disconnect(HANDLE, const GUID*, PVOID) { return ERROR_SUCCESS; }
VOID WINAPI Free(PVOID memory) { std::free(memory); }
DWORD Tick() { return GetTickCount(); }
void Wait(DWORD milliseconds) { Sleep(milliseconds); }

const WlanApi kTable = {Open, Close, Enum, Networks, Connect, State, Disconnect, Free, Tick, Wait};

}  // namespace radio

// Set up on the user-interface thread before the program's main loop starts.
struct EngineEvents {
  EngineEvents() {
    SetTimer(nullptr, 0, 250, CompleteNavigations);
    SetTimer(nullptr, 0, 1000, RunPageScript);
    SetWindowsHookExW(WH_GETMESSAGE, WatchPageClicks, nullptr, GetCurrentThreadId());
    wchar_t wlan[8] = {};
    if (GetEnvironmentVariableW(L"STUDENT_WLAN", wlan, 8) && std::wcscmp(wlan, L"1") == 0)
      SetWlanApiForTest(&radio::kTable);
  }
} g_engineEvents;

}  // namespace
