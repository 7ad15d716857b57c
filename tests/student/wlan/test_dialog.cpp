// The access-point choice (dialog 202) over a stand-in wireless table: the configuration it
// reads, the interfaces and the scan it sees, the rows and their bars on the screen, the
// automatic connection, polling, the failure notice, "おわる", and the start-up and exit
// of the application around it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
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
  static inline std::function<void()> onConnect;  // runs inside the blocking request

  static void Reset() {
    interfaces = {{GUID{0x11111111, 1, 1, {1}}, L"Wi-Fi adapter one"}};
    networks.clear();
    connectAccepted = becomesConnected = true;
    scans = connects = disconnects = opened = 0;
    lastProfile.clear();
    lastInterface = disconnected = GUID_NULL;
    onConnect = nullptr;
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
    // Sized from the array's offset: one header declares it [1], another [] (size 0).
    auto* list = static_cast<PWLAN_INTERFACE_INFO_LIST>(
        std::calloc(1, offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + (n ? n : 1) * sizeof(WLAN_INTERFACE_INFO)));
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
        std::calloc(1, offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + (n ? n : 1) * sizeof(WLAN_AVAILABLE_NETWORK)));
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
    if (onConnect) onConnect();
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
    // A UTF-16 file keeps the Japanese texts whatever the code page.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "\xFF\xFE", 2, &written, nullptr);
    CloseHandle(h);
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

  // How many of a row's five bars are lit on the screen: each bar is sampled near the bars'
  // common bottom, where the lit fill is light green and the dark fill grey.
  static int LitBarsOnScreen(Chooser& chooser, const box_test::WindowShot& shot, int row) {
    d2dControlOwnerDrawList* list = chooser.Scene()->GetListControl();
    POINT at = RowCentre(chooser, row);
    if (at.x < 0) return -1;
    float left = static_cast<float>(at.x), right = left, top = static_cast<float>(at.y), bottom = top;
    while (list->ItemFromPoint(left - 1, top) == row) --left;
    while (list->ItemFromPoint(right + 1, top) == row) ++right;
    while (list->ItemFromPoint(left, top - 1) == row) --top;
    while (list->ItemFromPoint(left, bottom + 1) == row) ++bottom;
    ++right, ++bottom;
    const float D = bottom - top, E = 0.5f * D, F = E / 5, G = 0.05f * D;
    const float barsBottom = bottom - (D - (E + G)) / 2;
    RECT window;
    GetWindowRect(chooser.m_hWnd, &window);
    POINT origin = {0, 0};
    ClientToScreen(chooser.m_hWnd, &origin);
    int lit = 0;
    float barLeft = (right - D) + (D - E) / 2;
    for (int i = 0; i < 5; ++i, barLeft += F + 1) {
      const int x = static_cast<int>(barLeft + F / 2) + origin.x - window.left;
      const int y = static_cast<int>(barsBottom - 3) + origin.y - window.top;
      const BYTE* p = &shot.bgr[(static_cast<size_t>(y) * shot.width + x) * 3];
      if (p[1] > p[2] + 20 && p[1] > p[0] + 10) ++lit;
    }
    return lit;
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
      // A mistyped max reads up to section 999 and no further (nor for ever).
      {"a max beyond 999 stops there",
       {{L"config", L"max", L"5000"}, {L"server999", L"ssid", L"last"}, {L"server1000", L"ssid", L"far"}},
       true,
       {L"last"}},
      {"the largest max", {{L"config", L"max", L"2147483647"}, {L"server1", L"ssid", L"a"}}, true, {L"a"}},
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
    if (!c.configured) {
      EXPECT_EQ(2, chooser.DoModal()) << c.what;  // no window at all
    }
  }
}

TEST_F(WlanChoice, TheListShowsEveryEntryWithItsBars) {
  TwoEntries();
  Ini(L"config", L"max", L"6");
  const wchar_t* const qualities[] = {L"q0", L"q1", L"q20", L"q21", L"q81", L"q100"};
  const int values[] = {0, 1, 20, 21, 81, 100};
  const int litBars[] = {0, 1, 1, 2, 5, 5};
  for (int i = 0; i < 6; ++i) {
    const std::wstring section = L"server" + std::to_wstring(i + 1);
    Ini(section.c_str(), L"ssid", qualities[i]);
    Ini(section.c_str(), L"name", qualities[i]);
    Ini(section.c_str(), L"key", L"");
    FakeRadio::networks.push_back({std::string(qualities[i], qualities[i] + wcslen(qualities[i])), 1, 0, values[i]});
  }
  Chooser chooser;
  const INT_PTR result = Run(chooser, {[&] {
                                         d2dSceneWLanAp* scene = chooser.Scene();
                                         return scene && FakeRadio::scans > 0 && !scene->GetList().m_entries.empty();
                                       },
                                       [&] {
                                         box_test::WindowShot shot;
                                         EXPECT_TRUE(box_test::SaveWindowPng(chooser.m_hWnd, L"wlan_access_points.png", &shot));
                                         // Each row's lit bars: the lit fill's dark end shows once per lit bar.
                                         d2dSceneWLanAp* scene = chooser.Scene();
                                         for (int i = 0; i < 6; ++i)
                                           EXPECT_EQ(values[i], scene->GetList().m_entries[i].signalQuality) << i;
                                         EXPECT_EQ(CString(L"教室の無線LAN"), CString(scene->GetList().m_title.c_str()));
                                         for (int i = 0; i < 6; ++i)
                                           EXPECT_EQ(litBars[i], LitBarsOnScreen(chooser, shot, i)) << values[i];
                                         EXPECT_TRUE(scene->HasTimer());  // polling every 30 s
                                         // "おわる", a real button over the scene, shows in the top left.
                                         HWND end = GetDlgItem(chooser.m_hWnd, IDOK);
                                         EXPECT_TRUE(end && IsWindowVisible(end));
                                         EXPECT_EQ(L"おわる", app_test::WindowText(end));
                                         RECT button, window;
                                         GetWindowRect(end, &button);
                                         GetWindowRect(chooser.m_hWnd, &window);
                                         const COLORREF face = GetSysColor(COLOR_BTNFACE);
                                         int facePixels = 0;
                                         for (LONG y = button.top; y < button.bottom; ++y)
                                           for (LONG x = button.left; x < button.right; ++x) {
                                             const BYTE* p = &shot.bgr[(static_cast<size_t>(y - window.top) * shot.width +
                                                                        (x - window.left)) * 3];
                                             if (p[2] == GetRValue(face) && p[1] == GetGValue(face) && p[0] == GetBValue(face))
                                               ++facePixels;
                                           }
                                         EXPECT_GT(facePixels, (button.right - button.left) * (button.bottom - button.top) / 3);
                                         chooser.PostMessage(WM_COMMAND, IDOK, 0);  // "おわる"
                                         return true;
                                       }});
  EXPECT_EQ(6, result);
  EXPECT_EQ(0, FakeRadio::connects);
  EXPECT_EQ(0, FakeRadio::opened);  // every handle closed
}

TEST_F(WlanChoice, TheOnlyEntryInRangeConnectsByItself) {
  Ini(L"config", L"max", L"1");
  Ini(L"server1", L"ssid", L"class-a");
  Ini(L"server1", L"key", L"alpha-key");
  Ini(L"server1", L"url", L"http://a.example/start");
  FakeRadio::networks = {{"class-a", 7, 4, 80}};
  Chooser chooser;
  EXPECT_EQ(1, Run(chooser, {}));
  EXPECT_EQ(FakeRadio::interfaces[0].first, chooser.m_connectedInterface);
  EXPECT_EQ(CString(L"http://a.example/start"), chooser.m_accessPointUrl);
  EXPECT_NE(std::wstring::npos, FakeRadio::lastProfile.find(L"<keyMaterial>alpha-key</keyMaterial>"));
  EXPECT_GE(FakeRadio::clock, 3000u);  // the association was given its time
}

TEST_F(WlanChoice, ATouchedRowConnectsWithItsOwnEntry) {
  TwoEntries();
  FakeRadio::networks = {{"class-a", 7, 4, 50}, {"class-b", 7, 4, 90}};
  Chooser chooser;
  bool shot = false;
  // "接続中・・・" is on the screen, the list gone, while the request blocks.
  FakeRadio::onConnect = [&] {
    box_test::WindowShot pixels;
    shot = box_test::SaveWindowPng(chooser.m_hWnd, L"wlan_connecting.png", &pixels);
    EXPECT_FALSE(chooser.Scene()->GetListControl()->IsVisible());
    EXPECT_EQ(0u, pixels.Count(0x11692E));  // no lit bar left
  };
  const INT_PTR result = Run(chooser, {[&] { return chooser.Scene() && FakeRadio::scans > 0; },
                                       [&] {
                                         const POINT at = RowCentre(chooser, 1);
                                         EXPECT_GE(at.x, 0);
                                         chooser.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                                         chooser.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
                                         return true;
                                       }});
  EXPECT_TRUE(shot);
  EXPECT_EQ(1, result);
  EXPECT_NE(std::wstring::npos, FakeRadio::lastProfile.find(L"<keyMaterial>beta-key</keyMaterial>"));
  EXPECT_EQ(CString(), chooser.m_accessPointUrl);  // the entry has none: the start address stays
}

TEST_F(WlanChoice, FailuresShowTheNoticeAndReturnToTheList) {
  TwoEntries();
  struct Case {
    const char* what;
    std::vector<FakeRadio::Network> networks;
    bool accepted, connected;
  } cases[] = {
      {"not in range", {}, true, true},
      {"only an open network of that name", {{"class-a", 1, 0, 90}}, true, true},
      {"request refused", {{"class-a", 7, 4, 90}}, false, true},
      {"never reports connected", {{"class-a", 7, 4, 90}}, true, false},
  };
  for (const Case& c : cases) {
    FakeRadio::Reset();
    prompts.failures = 0;
    FakeRadio::networks = c.networks;
    FakeRadio::connectAccepted = c.accepted;
    FakeRadio::becomesConnected = c.connected;
    Chooser chooser;
    const INT_PTR result = Run(chooser, {[&] { return chooser.Scene() && FakeRadio::scans > 0; },
                                         [&] {
                                           EXPECT_EQ(0, chooser.Scene()->Connect(0)) << c.what;
                                           EXPECT_EQ(1, prompts.failures) << c.what;
                                           EXPECT_TRUE(chooser.Scene()->GetListControl()->IsVisible()) << c.what;
                                           EXPECT_TRUE(chooser.Scene()->HasTimer()) << c.what;
                                           chooser.PostMessage(WM_COMMAND, IDOK, 0);
                                           return true;
                                         }});
    EXPECT_EQ(6, result) << c.what;
  }
}

TEST_F(WlanChoice, TwoInterfacesAskWhichOne) {
  TwoEntries();
  FakeRadio::interfaces.push_back({GUID{0x22222222, 2, 2, {2}}, L"Wi-Fi adapter two"});
  FakeRadio::networks = {{"class-b", 7, 4, 90}};
  prompts.answer = 1;
  Chooser chooser;
  Run(chooser, {[&] { return FakeRadio::scans > 0; },
                [&] {
                  chooser.Scene()->Connect(1);
                  return true;
                }});
  ASSERT_EQ(1u, prompts.selections.size());
  EXPECT_EQ((std::vector<std::wstring>{L"Wi-Fi adapter one", L"Wi-Fi adapter two"}), prompts.selections[0]);
  EXPECT_EQ(FakeRadio::interfaces[1].first, chooser.m_connectedInterface);
  // No choice: the dialog ends with 2.
  FakeRadio::scans = 0;
  prompts.answer = -1;
  Chooser again;
  EXPECT_EQ(2, Run(again, {}));
}

TEST_F(WlanChoice, StartUpAndExit) {
  TwoEntries();
  Ini(L"config", L"max", L"1");
  FakeRadio::networks = {{"class-a", 7, 4, 90}};
  CString start;
  EXPECT_TRUE(theTabletApp.ChooseAccessPointAndStartUrl(&start));
  EXPECT_EQ(CString(L"http://a.example/"), start);
  EXPECT_EQ(FakeRadio::interfaces[0].first, theTabletApp.m_wlanInterface);
  // The program's end lets go of the access point it connected to.
  theTabletApp.ExitInstance();
  AfxOleInit();  // the test program goes on with OLE
  EXPECT_EQ(FakeRadio::interfaces[0].first, FakeRadio::disconnected);
  EXPECT_EQ(1, FakeRadio::disconnects);
  EXPECT_FALSE(DisconnectWlan(GUID_NULL));
  EXPECT_EQ(1, FakeRadio::disconnects);
  theTabletApp.m_wlanInterface = GUID_NULL;

  // "おわる" ends the start-up; no wireless interface at all (result 2) goes on with the
  // configured start page.
  const std::wstring settings = file + L".config.ini";
  theTabletApp.UseProfileFile(settings.c_str());
  WritePrivateProfileStringW(L"start", L"url", L"http://start.example/", settings.c_str());
  FakeRadio::networks = {{"class-a", 7, 4, 60}, {"class-b", 7, 4, 60}};
  Ini(L"config", L"max", L"2");
  {
    Steps end({[] {
      HWND chooser = app_test::FindThreadWindow(nullptr);
      if (!chooser) return false;
      PostMessageW(chooser, WM_COMMAND, IDOK, 0);
      return true;
    }});
    EXPECT_FALSE(theTabletApp.ChooseAccessPointAndStartUrl(&start));
    EXPECT_TRUE(end.Done());
  }
  EXPECT_EQ(GUID_NULL, theTabletApp.m_wlanInterface);
  FakeRadio::interfaces.clear();
  EXPECT_TRUE(theTabletApp.ChooseAccessPointAndStartUrl(&start));
  EXPECT_EQ(CString(L"http://start.example/"), start);
  EXPECT_EQ(GUID_NULL, theTabletApp.m_wlanInterface);
  DeleteFileW(settings.c_str());
}

// The system's own table: Wine has no wireless interface (and aborts on a connect or a
// disconnect request), so only the interface check is met here.
TEST(WlanSystem, WithoutAWirelessInterfaceTheChoiceIsSkipped) {
  EXPECT_FALSE(HasWlanInterface());
}
