// Writes seed files for the text marks' fuzzer, made by the writers themselves.
#include <string>
#include <vector>

#include "fuzz/seed_file.h"
#include "student/app/TextMarks.h"

namespace {

bool Save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes) {
  return SaveSeed(folder, name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means no folder was given; 1 means a seed could not be built or saved.
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  const std::vector<TextMarkRange> marks = {TextMarkRange{0, 3, 0xFF0000, u""}, TextMarkRange{5, 2, 0x0000FF, u"note"}};
  const std::u16string text = u"\u543E\u8F29\u306F\u732B\u3067\u3042\u308B\n";
  std::vector<uint8_t> file, forms;
  if (!textmarks::BuildFile(u"T1", &marks, &text, &file) || !Save(folder, "file.rcv", file)) return 1;
  if (!Save(folder, "records.bin", textmarks::MarkRecords(marks))) return 1;
  // The lines mix ordinary input with a negative number, a word in place of a number, empty last
  // fields and 2147483646, which plus the 1 after it is exactly the largest signed 32-bit value.
  for (const char16_t* line : {u"12,5,sc2,abc", u"3,2,sc3,a,b", u"-1,2,sc1,", u"nan,1,sc1,", u"2147483646,1,sc9,"}) {
    // Each UTF-16 unit is written low byte first whatever the host's order, so '1' becomes 31 00;
    // the line break below follows the same layout.
    for (const char16_t* c = line; *c; ++c) {
      forms.push_back(static_cast<uint8_t>(*c));
      forms.push_back(static_cast<uint8_t>(*c >> 8));
    }
    forms.push_back('\n');
    forms.push_back(0);
  }
  if (!Save(folder, "forms.txt", forms)) return 1;
  // The vector is reused, so this cut must come after file.rcv has been saved whole.
  file.resize(file.size() - 5);
  return Save(folder, "cut.rcv", file) ? 0 : 1;
}
