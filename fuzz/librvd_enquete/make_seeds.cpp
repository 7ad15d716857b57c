// Writes seed files for the questionnaire readers' fuzzer: chunk streams of notes (the
// fuzzer puts a header in front), questionnaire payloads, result data and frames.
#include <cstdio>
#include <string>

#include "fuzz/seed_file.h"
#include "tests/support/enquete_fixtures.h"

using namespace enquete_fixtures;

namespace {

// Builds the form and chart payloads once in memory, then saves them on their own and embedded as
// chunks in the "note" stream, next to short literal seeds. The saves are joined with &&, so the
// first failed write skips the seeds after it and main returns 1; a missing folder argument
// returns 2.
bool Save(const std::string& folder, const char* name, const std::string& bytes) {
  return SaveSeed(folder, name, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[1];
  std::string form = FormPayload(600, 200, true, 'a', "Q?", {"one", "two", "three"});
  std::string chart = ResultPayload(1, 'b', "Title", {"x", "y"});
  // The explicit length 8 keeps the zero bytes; converted as a plain C string, this literal would
  // stop after two.
  std::string size = Chunk("SIZE", std::string("\xD4\x04\0\0\x16\x03\0\0", 8));
  std::string bakg = std::string("BAKG\x0F\x80", 6) + std::string(9, '\x11') + std::string("\x02\0\0\0PQ", 6);
  std::string chunks = size + Ankh() + Page(1) + bakg + Chunk("TXTD", "hello") + Chunk("ANKE", form) +
                       Page(2) + Chunk("RSLT", chart) + Chunk("IMGD", "") + "ENDD";
  // "\x02" stands apart from "3.5.2" because a hex escape would otherwise take in the digit 3.
  bool ok = Save(folder, "note", chunks) && Save(folder, "note_plain", Page(1) + Chunk("TXTD", "a") + "ENDD") &&
            Save(folder, "form", form) && Save(folder, "chart", chart) &&
            Save(folder, "answer", "aa12b3") && Save(folder, "data", "\x02" "3.5.2/1.0.4") &&
            Save(folder, "reply", std::string("\x00\x10", 2) + "030 OK 3.1.0/2.2") &&
            Save(folder, "path", "C:\\work\\lesson3\\sheet1.rvd");
  return ok ? 0 : 1;
}
