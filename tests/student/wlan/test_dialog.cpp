// The access-point choice (dialog 202) over a stand-in wireless table: the configuration it
// reads and the skip without a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../ui/box_test_support.h"
#include "student/app/AccessPointList.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerWLanAp.h"
#include "student/app/dlgWLanAccessPoint.h"

using app_test::Steps;

namespace {

// The stand-in radio: interfaces, the networks a scan finds, what a connection does.
struct FakeRadio {
  struct Network {
    std::string ssid;
    int auth, cipher, quality;
  };
  static inline std::vector<std::pair<GUID, std::wstring>> interfaces;
  static inline std::vector<Network> networks;
  static inline bool connectAccepted = true;
  static inline bool becomesConnected = true;
  static inline int scans = 0, connects = 0, disconnects = 0, opened = 0;
  static inline std::wstring lastProfile;
  static inline GUID lastInterface = GUID_NULL, disconnected = GUID_NULL;
  static inline DWORD clock = 0;

  static void Reset() {
    interfaces = {{GUID{0x11111111, 1, 1, {1}}, L"Wi-Fi adapter one"}};
    networks.clear();
    connectAccepted = becomesConnected = true;
    scans = connects = disconnects = opened = 0;
    lastProfile.clear();
    lastInterface = disconnected = GUID_NULL;
  }
  static DWORD WINAPI Open(DWORD, PVOID, PDWORD negotiated, PHANDLE client) {
    ++opened;
    *negotiated = 2;
    *client = reinterpret_cast<HANDLE>(0x5150);
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Close(HANDLE, PVOID) {
    --opened;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Enum(HANDLE, PVOID, PWLAN_INTERFACE_INFO_LIST* out) {
    const size_t n = interfaces.size();
    auto* list = static_cast<PWLAN_INTERFACE_INFO_LIST>(
        std::calloc(1, sizeof(WLAN_INTERFACE_INFO_LIST) + (n ? n - 1 : 0) * sizeof(WLAN_INTERFACE_INFO)));
    list->dwNumberOfItems = static_cast<DWORD>(n);
    for (size_t i = 0; i < n; ++i) {
      list->InterfaceInfo[i].InterfaceGuid = interfaces[i].first;
      lstrcpynW(list->InterfaceInfo[i].strInterfaceDescription, interfaces[i].second.c_str(), 256);
    }
    *out = list;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Networks(HANDLE, const GUID* iface, DWORD, PVOID, PWLAN_AVAILABLE_NETWORK_LIST* out) {
    ++scans;
    lastInterface = *iface;
    const size_t n = networks.size();
    auto* list = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(
        std::calloc(1, sizeof(WLAN_AVAILABLE_NETWORK_LIST) + (n ? n - 1 : 0) * sizeof(WLAN_AVAILABLE_NETWORK)));
    list->dwNumberOfItems = static_cast<DWORD>(n);
    for (size_t i = 0; i < n; ++i) {
      WLAN_AVAILABLE_NETWORK& w = list->Network[i];
      w.dot11Ssid.uSSIDLength = static_cast<ULONG>(networks[i].ssid.size());
      std::memcpy(w.dot11Ssid.ucSSID, networks[i].ssid.data(), networks[i].ssid.size());
      w.dot11DefaultAuthAlgorithm = static_cast<DOT11_AUTH_ALGORITHM>(networks[i].auth);
      w.dot11DefaultCipherAlgorithm = static_cast<DOT11_CIPHER_ALGORITHM>(networks[i].cipher);
      w.wlanSignalQuality = static_cast<WLAN_SIGNAL_QUALITY>(networks[i].quality);
    }
    *out = list;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Connect(HANDLE, const GUID* iface, PWLAN_CONNECTION_PARAMETERS p, PVOID) {
    ++connects;
    lastInterface = *iface;
    lastProfile = p->strProfile;
    return connectAccepted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  static DWORD WINAPI State(HANDLE, const GUID*, WLAN_INTF_OPCODE, PVOID, PDWORD size, PVOID* data,
                            PWLAN_OPCODE_VALUE_TYPE) {
    auto* state = static_cast<WLAN_INTERFACE_STATE*>(std::malloc(sizeof(WLAN_INTERFACE_STATE)));
    *state = becomesConnected ? wlan_interface_state_connected : wlan_interface_state_associating;
    *size = sizeof *state;
    *data = state;
    return ERROR_SUCCESS;
  }
  static DWORD WINAPI Disconnect(HANDLE, const GUID* iface, PVOID) {
    ++disconnects;
    disconnected = *iface;
    return ERROR_SUCCESS;
  }
  static VOID WINAPI Free(PVOID memory) { std::free(memory); }
  static DWORD Tick() { return clock; }
  static void Sleep(DWORD ms) { clock += ms; }
};
const WlanApi kRadio = {FakeRadio::Open,    FakeRadio::Close, FakeRadio::Enum,       FakeRadio::Networks,
                        FakeRadio::Connect, FakeRadio::State, FakeRadio::Disconnect, FakeRadio::Free,
                        FakeRadio::Tick,    FakeRadio::Sleep};

struct RecordedPrompts : IWlanPrompts {
  INT_PTR answer = 0;
  std::vector<std::vector<std::wstring>> selections;
  int failures = 0;
  INT_PTR SelectInterface(HWND, const std::wstring& title, const std::vector<std::wstring>& rows) override {
    EXPECT_EQ(L"使用する無線LAN機器を選択してください。", title);
    selections.push_back(rows);
    return answer;
  }
  void ShowConnectFailure(HWND) override { ++failures; }
};

class Chooser : public dlgWLanAccessPoint {
 public:
  d2dSceneWLanAp* Scene() const { return GetWLanController() ? GetWLanController()->GetTypedScene() : nullptr; }
};

class WlanChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    file = std::wstring(temp) + L"pallvconf_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    DeleteFileW(file.c_str());
    SetAccessPointFileForTest(file.c_str());
    FakeRadio::Reset();
    SetWlanApiForTest(&kRadio);
    SetWlanPromptsForTest(&prompts);
    theTabletApp.m_maximize = false;
  }
  void TearDown() override {
    SetWlanPromptsForTest(nullptr);
    SetWlanApiForTest(nullptr);
    SetAccessPointFileForTest(nullptr);
    DeleteFileW(file.c_str());
  }
  void Ini(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(section, key, value, file.c_str());
  }
  void TwoEntries() {
    Ini(L"config", L"title", L"教室の無線LAN");
    Ini(L"config", L"max", L"2");
    Ini(L"server1", L"ssid", L"class-a");
    Ini(L"server1", L"name", L"1組");
    Ini(L"server1", L"key", L"alpha-key");
    Ini(L"server1", L"url", L"http://a.example/");
    Ini(L"server2", L"ssid", L"class-b");
    Ini(L"server2", L"name", L"2組");
    Ini(L"server2", L"key", L"beta-key");
  }
  INT_PTR Run(Chooser& chooser, std::vector<Steps::Step> steps) {
    Steps runner(std::move(steps));
    const INT_PTR result = chooser.DoModal();
    EXPECT_FALSE(runner.GaveUp());
    return result;
  }
  // The centre of a row of the list, in client pixels.
  static POINT RowCentre(Chooser& chooser, int row) {
    d2dControlOwnerDrawList* list = chooser.Scene()->GetListControl();
    const D2D1_RECT_F r = list->GetRect();
    for (float y = r.top; y < r.bottom; y += 2)
      for (float x = r.left; x < r.right; x += 4)
        if (list->ItemFromPoint(x, y) == row) return {static_cast<LONG>(x + 30), static_cast<LONG>(y + 10)};
    return {-1, -1};
  }

  std::wstring file;
  RecordedPrompts prompts;
};

}  // namespace

TEST_F(WlanChoice, TheConfigurationIsReadAsWritten) {
  struct Case {
    const char* what;
    std::vector<std::vector<const wchar_t*>> ini;  // section, key, value
    bool configured;
    std::vector<std::wstring> ssids;
  } cases[] = {
      {"nothing", {}, false, {}},
      {"max 0", {{L"config", L"max", L"0"}, {L"server1", L"ssid", L"a"}}, false, {}},
      {"sections without ssid are skipped",
       {{L"config", L"max", L"3"}, {L"server1", L"name", L"x"}, {L"server3", L"ssid", L"c"}},
       true,
       {L"c"}},
      {"beyond max is not read", {{L"config", L"max", L"1"}, {L"server2", L"ssid", L"b"}}, false, {}},
  };
  for (const Case& c : cases) {
    DeleteFileW(file.c_str());
    for (const auto& line : c.ini) Ini(line[0], line[1], line[2]);
    EXPECT_EQ(c.configured, HasConfiguredAccessPoint()) << c.what;
    AccessPointList list;
    EXPECT_EQ(!c.ssids.empty(), list.Load()) << c.what;
    std::vector<std::wstring> ssids;
    for (const AccessPointEntry& e : list.m_entries) ssids.push_back(e.ssid);
    EXPECT_EQ(c.ssids, ssids) << c.what;
    Chooser chooser;
    if (!c.configured) EXPECT_EQ(2, chooser.DoModal()) << c.what;  // no window at all
  }
}

// The system's own table: Wine has no wireless interface (and aborts on a connect or a
// disconnect request), so only the interface check is met here.
TEST(WlanSystem, WithoutAWirelessInterfaceTheChoiceIsSkipped) {
  EXPECT_FALSE(HasWlanInterface());
}
