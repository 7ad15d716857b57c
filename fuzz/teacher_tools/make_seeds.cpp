// Seeds of the teacher tools' fuzzer: comment files (short, long, double-byte, an empty
// line), address fields (separated by byte 1 after nine bytes of kind and time) and
// history texts.
#include <string>

#include "fuzz/seed_file.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string time = std::string("\x02", 1) + std::string("\x80\x1f\x5f\x65\x00\x00\x00\x00", 8);
  const std::string seeds[] = {
      "\x93\xb1\x93\xfc\r\n\x8e\xc0\x8c\xb1\r\n\r\nafter\r\n",
      std::string(63, 'x') + "\x8a\xbf" + "yy\r\n" + std::string(70, 'z') + "\n",
      time + "http://s/slatehouse/\x01http://b/slatehouse/\x01" + std::string(32, 'A') + "\x01" "123\x01" "bar",
      std::string("\x81", 1) + time.substr(1) + "http://s/\x01http://b/\x01SID\x01\x01pie",
      "42,2026/03/09 09:30:05,3",
      "1,a,b,c,9999",
  };
  int n = 0;
  for (const std::string& seed : seeds) {
    const std::string name = "seed" + std::to_string(n++);
    if (!SaveSeed(argv[1], name.c_str(), seed.data(), seed.size())) return 1;
  }
  return 0;
}
