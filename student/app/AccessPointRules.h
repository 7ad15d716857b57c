#pragma once
// The access-point choice's rules over plain data: SSIDs as the bytes the radio sees, the
// scan merged into the configured entries, and the temporary profile document.
#include <cstdint>
#include <string>
#include <vector>

// One configured access point and what the last successful scan saw of it.
struct AccessPointEntry {
  std::wstring name, ssid, key, url;
  std::string ssidBytes;  // ssid in the one byte form used for the radio, the profile and the match
  int32_t auth = 0;
  int32_t cipher = 0;
  int32_t signalQuality = 0;
  bool seen = false;
};

// One network of a scan.
struct ScannedNetwork {
  std::string ssidBytes;
  int32_t auth = 0;
  int32_t cipher = 0;
  int32_t signalQuality = 0;
};

namespace ap_rules {

constexpr size_t kMaxSsidBytes = 32;

// The SSID bytes of a scan record: at most 32 of them, whatever its length field says.
std::string SsidBytes(const uint8_t* bytes, uint32_t length);
// Whether a cipher encrypts (a profile with a shared key) or not.
bool IsEncrypting(int32_t cipher);
// Every entry is set from the scan: each network updates every entry of its SSID (a later
// network of that SSID wins); an entry with a key takes no open network, so for it an open
// network of its name counts as out of range. Unseen entries read quality 0.
void MergeScan(std::vector<AccessPointEntry>* entries, const std::vector<ScannedNetwork>& networks);
// The temporary profile document for an entry; false (nothing made) when its cipher needs
// a key and it has none. Texts are escaped for XML.
bool BuildProfileXml(const AccessPointEntry& entry, std::wstring* out);
std::wstring EscapeXml(const std::wstring& text);

}  // namespace ap_rules
