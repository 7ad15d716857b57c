// Writes seed files for the access-point rules' fuzzer in its input layout.
#include <string>
#include <vector>

#include "fuzz/access_points/input.h"
#include "fuzz/seed_file.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  using ap_fuzz::PutRecord;
  using ap_fuzz::PutText;
  // Two entries, one keyed: a WPA2-PSK network for it, an open twin of its name, the other in range.
  std::vector<uint8_t> a = {1};
  PutText(&a, L"class-a");
  PutText(&a, L"alpha-key");
  PutText(&a, L"class-b");
  PutText(&a, L"");
  PutRecord(&a, 7, "class-a", 7, 4, 80);
  PutRecord(&a, 7, "class-a", 1, 0, 95);
  PutRecord(&a, 7, "class-b", 1, 0, 30);
  // Markup in the names and key, a WEP network, a length field beyond 32 and a quality beyond 100.
  std::vector<uint8_t> b = {2};
  PutText(&b, L"<a&b> \"'");
  PutText(&b, L"k&<>\"'");
  PutText(&b, L"wep");
  PutText(&b, L"12345");
  PutText(&b, L"\x6559\x5BA4");
  PutText(&b, L"");
  PutRecord(&b, 8, "<a&b> \"'", 6, 0x100, 101);
  PutRecord(&b, 3, "wep", 2, 1, -5);
  PutRecord(&b, 200, std::string(32, 'x'), 0, 0x101, 50);
  return SaveSeed(folder, "two_entries.bin", a.data(), a.size()) &&
                 SaveSeed(folder, "markup_and_bounds.bin", b.data(), b.size())
             ? 0
             : 1;
}
