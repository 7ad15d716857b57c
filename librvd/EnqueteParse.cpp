/*
 * Turns questionnaire bytes and answer or result strings into plain values. The two chunk parsers
 * first cut the payload at its last NUL, then read texts one after another inside that range, so a
 * text cannot run past it. The string readers find a question by its id and take the digits that
 * belong to it. The remaining functions compute sizes, shares and drawing order from numbers
 * alone, and nothing is kept between calls.
 */
#include "librvd/EnqueteParse.h"

#include <algorithm>
#include <numeric>

namespace enquete {

namespace {

// Reads a NUL-terminated text that starts before `end`; the usable part always ends with a
// NUL, so the text stays inside it. Returns the byte after the NUL.
const uint8_t* ReadText(const uint8_t* p, const uint8_t* end, std::string& text) {
  const uint8_t* q = p;
  while (q < end && *q != 0) ++q;
  text.assign(reinterpret_cast<const char*>(p), q - p);
  return q < end ? q + 1 : end;
}

// Reads up to `count` texts while each starts before `end`.
const uint8_t* ReadChoices(const uint8_t* p, const uint8_t* end, size_t count,
                           std::vector<std::string>& choices) {
  // Can stop with fewer texts than asked for, so the callers compare the number found. An empty
  // text still counts as a choice.
  while (choices.size() < count && p < end) {
    std::string text;
    p = ReadText(p, end, text);
    choices.push_back(std::move(text));
  }
  return p;
}

}  // namespace

const uint8_t* UsableEnd(const uint8_t* data, size_t size) {
  if (!data) return data;
  // The index counts down from size and is used minus one, so it never wraps and a size of 0 reads
  // nothing.
  for (size_t i = size; i > 0; --i)
    if (data[i - 1] == 0) return data + i;
  return data;
}

bool ParseFormChunk(const uint8_t* data, size_t size, FormChunk& out) {
  out = FormChunk();
  const uint8_t* end = UsableEnd(data, size);
  // Seven fixed bytes and at least one more are needed. The null test comes first, so no null
  // pointer enters the arithmetic's result.
  if (!data || end - data <= 7) return false;
  // Low byte first: 0x40 0x01 gives 320.
  out.requestedWidth = data[0] | (data[1] << 8);
  out.requestedHeight = data[2] | (data[3] << 8);
  out.multiple = data[4] != 0 ? 1 : 0;
  out.questionId = data[6];
  const uint8_t* p = ReadText(data + 7, end, out.question);
  // The question's NUL was the last usable byte, so there is no count byte to read.
  if (p >= end) return false;
  size_t count = *p++;
  ReadChoices(p, end, count, out.choices);
  return out.choices.size() == count;
}

// Answer "a13b2" with id 'a' and 3 choices checks choices 1 and 3; the 'b' ends the reading.
std::vector<bool> CheckedChoices(const std::string& answer, int questionId, size_t count) {
  std::vector<bool> checked(count, false);
  size_t at = answer.find(static_cast<char>(questionId));
  if (answer.empty() || at == std::string::npos) return checked;
  for (size_t i = at + 1; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
    size_t k = static_cast<size_t>(answer[i] - '0');
    // A 0 or a digit above the count is passed over without ending the reading.
    if (k >= 1 && k <= count) checked[k - 1] = true;
  }
  return checked;
}

void FitFormSize(int naturalWidth, int naturalHeight, int requestedWidth, int requestedHeight,
                 int& width, int& height) {
  width = naturalWidth;
  height = naturalHeight;
  if (naturalWidth <= 0 || naturalHeight <= 0) return;
  double s;
  // The smaller of the two ratios keeps the proportions and fits both sides. Without a requested
  // size, 600 x 200 gives ratios 1.6 and 0.8, so the form becomes 480 x 160.
  if (requestedWidth != 0 && requestedHeight != 0) {
    s = std::min(static_cast<double>(requestedHeight) / naturalHeight,
                 static_cast<double>(requestedWidth) / naturalWidth);
  } else {
    s = std::min(320.0 / naturalHeight, 480.0 / naturalWidth);
    if (s > 1) return;
  }
  width = static_cast<int>(naturalWidth * s + 0.5);
  height = static_cast<int>(naturalHeight * s + 0.5);
}

bool ParseResultChunk(const uint8_t* data, size_t size, ResultChunk& out) {
  out = ResultChunk();
  const uint8_t* end = UsableEnd(data, size);
  // The smallest payload has the kind, the id and the title's NUL; the count byte is checked after
  // the title.
  if (!data || end - data < 3) return false;
  out.kind = data[0] != 0 ? 1 : 0;
  out.questionId = data[1];
  const uint8_t* p = ReadText(data + 2, end, out.title);
  if (p >= end) return false;
  size_t count = *p++;
  ReadChoices(p, end, count, out.choices);
  return out.choices.size() == count;
}

void ReadResultCounts(const std::string& data, int questionId, std::vector<uint32_t>& counts) {
  const char* text = data.c_str();  // the data end at their first NUL
  const char* p = text;
  // Each turn moves p to the next '/'. For "3.5.2/1.0.4" and id 'b' one turn stops at the slash,
  // which is then stepped over, and the counts become 1, 0, 4. An id at or below 'a' reads the
  // first section.
  for (int skip = questionId - 'a'; skip > 0; --skip) {
    if (*p == 0) break;
    const char* slash = p + 1;
    while (*slash != 0 && *slash != '/') ++slash;
    if (*slash == 0) return;  // no such section
    p = slash;
  }
  if (*p == '/') ++p;
  const char* sectionEnd = p;
  while (*sectionEnd != 0 && *sectionEnd != '/') ++sectionEnd;
  size_t entry = 0;
  // Stops at the section's end or when the counts are full, so extra entries are ignored.
  while (p < sectionEnd && entry < counts.size()) {
    if (*p < '0' || *p > '9') return;
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + static_cast<uint64_t>(*p - '0');
      // Tested after each digit, so the 64-bit value cannot overflow however many digits follow.
      if (value > 0xFFFFFFFFull) return;
      ++p;
    }
    // The byte after the number is checked before storing, so "3x" leaves its count unchanged.
    if (*p != 0 && *p != '.' && *p != '/') return;
    counts[entry++] = static_cast<uint32_t>(value);
    if (*p == 0) return;
    ++p;
  }
}

std::vector<float> ResultRatios(const std::vector<uint32_t>& counts) {
  // Summed in 64 bits because a few large 32-bit counts would overflow a 32-bit total. Counts 1,
  // 1, 2 give 0.25, 0.25 and 0.5.
  uint64_t total = 0;
  for (uint32_t c : counts) total += c;
  std::vector<float> ratios(counts.size(), 0.0f);
  if (total == 0) return ratios;
  for (size_t i = 0; i < counts.size(); ++i)
    ratios[i] = static_cast<float>(static_cast<double>(counts[i]) / static_cast<double>(total));
  return ratios;
}

// Sorts indices, not counts, so the caller can still find each choice's text. Counts 2, 5, 2 give
// 1, 0, 2; the stable sort keeps 0 before 2.
std::vector<size_t> PieOrder(const std::vector<uint32_t>& counts) {
  std::vector<size_t> order(counts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return counts[a] > counts[b]; });
  return order;
}

}  // namespace enquete
