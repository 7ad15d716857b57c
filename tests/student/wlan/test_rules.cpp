// The access-point rules over plain data: the temporary profile document, the scan merged
// into the configured entries, the SSID bytes of a scan record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "student/app/AccessPointRules.h"

namespace {

// Sets five fields and leaves signalQuality and seen as AccessPointEntry initialises them. The
// wide name and its byte form are separate arguments because the two can differ, as in the
// non-ASCII case, where two characters stand for four bytes.
AccessPointEntry Entry(const std::wstring& ssid, const std::string& bytes, const std::wstring& key, int auth,
                       int cipher) {
  AccessPointEntry e;
  e.ssid = ssid;
  e.ssidBytes = bytes;
  e.key = key;
  e.auth = auth;
  e.cipher = cipher;
  return e;
}

// Start shared by the expected documents, so the table spells out only what follows it. The
// comparison is exact, so a space or line break added here or in the builder fails each case that
// expects a document.
const std::wstring kHead =
    L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";

}  // namespace

// The rows fix how number pairs become profile words: auth 1, 4 and 7 give open, WPAPSK and
// WPA2PSK, while cipher 0, 2, 4 and 5 give none, TKIP, AES and WEP. Cipher 0x100 under auth 4
// comes out as TKIP. WEP labels its key networkKey, the WPA rows passPhrase. In the escaped row
// the name is written with entities, but the hex still comes from the raw bytes, so < is 3C.
TEST(AccessPointRules, ProfileDocuments) {
  struct Case {
    const char* what;
    AccessPointEntry entry;
    const wchar_t* expected;  // after the head; null: no profile
  } cases[] = {
      {"open network ignores its key", Entry(L"room1", "room1", L"secret", 1, 0),
       L"<name>room1</name><SSIDConfig><SSID><hex>726F6F6D31</hex><name>room1</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>open</authentication><encryption>none</encryption><useOneX>false</useOneX>"
       L"</authEncryption></security></MSM></WLANProfile>"},
      {"WEP", Entry(L"w", "w", L"12345", 1, 5),
       L"<name>w</name><SSIDConfig><SSID><hex>77</hex><name>w</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>open</authentication><encryption>WEP</encryption><useOneX>false</useOneX>"
       L"</authEncryption><sharedKey><keyType>networkKey</keyType><protected>false</protected>"
       L"<keyMaterial>12345</keyMaterial></sharedKey></security></MSM></WLANProfile>"},
      {"WPA2-PSK", Entry(L"class", "class", L"pass phrase", 7, 4),
       L"<name>class</name><SSIDConfig><SSID><hex>636C617373</hex><name>class</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>WPA2PSK</authentication><encryption>AES</encryption><useOneX>false</useOneX>"
       L"</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
       L"<keyMaterial>pass phrase</keyMaterial></sharedKey></security></MSM></WLANProfile>"},
      {"use group, WPA-PSK", Entry(L"g", "g", L"k", 4, 0x100),
       L"<name>g</name><SSIDConfig><SSID><hex>67</hex><name>g</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>WPAPSK</authentication><encryption>TKIP</encryption><useOneX>false</useOneX>"
       L"</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
       L"<keyMaterial>k</keyMaterial></sharedKey></security></MSM></WLANProfile>"},
      {"escaped", Entry(L"a<b>&\"'", "a<b>&\"'", L"<&>", 7, 2),
       L"<name>a&lt;b&gt;&amp;&quot;&apos;</name><SSIDConfig><SSID><hex>613C623E26222"
       L"7</hex><name>a&lt;b&gt;&amp;&quot;&apos;</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>WPA2PSK</authentication><encryption>TKIP</encryption><useOneX>false</useOneX>"
       L"</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
       L"<keyMaterial>&lt;&amp;&gt;</keyMaterial></sharedKey></security></MSM></WLANProfile>"},
      // The hex is the byte form the radio sees (CP932 here), not the UTF-16 units.
      {"non-ASCII", Entry(L"教室", "\x8B\xB3\x8E\xBA", L"", 1, 0),
       L"<name>教室</name><SSIDConfig><SSID><hex>8BB38EBA</hex><name>教室</name></SSID></SSIDConfig>"
       L"<connectionType>ESS</connectionType><connectionMode>auto</connectionMode><MSM><security><authEncryption>"
       L"<authentication>open</authentication><encryption>none</encryption><useOneX>false</useOneX>"
       L"</authEncryption></security></MSM></WLANProfile>"},
      {"keyed cipher without key", Entry(L"k", "k", L"", 7, 4), nullptr},
  };
  for (const Case& c : cases) {
    // The preset text catches two errors: a refused entry must leave the output as it was, and a
    // successful build must replace the old content, not append to it.
    std::wstring xml = L"unchanged";
    const bool made = ap_rules::BuildProfileXml(c.entry, &xml);
    EXPECT_EQ(c.expected != nullptr, made) << c.what;
    // The head is joined only when expected is not null, since adding a null pointer to a wstring
    // is undefined.
    EXPECT_EQ(c.expected ? kHead + c.expected : L"unchanged", xml) << c.what;
  }
}

TEST(AccessPointRules, ScanMerge) {
  // Two entries share the SSID a, one without a key and one with, and both must take the scan
  // result, so a merge that stops at the first matching entry fails.
  std::vector<AccessPointEntry> entries = {Entry(L"a", "a", L"", 0, 0), Entry(L"a", "a", L"key", 0, 0),
                                           Entry(L"b", "b", L"key", 0, 0), Entry(L"c", "c", L"", 0, 0)};
  // Entry c starts as if an earlier scan had found it. It is absent from this scan, so the merge
  // has to reset it to unseen with quality 0.
  entries[3].signalQuality = 70;
  entries[3].seen = true;
  // Values after the name are auth, cipher and quality. The record for b is skipped as a whole:
  // that entry keeps auth 0 rather than taking the 1.
  const std::vector<ScannedNetwork> scan = {{"a", 7, 4, 40},  {"a", 7, 4, 90},  // a later network wins
                                            {"b", 1, 0, 99},                    // open: not for a keyed entry
                                            {"zz", 7, 4, 10}};
  ap_rules::MergeScan(&entries, scan);
  // Rows are matched to entries by index, so this table needs one row per entry, in the same
  // order.
  struct Expect {
    bool seen;
    int quality, auth, cipher;
  } expected[] = {{true, 90, 7, 4}, {true, 90, 7, 4}, {false, 0, 0, 0}, {false, 0, 0, 0}};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(expected[i].seen, entries[i].seen) << i;
    EXPECT_EQ(expected[i].quality, entries[i].signalQuality) << i;
    EXPECT_EQ(expected[i].auth, entries[i].auth) << i;
    EXPECT_EQ(expected[i].cipher, entries[i].cipher) << i;
  }
}

TEST(AccessPointRules, ScanRecordsGiveAtMost32SsidBytes) {
  // Larger than the 32-byte limit, so a missing cap shows up as a longer result.
  uint8_t bytes[40];
  for (int i = 0; i < 40; ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  // The stated length 255 exceeds even the array, so the result depends on the cap being applied
  // before any bytes are copied.
  EXPECT_EQ(32u, ap_rules::SsidBytes(bytes, 255).size());
  EXPECT_EQ(std::string("ABC"), ap_rules::SsidBytes(bytes, 3));
  EXPECT_EQ(std::string(), ap_rules::SsidBytes(bytes, 0));
}
