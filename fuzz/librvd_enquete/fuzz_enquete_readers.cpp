// libFuzzer target: the questionnaire readers (ANKE, RSLT, answer strings, result data),
// the result server's frames and replies, and the conversion's copy walk with a stand-in
// renderer, whose output must be the input less ANKH markers, with ANKE and RSLT chunks
// replaced and every other byte copied as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "librvd/EnqueteConvertWalk.h"
#include "librvd/EnqueteParse.h"
#include "librvd/ResultProtocol.h"

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

namespace {

// The top byte is widened to unsigned first, because as an int a byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Readers(const uint8_t* data, size_t size) {
  enquete::FormChunk form;
  if (enquete::ParseFormChunk(data, size, form)) CHECK(form.multiple == 0 || form.multiple == 1);
  enquete::ResultChunk chart;
  if (enquete::ParseResultChunk(data, size, chart)) {
    // One counter for each choice of the chart; the same bytes then serve as the result data.
    std::vector<uint32_t> counts(chart.choices.size(), 0);
    enquete::ReadResultCounts(std::string(reinterpret_cast<const char*>(data), size), chart.questionId, counts);
    std::vector<float> ratios = enquete::ResultRatios(counts);
    // A NaN fails both comparisons, so a division by a zero total would be caught here as well.
    for (float r : ratios) CHECK(r >= 0.0f && r <= 1.0f);
    std::vector<size_t> order = enquete::PieOrder(counts);
    for (size_t i = 1; i < order.size(); ++i) CHECK(counts[order[i - 1]] >= counts[order[i]]);
  }
  if (size > 0) {
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first byte steers and the rest is the text: 25 asks for 1 choice here, then for 7
    // counters and question b below. The answer must have exactly the size asked for, even 0.
    std::vector<bool> checked = enquete::CheckedChoices(text, data[0], data[0] % 12);
    CHECK(checked.size() == data[0] % 12u);
    std::vector<uint32_t> counts(data[0] % 9, 0);
    enquete::ReadResultCounts(text, 'a' + data[0] % 4, counts);
  }
}

void Protocol(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string request = result_protocol::BuildRequest(text);
  CHECK(request.compare(0, 11, "701 result ") == 0);
  std::string frame;
  // Frame may refuse a text; one it takes grows by two bytes and must come back unchanged through
  // the reader, with every byte used.
  if (result_protocol::Frame(text.data(), text.size(), frame)) {
    CHECK(frame.size() == size + 2);
    result_protocol::FrameReader back;
    CHECK(back.Feed(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()) == frame.size());
    CHECK(back.Complete() && back.Message() == text);
  }
  // The bytes as a stream of frames split at an arbitrary place.
  size_t cut = size ? data[0] % (size + 1) : 0;
  result_protocol::FrameReader reader;
  size_t used = reader.Feed(data, cut);
  // Goes on from what was used and not from the cut. If the first part already completed a frame,
  // its leftover is offered again, and the length check below proves that a complete reader takes
  // no more.
  used += reader.Feed(data + used, size - used);
  CHECK(used <= size);
  if (reader.Complete()) {
    CHECK(used == reader.Length() + 2);
    std::string replyData;
    result_protocol::ReplyKind kind = result_protocol::ReadReply(reader.Message().data(), reader.Length(), replyData);
    if (kind != result_protocol::ReplyKind::Data) CHECK(replyData.empty());
  }
}

void Walk(const uint8_t* data, size_t size) {
  // Puts a 256-byte header, zero but for its tag, before the input, so the fuzzed bytes are read
  // as chunks. The string must not change after this, as the hooks compare pointers into it.
  std::string note(256, '\0');
  note.replace(0, 4, "NOTE");
  note.append(reinterpret_cast<const char*>(data), size);
  const uint8_t* file = reinterpret_cast<const uint8_t*>(note.data());
  struct Write {
    bool fromFile;
    size_t offset, size;
  };
  std::vector<Write> writes;
  std::set<std::pair<size_t, size_t>> rendered;
  enquete::ConvertHooks hooks;
  hooks.write = [&](const uint8_t* p, size_t n) {
    // Where the pointer lies tells the two kinds of write apart: inside the note it is a copy,
    // anywhere else it counts as picture output.
    bool fromFile = p >= file && p < file + note.size();
    CHECK(!fromFile || p + n <= file + note.size());
    writes.push_back({fromFile, fromFile ? static_cast<size_t>(p - file) : 0, n});
    return true;
  };
  hooks.render = [&](const uint8_t* chunk, size_t n, enquete::RenderedPicture& picture) {
    size_t at = chunk - file;
    CHECK(at + n < note.size());
    // A refused chunk is not recorded as rendered, so the check below demands that its bytes were
    // copied.
    if (n > 8 && chunk[8] == 0xEE) return false;  // some questionnaires do not render
    rendered.insert({at, n});
    picture.width = 618;
    picture.height = 395;
    picture.png = "png";
    return true;
  };
  enquete::ConvertOutcome outcome = enquete::WalkEnqueteCopy(file, note.size(), 0, hooks);
  // Only the two finished outcomes promise a whole copy; for the others the writes are not
  // compared.
  if (outcome != enquete::ConvertOutcome::Copied && outcome != enquete::ConvertOutcome::Converted) return;
  CHECK((outcome == enquete::ConvertOutcome::Converted) == !rendered.empty());
  // The copies run in file order; between them lie only left-out markers and replaced chunks.
  size_t next = 0, pictures = 0;
  for (const Write& w : writes) {
    if (!w.fromFile) {
      ++pictures;
      continue;
    }
    size_t g = next;
    while (g < w.offset) {
      // Searching with size 0 finds the rendered chunk that starts at g, whatever its length, and
      // the gap moves past it whole.
      auto found = rendered.lower_bound({g, 0});
      if (found != rendered.end() && found->first == g) {
        g += found->second;
        continue;
      }
      // Whatever else was left out must be a marker with a length of at least 3. One at 300 with
      // length 3 moves g to 311, where the next copy or gap item must begin.
      CHECK(g + 8 <= note.size() && std::memcmp(file + g, "ANKH", 4) == 0 && U32(file + g + 4) >= 3);
      g += 8 + U32(file + g + 4);
    }
    // Must land exactly: a copy that overlaps the one before, or starts inside a skipped chunk,
    // fails here.
    CHECK(g == w.offset);
    next = w.offset + w.size;
  }
  // Each rendered questionnaire must give exactly one write from outside the note, and the last
  // copy must reach the note's end.
  CHECK(pictures == rendered.size());
  CHECK(next == note.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Readers(data, size);
  Protocol(data, size);
  Walk(data, size);
  return 0;
}
