// Fuzzes the access-point rules: whatever a scan reports, at most 32 SSID bytes are read, the
// merge sets every entry from the networks of its SSID only (never an open one for an entry
// with a key), and every profile made is well-formed XML that gives back the SSID and key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/access_points/input.h"

namespace {

// Aborts rather than using assert, so the checks also hold in builds that define NDEBUG, and
// libFuzzer keeps the input that failed.
void Check(bool ok) {
  if (!ok) std::abort();
}

// The text between the first <tag> and its end tag, with the five entities undone.
bool TextOf(const std::wstring& xml, const std::wstring& tag, size_t from, std::wstring* out) {
  // Only a bare start tag matches, so an element with attributes is not found. The 2 added below
  // is for the angle brackets: a <name> at 10 has its text at 16.
  const size_t open = xml.find(L"<" + tag + L">", from);
  if (open == std::wstring::npos) return false;
  const size_t start = open + tag.size() + 2;
  const size_t end = xml.find(L"</" + tag + L">", start);
  if (end == std::wstring::npos) return false;
  out->clear();
  // Each entity is undone once and stepped over whole, so &amp;lt; gives the text &lt; and not a
  // bare <.
  for (size_t i = start; i < end;) {
    if (xml[i] != L'&') {
      out->push_back(xml[i++]);
      continue;
    }
    static const struct {
      const wchar_t* entity;
      wchar_t c;
    } kEntities[] = {{L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
    bool known = false;
    for (const auto& e : kEntities) {
      const std::wstring entity = e.entity;
      if (xml.compare(i, entity.size(), entity) == 0) {
        out->push_back(e.c);
        i += entity.size();
        known = true;
        break;
      }
    }
    // An ampersand that begins none of the five fails the whole read; out then holds only the text
    // before it.
    if (!known) return false;
  }
  return true;
}

// Tags nest and close in order; text holds no markup character and only known entities.
bool WellFormed(const std::wstring& xml) {
  const std::wstring declaration = L"<?xml version=\"1.0\"?>";
  if (xml.compare(0, declaration.size(), declaration) != 0) return false;
  std::vector<std::wstring> open;
  // The root must follow the declaration directly: with no element open yet, even a line break
  // here fails the text test below.
  size_t i = declaration.size();
  bool root = false;
  while (i < xml.size()) {
    if (xml[i] == L'<') {
      const size_t end = xml.find(L'>', i);
      if (end == std::wstring::npos) return false;
      std::wstring tag = xml.substr(i + 1, end - i - 1);
      if (tag.find_first_of(L"<&") != std::wstring::npos) return false;
      if (!tag.empty() && tag[0] == L'/') {
        // The end tag must repeat the innermost open name exactly. A self-closing tag has no case
        // of its own: <a/> would be pushed as "a/" and stay open.
        if (open.empty() || open.back() != tag.substr(1)) return false;
        open.pop_back();
      } else {
        // Attributes are cut off at the first space; without one, find gives npos and the whole
        // tag is the name.
        const std::wstring name = tag.substr(0, tag.find(L' '));
        // An element that starts when none is open is a root, and a second root is refused.
        if (name.empty() || (open.empty() && root)) return false;
        root = true;
        open.push_back(name);
      }
      i = end + 1;
    } else {
      if (open.empty() || xml[i] == L'>') return false;
      if (xml[i] == L'&') {
        const size_t semi = xml.find(L';', i);
        if (semi == std::wstring::npos) return false;
        const std::wstring e = xml.substr(i, semi - i + 1);
        if (e != L"&amp;" && e != L"&lt;" && e != L"&gt;" && e != L"&quot;" && e != L"&apos;") return false;
      }
      // Only the ampersand is stepped over; the rest of a known entity is then walked as plain
      // text.
      ++i;
    }
  }
  return root && open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ap_fuzz::Reader in(data, size);
  uint8_t count = 0;
  if (!in.Byte(&count)) return 0;
  // One to four entries: a count byte of 7 gives 4. Failed reads are not tested, so a short input
  // just leaves the later entries without text.
  std::vector<AccessPointEntry> entries(count % 4 + 1);
  for (AccessPointEntry& e : entries) {
    in.Text(&e.ssid);
    in.Text(&e.key);
    // A name longer than kMaxSsidBytes gets empty bytes, which the model below treats as matching
    // no network.
    e.ssidBytes = ap_fuzz::AnsiLike(e.ssid);
    e.signalQuality = 55;  // stale values the merge must replace
    e.seen = true;
  }
  std::vector<ScannedNetwork> networks;
  // Take returns null when fewer than 45 bytes remain, so a cut-off last record is dropped and the
  // reads inside a whole record cannot fail.
  while (const uint8_t* record = in.Take(ap_fuzz::kRecordSize)) {
    ap_fuzz::Reader r(record, ap_fuzz::kRecordSize);
    uint8_t length = 0;
    r.Byte(&length);
    const uint8_t* ssid = r.Take(32);
    ScannedNetwork n;
    n.ssidBytes = ap_rules::SsidBytes(ssid, length);
    // The length byte can claim up to 255 while only 32 bytes follow, so the result is held to
    // both limits and must be a prefix of the reported bytes, zeros included.
    Check(n.ssidBytes.size() <= ap_rules::kMaxSsidBytes && n.ssidBytes.size() <= length);
    Check(n.ssidBytes.compare(0, std::string::npos, reinterpret_cast<const char*>(ssid), n.ssidBytes.size()) == 0);
    r.Int(&n.auth);
    r.Int(&n.cipher);
    r.Int(&n.signalQuality);
    networks.push_back(n);
  }

  ap_rules::MergeScan(&entries, networks);
  for (const AccessPointEntry& e : entries) {
    // The last network this entry may take decides its values.
    const ScannedNetwork* last = nullptr;
    // A plain model of the merge to compare with: later matches replace earlier ones, but a keyed
    // entry passes over networks that do not encrypt. If an open network of the same name comes
    // last, the earlier encrypting one still decides.
    for (const ScannedNetwork& n : networks)
      if (!e.ssidBytes.empty() && n.ssidBytes == e.ssidBytes && (e.key.empty() || ap_rules::IsEncrypting(n.cipher)))
        last = &n;
    Check(e.seen == (last != nullptr));
    Check(e.signalQuality >= 0 && e.signalQuality <= 100);
    if (!last) {
      // An entry that no network matched must lose its preset 55 and show 0.
      Check(e.signalQuality == 0);
      continue;
    }
    Check(e.auth == last->auth && e.cipher == last->cipher);
  }

  for (const AccessPointEntry& e : entries) {
    std::wstring xml;
    const bool made = ap_rules::BuildProfileXml(e, &xml);
    // The one permitted refusal is an encrypting cipher without a key; a key on an entry that does
    // not encrypt must not stop the profile.
    Check(made == !(ap_rules::IsEncrypting(e.cipher) && e.key.empty()));
    if (!made) continue;
    Check(WellFormed(xml));
    std::wstring name, hex, key;
    Check(TextOf(xml, L"name", 0, &name) && name == e.ssid);
    Check(TextOf(xml, L"hex", 0, &hex) && hex.size() == 2 * e.ssidBytes.size());
    for (size_t i = 0; i < e.ssidBytes.size(); ++i) {
      static const wchar_t kHex[] = L"0123456789ABCDEF";
      // Without the unsigned cast a byte such as 0xE9 could be negative and index before the
      // table; with it, 0xE9 gives E and 9.
      const unsigned char b = static_cast<unsigned char>(e.ssidBytes[i]);
      Check(hex[2 * i] == kHex[b >> 4] && hex[2 * i + 1] == kHex[b & 15]);
    }
    const bool keyed = TextOf(xml, L"keyMaterial", 0, &key);
    // The key element must be there exactly when the cipher encrypts, so an open profile never
    // carries a leftover key.
    Check(keyed == ap_rules::IsEncrypting(e.cipher));
    if (keyed) Check(key == e.key);
  }
  return 0;
}
