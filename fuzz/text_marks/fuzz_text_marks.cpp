// Fuzzes the text marks' readers: the input read as text forms (UTF-16 lines), as TMDATA
// records and as a whole recovery file. Whatever the bytes, the readers stay inside them
// and the marks stay sorted, apart and at least one character long; what was read is
// written and read back the same.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "student/app/TextMarks.h"

namespace {

void Check(const std::vector<TextMarkRange>& marks) {
  int64_t end = -1;
  for (const TextMarkRange& m : marks) {
    if (m.start < 0 || m.length < 1) std::abort();
    if (static_cast<int64_t>(m.start) + m.length > INT_MAX) std::abort();
    if (m.start < end) std::abort();  // sorted and apart
    end = static_cast<int64_t>(m.start) + m.length;
  }
}

bool Same(const std::vector<TextMarkRange>& a, const std::vector<TextMarkRange>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].start != b[i].start || a[i].length != b[i].length || a[i].colour != b[i].colour ||
        a[i].comment != b[i].comment)
      return false;
  return true;
}

void RoundTrip(const std::vector<TextMarkRange>& marks) {
  const std::vector<uint8_t> records = textmarks::MarkRecords(marks);
  std::vector<TextMarkRange> back;
  textmarks::ReadMarkRecords(records.data(), records.size(), &back);
  // Comments end at their first NUL in the records.
  std::vector<TextMarkRange> cut = marks;
  for (TextMarkRange& m : cut) m.comment = m.comment.substr(0, m.comment.find(u'\0'));
  if (!Same(back, cut)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Text forms: UTF-16LE lines.
  std::vector<TextMarkRange> marks;
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (c != u'\n') {
      line.push_back(c);
      continue;
    }
    TextMarkRange m;
    if (textmarks::ParseMarkText(line, &m)) {
      if (m.length < 1 || m.start < 0) std::abort();
      TextMarkRange again;
      const std::u16string text = textmarks::MarkText(m);
      if (!textmarks::ParseMarkText(text, &again) || again.start != m.start || again.length != m.length) std::abort();
      textmarks::AddMark(&marks, m.start, m.length, m.colour, m.comment);
    }
    line.clear();
  }
  Check(marks);
  RoundTrip(marks);

  // Records.
  std::vector<TextMarkRange> records;
  textmarks::ReadMarkRecords(data, size, &records);
  Check(records);
  RoundTrip(records);

  // A whole file.
  const textmarks::Restore r = textmarks::ReadFile(data, size, u"T1");
  if (r.marks && (r.marks < data || r.marks + r.marksSize > data + size)) std::abort();
  if (r.text && (r.text < data || r.text + r.textSize > data + size)) std::abort();
  if ((r.hasMarks || r.hasText) && !r.matched) std::abort();
  std::vector<TextMarkRange> restored;
  if (r.hasMarks) textmarks::ReadMarkRecords(r.marks, r.marksSize, &restored);
  Check(restored);
  std::u16string text;
  const bool hasText = r.hasText && textmarks::ReadTextRecord(r.text, r.textSize, &text);
  if (r.matched) {
    std::vector<uint8_t> again;
    if (!textmarks::BuildFile(u"T1", &restored, hasText ? &text : nullptr, &again)) std::abort();
    const textmarks::Restore back = textmarks::ReadFile(again.data(), again.size(), u"T1");
    // An empty TMDATA is skipped by the reader.
    if (back.broken || !back.matched || back.hasMarks != !restored.empty() || back.hasText != hasText) std::abort();
    std::vector<TextMarkRange> twice;
    textmarks::ReadMarkRecords(back.marks, back.marksSize, &twice);
    if (!Same(twice, restored)) std::abort();
  }
  return 0;
}
