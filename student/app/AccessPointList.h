#pragma once
// The configured access points ("pallvconf.ini" beside the program) and the Native Wi-Fi
// work of the access-point choice. Every Native Wi-Fi call goes through one table, the
// system's by default, so the choice can be run without a wireless interface.
#include <windows.h>
#include <wlanapi.h>

#include <string>
#include <vector>

#include "student/app/AccessPointRules.h"

struct WlanApi {
  DWORD(WINAPI* open)(DWORD clientVersion, PVOID reserved, PDWORD negotiated, PHANDLE client);
  DWORD(WINAPI* close)(HANDLE client, PVOID reserved);
  DWORD(WINAPI* enumInterfaces)(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list);
  DWORD(WINAPI* getNetworks)(HANDLE client, const GUID* iface, DWORD flags, PVOID reserved,
                             PWLAN_AVAILABLE_NETWORK_LIST* list);
  DWORD(WINAPI* connect)(HANDLE client, const GUID* iface, PWLAN_CONNECTION_PARAMETERS parameters, PVOID reserved);
  // The interface's state (wlan_intf_opcode_interface_state), freed with freeMemory.
  DWORD(WINAPI* queryState)(HANDLE client, const GUID* iface, WLAN_INTF_OPCODE opcode, PVOID reserved, PDWORD size,
                            PVOID* data, PWLAN_OPCODE_VALUE_TYPE type);
  DWORD(WINAPI* disconnect)(HANDLE client, const GUID* iface, PVOID reserved);
  VOID(WINAPI* freeMemory)(PVOID memory);
  DWORD (*tick)();
  void (*sleep)(DWORD milliseconds);
};
// Null restores the system's table.
void SetWlanApiForTest(const WlanApi* api);
const WlanApi& GetWlanApi();
// Null restores "pallvconf.ini" beside the program.
void SetAccessPointFileForTest(const wchar_t* path);
std::wstring AccessPointFile();

struct WlanInterfaceInfo {
  GUID id;
  std::wstring description;
};

// The access point's address and interface, handed to the dialog while the scene reports.
struct AccessPointChoice {
  const GUID* interfaceId;
  const std::wstring* url;
};

class AccessPointList {
 public:
  bool Load();
  bool EnumInterfaces(std::vector<WlanInterfaceInfo>* out);
  bool SetInterface(const GUID& id);
  bool Scan();
  // This entry, with its own key and scan values; true once the interface reports connected.
  bool ConnectEntry(size_t index);
  static bool BuildProfileXml(const AccessPointEntry& entry, std::wstring* out);

  GUID m_interface = GUID_NULL;
  std::wstring m_title;
  std::vector<AccessPointEntry> m_entries;
};

bool HasConfiguredAccessPoint();
bool HasWlanInterface();
bool DisconnectWlan(const GUID& interfaceId);
// The SSID as the radio sees it: the ANSI code page's bytes, 0 length when empty or longer than 32.
void ToDot11Ssid(const std::wstring& text, DOT11_SSID* out);
void FromDot11Ssid(const DOT11_SSID& ssid, std::wstring* out);
