/*
 * Turns configured access points and scan results into wireless profile documents. Raw names from
 * a scan pass through SsidBytes, MergeScan matches them byte for byte to the entries and copies in
 * auth, cipher and signal, and BuildProfileXml renders one entry with those values. One cipher
 * table decides both whether a network counts as encrypted and what the profile says, so the two
 * cannot disagree. The functions keep no state between calls.
 */
#include "student/app/AccessPointRules.h"

namespace ap_rules {

// A null pointer gives an empty string. The explicit length keeps zero bytes inside a name, and a
// length of 40 is cut to 32.
std::string SsidBytes(const uint8_t* bytes, uint32_t length) {
  if (!bytes) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes), length < kMaxSsidBytes ? length : kMaxSsidBytes);
}

namespace {

const wchar_t* Authentication(int32_t auth) {
  switch (auth) {
    case 2: return L"shared";
    case 3: return L"WPA";
    case 4: return L"WPAPSK";
    case 5: return L"WPA";
    case 6: return L"WPA2";
    case 7: return L"WPA2PSK";
    default: return L"open";
  }
}

// Encryption name and key type; null name for no encryption.
struct Cipher {
  // Null exactly when keyType is null, so callers need to test only this field.
  const wchar_t* encryption;
  const wchar_t* keyType;
};
// The auth value matters only for cipher 0x100: with auth 4 it gives TKIP, with auth 7 AES.
Cipher CipherOf(int32_t cipher, int32_t auth) {
  switch (cipher) {
    case 1:
    case 5:
    case 0x101: return {L"WEP", L"networkKey"};
    case 2: return {L"TKIP", L"passPhrase"};
    case 4: return {L"AES", L"passPhrase"};
    // The group cipher decides: WPA networks use TKIP, the others AES.
    case 0x100: return {auth == 3 || auth == 4 || auth == 5 ? L"TKIP" : L"AES", L"passPhrase"};
    default: return {nullptr, nullptr};
  }
}

}  // namespace

// Auth 0 will do here, because auth only changes which name comes back, not whether there is one.
bool IsEncrypting(int32_t cipher) { return CipherOf(cipher, 0).encryption != nullptr; }

// An entry the scan does not match keeps its earlier auth and cipher; only quality and seen are
// reset.
void MergeScan(std::vector<AccessPointEntry>* entries, const std::vector<ScannedNetwork>& networks) {
  for (AccessPointEntry& entry : *entries) {
    entry.signalQuality = 0;
    entry.seen = false;
  }
  for (const ScannedNetwork& network : networks) {
    for (AccessPointEntry& entry : *entries) {
      // An entry without SSID bytes must not match a network that reports an empty name.
      if (entry.ssidBytes.empty() || entry.ssidBytes != network.ssidBytes) continue;
      if (!entry.key.empty() && !IsEncrypting(network.cipher)) continue;  // never trust an open twin
      entry.auth = network.auth;
      entry.cipher = network.cipher;
      entry.signalQuality = network.signalQuality < 0 ? 0 : network.signalQuality > 100 ? 100 : network.signalQuality;
      entry.seen = true;
    }
  }
}

// Works in one pass over the input, so an ampersand it writes is not escaped again.
std::wstring EscapeXml(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

bool BuildProfileXml(const AccessPointEntry& entry, std::wstring* out) {
  const Cipher cipher = CipherOf(entry.cipher, entry.auth);
  // Returns before out is touched, so the caller's text stays as it was.
  if (cipher.encryption && entry.key.empty()) return false;
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring hex;
  // The high half comes first: byte 0x4B becomes the digits 4 and B.
  for (unsigned char byte : entry.ssidBytes) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  const std::wstring name = EscapeXml(entry.ssid);
  std::wstring xml;
  xml.reserve(1024);
  xml += L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";
  xml += L"<name>" + name + L"</name><SSIDConfig><SSID><hex>" + hex + L"</hex><name>" + name +
         L"</name></SSID></SSIDConfig>";
  xml += L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode>";
  xml += L"<MSM><security><authEncryption><authentication>";
  xml += Authentication(entry.auth);
  xml += L"</authentication><encryption>";
  xml += cipher.encryption ? cipher.encryption : L"none";
  xml += L"</encryption><useOneX>false</useOneX></authEncryption>";
  if (cipher.encryption) {
    xml += L"<sharedKey><keyType>";
    xml += cipher.keyType;
    xml += L"</keyType><protected>false</protected><keyMaterial>" + EscapeXml(entry.key) + L"</keyMaterial></sharedKey>";
  }
  xml += L"</security></MSM></WLANProfile>";
  *out = std::move(xml);
  return true;
}

}  // namespace ap_rules
