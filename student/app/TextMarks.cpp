/*
 * Keeps coloured, commented ranges of a text in order and turns them into comma-separated text or
 * byte records and back. AddMark is the rule the list rests on: it expects a list already sorted
 * and without overlaps and leaves it so, and ReadMarkRecords sends the stored records through it.
 * BuildFile writes the task's id ahead of the marks and text, because ReadFile accepts data only
 * after a matching id. ReadFile hands back pointers into the caller's bytes, in the form
 * ReadMarkRecords and ReadTextRecord take, so those bytes must stay alive until they are decoded.
 */
#include "student/app/TextMarks.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace textmarks {

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v >> 16));
  out->push_back(static_cast<uint8_t>(v >> 24));
}

uint32_t GetU32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

void PutText(std::vector<uint8_t>* out, const std::u16string& text) {
  for (char16_t c : text) {
    out->push_back(static_cast<uint8_t>(c));
    out->push_back(static_cast<uint8_t>(c >> 8));
  }
  out->push_back(0);
  out->push_back(0);
}

// UTF-16LE up to the first NUL, never beyond size bytes.
std::u16string GetText(const uint8_t* bytes, size_t size) {
  std::u16string text;
  // The bound leaves out an odd last byte, and without a NUL the text ends with the bytes.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

// A decimal field as wcstod reads it, truncated towards zero; NaN when not finite.
double FieldNumber(const std::u16string& field) {
  const std::wstring wide(field.begin(), field.end());
  // Text without a number gives 0, so an empty start field counts as 0 while an empty length is
  // refused later. Truncating comes before the range checks, so -0.5 becomes 0 and passes as a
  // start.
  const double value = std::wcstod(wide.c_str(), nullptr);
  return std::isfinite(value) ? std::trunc(value) : NAN;
}

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

const uint32_t kColours[kColourCount] = {0xFF0000, 0xFFA500, 0x0000FF, 0x00FF00, 0xFF00FF};

const char kMagic[recovery::kMagicSize] = {'P', 'A', 'L', 'L', 'A', 'V', 'I', 'N',
                                           'E', '-', 'T', 'M', 'R', 'C', 'V', '\0'};

int ColourIndex(uint32_t colour) {
  for (int i = 0; i < kColourCount; ++i)
    if (kColours[i] == colour) return i;
  return -1;
}

bool IsSoundMark(int64_t start, int64_t length) {
  // Each value is held to INT_MAX before the sum is formed, so the 64-bit addition cannot
  // overflow. Start 2147483647 with length 1 is refused because its end lies past INT_MAX.
  return start >= 0 && length >= 1 && start <= INT_MAX && length <= INT_MAX && start + length <= INT_MAX;
}

// Works in place. Red 0 to 10 with blue 3 to 5 added becomes red 0+3, blue 3+2, red 5+5. With red
// added instead, the pieces are cut the same way and then merged back into one red 0+10 without a
// comment.
bool AddMark(std::vector<TextMarkRange>* marks, int start, int length, uint32_t colour,
             const std::u16string& comment) {
  if (!marks || !IsSoundMark(start, length)) return false;
  int s = start, n = length;
  std::u16string text = comment;
  const int end = s + n;
  std::vector<TextMarkRange>& list = *marks;
  // 1. Cut the range out of the marks under it; index is where the new mark goes.
  size_t index = 0;
  while (index < list.size() && !(list[index].start < end && s < list[index].start + list[index].length)) ++index;
  if (index == list.size()) {
    index = 0;
    while (index < list.size() && list[index].start < end) ++index;
  } else {
    while (index < list.size() && list[index].start < end) {
      TextMarkRange& m = list[index];
      const int markEnd = m.start + m.length;
      if (m.start >= s && markEnd <= end) {
        // Wholly covered: the erase brings the next mark to this index, so index stays.
        list.erase(list.begin() + static_cast<ptrdiff_t>(index));
      } else if (m.start < s) {
        m.length = s - m.start;
        if (markEnd > end) {
          // The range lies inside this mark. The tail is copied before the insert, which may move
          // the list and leave m dangling. It keeps the colour and comment, and since it starts at
          // end it stops the loop.
          TextMarkRange tail = m;
          tail.start = end;
          tail.length = markEnd - end;
          list.insert(list.begin() + static_cast<ptrdiff_t>(index) + 1, tail);
        }
        ++index;
      } else {
        // Only the head is covered. The length is taken from the old end, and the new start ends
        // the loop with index on this right-hand neighbour.
        m.length = markEnd - end;
        m.start = end;
      }
    }
  }
  // 2. and 3. Neighbours of the same colour that touch the range join it.
  if (index < list.size() && list[index].start == end && list[index].colour == colour) {
    // The right side goes first: erasing at index leaves the left neighbour at index - 1.
    n += list[index].length;
    text.clear();
    list.erase(list.begin() + static_cast<ptrdiff_t>(index));
  }
  if (index > 0 && list[index - 1].start + list[index - 1].length == s && list[index - 1].colour == colour) {
    s = list[index - 1].start;
    n += list[index - 1].length;
    text.clear();
    list.erase(list.begin() + static_cast<ptrdiff_t>(index) - 1);
    // The erase moved the later marks down by one, so index follows to stay the insertion point.
    --index;
  }
  TextMarkRange mark;
  mark.start = s;
  mark.length = n;
  mark.colour = colour;
  mark.comment = std::move(text);
  list.insert(list.begin() + static_cast<ptrdiff_t>(index), std::move(mark));
  return true;
}

std::u16string MarkText(const TextMarkRange& mark) {
  const int index = ColourIndex(mark.colour);
  std::u16string text = Decimal(mark.start) + u"," + Decimal(mark.length) + u",sc";
  text.push_back(static_cast<char16_t>(u'1' + (index < 0 ? 0 : index)));
  text += u",";
  return text + mark.comment;
}

bool ParseMarkText(const std::u16string& text, TextMarkRange* out) {
  std::u16string fields[4];
  size_t from = 0;
  for (int f = 0; f < 4; ++f) {
    // After the last field, from is size + 1, which ends the loop before substr could throw. After
    // a trailing comma it equals size and gives an empty field.
    if (from > text.size()) break;
    const size_t comma = text.find(u',', from);
    fields[f] = text.substr(from, comma == std::u16string::npos ? std::u16string::npos : comma - from);
    from = comma == std::u16string::npos ? text.size() + 1 : comma + 1;
  }
  const double start = FieldNumber(fields[0]), length = FieldNumber(fields[1]);
  if (std::isnan(start) || std::isnan(length)) return false;
  // Checked as doubles, so numbers too large for an int are refused before the casts, where they
  // would be undefined.
  if (start < 0 || length < 1 || start > INT_MAX || length > INT_MAX || start + length > INT_MAX) return false;
  TextMarkRange mark;
  mark.start = static_cast<int>(start);
  mark.length = static_cast<int>(length);
  mark.colour = kColours[0];
  static const char16_t* const kCodes[kColourCount] = {u"sc1", u"sc2", u"sc3", u"sc4", u"sc5"};
  for (int i = 1; i < kColourCount; ++i)
    if (fields[2] == kCodes[i]) mark.colour = kColours[i];
  mark.comment = fields[3];
  *out = std::move(mark);
  return true;
}

std::vector<uint8_t> MarkRecords(const std::vector<TextMarkRange>& marks) {
  std::vector<uint8_t> out;
  for (const TextMarkRange& m : marks) {
    PutU32(&out, static_cast<uint32_t>(m.start));
    PutU32(&out, static_cast<uint32_t>(m.length));
    PutU32(&out, m.colour);
    // Counted in bytes with the NUL: the comment ab gives 6, and a record of 22 bytes.
    PutU32(&out, static_cast<uint32_t>((m.comment.size() + 1) * 2));
    PutText(&out, m.comment);
  }
  return out;
}

void ReadMarkRecords(const uint8_t* bytes, size_t size, std::vector<TextMarkRange>* marks) {
  uint64_t offset = 0;
  const uint64_t total = bytes ? size : 0;
  while (total - offset >= 16) {
    const uint8_t* p = bytes + offset;
    const uint32_t start = GetU32(p), length = GetU32(p + 4), colour = GetU32(p + 8), count = GetU32(p + 12);
    // Keeps offset at or below total, so the unsigned total - offset never wraps. Marks added so
    // far stay.
    if (count > total - offset - 16) return;
    const std::u16string comment = GetText(p + 16, count);
    // Values beyond INT_MAX become -1 or 0, which AddMark refuses; that record is skipped and
    // reading goes on.
    AddMark(marks, static_cast<int>(start > INT_MAX ? -1 : static_cast<int64_t>(start)),
            static_cast<int>(length > INT_MAX ? 0 : static_cast<int64_t>(length)), colour, comment);
    offset += 16 + static_cast<uint64_t>(count);
  }
}

std::vector<uint8_t> TextRecord(const std::u16string& text) {
  std::vector<uint8_t> out;
  PutU32(&out, static_cast<uint32_t>((text.size() + 1) * 2));
  PutText(&out, text);
  return out;
}

bool ReadTextRecord(const uint8_t* bytes, size_t size, std::u16string* text) {
  if (!bytes || size < 4) return false;
  const uint32_t count = GetU32(bytes);
  if (static_cast<uint64_t>(count) > static_cast<uint64_t>(size) - 4) return false;
  *text = GetText(bytes + 4, count);
  return true;
}

bool BuildFile(const std::u16string& taskId, const std::vector<TextMarkRange>* marks, const std::u16string* text,
               std::vector<uint8_t>* out) {
  try {
    recovery::SectionWriter writer(kMagic);
    std::vector<uint8_t> id;
    PutText(&id, taskId);
    writer.Add("ENCID ", id.data(), id.size());
    if (marks) {
      const std::vector<uint8_t> records = MarkRecords(*marks);
      writer.Add("TMDATA", records.data(), records.size());
    }
    if (text) {
      const std::vector<uint8_t> record = TextRecord(*text);
      writer.Add("TTDATA", record.data(), record.size());
    }
    if (!writer.ok()) return false;
    *out = writer.Take();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

Restore ReadFile(const uint8_t* bytes, size_t size, const std::u16string& taskId) {
  Restore r;
  std::vector<uint8_t> ownId;
  PutText(&ownId, taskId);
  const recovery::WalkResult walk = recovery::WalkSections(bytes, size, kMagic, [&](const recovery::Section& s) {
    // Empty sections are passed over, even ahead of the id, and do not replace data found earlier.
    if (s.size == 0) return true;
    if (s.Is("ENCID ")) {
      // The stored id must match byte for byte, its NUL included, so an id that merely begins like
      // ours does not match.
      const bool same = s.size == ownId.size() && std::memcmp(s.data, ownId.data(), ownId.size()) == 0;
      // Another task's id after ours ends the walk; what came before it stays.
      if (r.matched && !same) return false;
      r.matched = same;
      return true;
    }
    if (!r.matched) return false;  // nothing may come before the task's own id
    if (s.Is("TMDATA")) {
      r.marks = s.data;
      r.marksSize = s.size;
      r.hasMarks = true;
    } else if (s.Is("TTDATA")) {
      r.text = s.data;
      r.textSize = s.size;
      r.hasText = true;
    }
    return true;
  });
  r.broken = walk == recovery::WalkResult::BadMagic || walk == recovery::WalkResult::Broken;
  if (!r.matched) {
    const bool broken = r.broken;
    r = Restore();
    r.broken = broken;
  }
  return r;
}

}  // namespace textmarks
