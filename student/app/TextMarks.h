#pragma once
// Text marks of the text-marking screen: the mark record, the rule that adds a mark to
// the sorted list, the marks' text form (what the send request carries), the records of
// the recovery file ("TMDATA", "TTDATA") and the file "pallv_tm_<id>.rcv" itself.
// Plain C++ over byte ranges, free of Windows headers, so it also builds natively for
// fuzzing. Texts are UTF-16 code units.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "student/app/RecoveryFile.h"

// One mark: `length` characters from `start`, in a colour 0x00RRGGBB, with a comment.
struct TextMarkRange {
  int start = 0;
  int length = 0;
  uint32_t colour = 0xFF0000;
  std::u16string comment;
};

namespace textmarks {

constexpr int kColourCount = 5;
// sc1 ... sc5: red, orange, blue, green, magenta.
extern const uint32_t kColours[kColourCount];
// 0 ... 4 for a mark colour, -1 for any other value.
int ColourIndex(uint32_t colour);

// A mark as the screen keeps it: start at least 0, length at least 1, end within int.
// Marks from the server or from a file that break this are dropped.
bool IsSoundMark(int64_t start, int64_t length);

// Adds [start, start + length) in a colour to marks sorted by start and apart: what the
// range covers is cut out of the marks under it, and a neighbour of the same colour that
// touches it is merged (its comment is then dropped). The list stays sorted and apart.
// False (nothing changes) for a range that is not sound.
bool AddMark(std::vector<TextMarkRange>* marks, int start, int length, uint32_t colour,
             const std::u16string& comment);

// "start,length,scN,comment" (the comment last and unchanged).
std::u16string MarkText(const TextMarkRange& mark);
// Reads one text form: numbers as decimal floating text truncated towards zero, an unknown
// colour code is red, the comment runs to the next comma. False for a mark that is not
// sound (not a finite number, a negative start, a length below 1, an end beyond int).
bool ParseMarkText(const std::u16string& text, TextMarkRange* out);

// TMDATA: per mark start, length, colour, comment byte count b (all u32 little-endian),
// then b bytes of UTF-16LE comment with its NUL.
std::vector<uint8_t> MarkRecords(const std::vector<TextMarkRange>& marks);
// Every record while 16 bytes are left, each added through AddMark; a record whose comment
// runs past the end ends the reading.
void ReadMarkRecords(const uint8_t* bytes, size_t size, std::vector<TextMarkRange>* marks);
// TTDATA: byte count b (u32), then b bytes of UTF-16LE text with its NUL.
std::vector<uint8_t> TextRecord(const std::u16string& text);
// False when the count does not fit behind its 4 bytes; the text ends at its first NUL.
bool ReadTextRecord(const uint8_t* bytes, size_t size, std::u16string* text);

extern const char kMagic[recovery::kMagicSize];  // "PALLAVINE-TMRCV" and a zero byte

// The whole file: "ENCID ", then "TMDATA" when marks is given, "TTDATA" when text is given.
bool BuildFile(const std::u16string& taskId, const std::vector<TextMarkRange>* marks,
               const std::u16string* text, std::vector<uint8_t>* out);

struct Restore {
  bool matched = false;  // an "ENCID " section named this task first
  bool broken = false;   // empty, another magic, or a section past the end
  const uint8_t* marks = nullptr;  // the last TMDATA after the task's id (into the bytes)
  size_t marksSize = 0;
  bool hasMarks = false;
  const uint8_t* text = nullptr;   // the last TTDATA
  size_t textSize = 0;
  bool hasText = false;
};
// What a file holds for the task: sections after a matching "ENCID " until the end, a
// break, or another task's id; a section before the task's id ends the walk with nothing.
Restore ReadFile(const uint8_t* bytes, size_t size, const std::u16string& taskId);

}  // namespace textmarks
