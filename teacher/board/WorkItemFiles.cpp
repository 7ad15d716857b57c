/*
 * Turns the names and small files of a lesson folder into keys, colours, marks, text and search
 * patterns, and works out which part of a picture to draw for a zoom. It opens no files and keeps
 * no state between calls: callers pass in bytes, paths and sizes. The path helpers all rest on one
 * forward scan that steps over double-byte characters, and the keys, patterns and extension tests
 * are built on those helpers. The zoom functions reject unusable sizes first, then calculate in
 * picture pixels, and write the caller's part only when they return true.
 */
#include "teacher/board/WorkItemFiles.h"

#include <climits>
#include <cstdio>
#include <cstring>

// FormatUserForm falls back to this pattern; key 12 gives U000012\*.
const char* const kDefaultUserForm = "U%06d\\*";

bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

size_t FindFirstSingle(const std::string& text, char c, size_t from) {
  // The scan starts at 0 even when from is larger, because only the bytes before a position tell
  // whether it is the second half of a character. In 83 5C the 5C is stepped over, not reported as
  // a backslash.
  for (size_t i = 0; i < text.size();) {
    if (i >= from && text[i] == c) return i;
    // A lead byte that ends the text counts as a single byte, so i never passes the end.
    i += IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

// Walks forward and remembers the latest match; a backward search could not tell a real backslash
// from the second byte of a character.
size_t FindLastSingle(const std::string& text, char c) {
  size_t found = std::string::npos;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == c) found = i;
    i += IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return found;
}

std::string FileNameOf(const std::string& path) {
  size_t slash = FindLastSingle(path, '\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  size_t slash = FindLastSingle(path, '\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtensionOf(const std::string& path) {
  std::string name = FileNameOf(path);
  // Only the file name is searched, so a dot in a folder does not count: C:\a.b\c has no
  // extension.
  size_t dot = FindLastSingle(name, '.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ReplaceExtension(const std::string& path, const char* extension) {
  std::string folder = FolderOf(path);
  std::string name = FileNameOf(path);
  // The extension must bring its own dot: C:\a\b.png with ".txt" gives C:\a\b.txt, and with "txt"
  // it would give C:\a\btxt.
  size_t dot = FindLastSingle(name, '.');
  if (dot != std::string::npos) name.erase(dot);
  return folder + name + extension;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // The second byte may look like a letter, so a pair is compared unfolded: 83 41 and 83 61 are
    // different characters. The equal sizes checked above keep b[i + 1] in range.
    if (IsCp932LeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      i += 2;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    ++i;
  }
  return true;
}

std::string CollapseDoubledBackslashes(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  bool lastWasBackslash = false;
  for (size_t i = 0; i < path.size();) {
    bool lead = IsCp932LeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size();
    bool backslash = !lead && path[i] == '\\';
    // At index 0 and 1 both backslashes of a share name are kept; from index 2 on, one that
    // follows another is dropped. In C:\\a the backslash at index 3 goes.
    if (!(backslash && lastWasBackslash && i >= 2)) out.append(path, i, lead ? 2 : 1);
    lastWasBackslash = backslash;
    i += lead ? 2 : 1;
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// atoi's reading (leading blanks, a sign, digits), saturated instead of overflowing.
int SaturatedAtoi(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping after each digit keeps value * 10 far from overflow however long the number is. The
    // cap is one above INT_MAX so that a negative number can still reach INT_MIN, while a positive
    // one is cut to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return value > INT_MAX ? INT_MIN : -static_cast<int>(value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Gives one field more than there are tabs, so empty text yields one empty field and a trailing
// tab adds an empty last one. ParseTextMarks relies on this count to drop short entries.
std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = text.find('\t', start);  // a tab byte is never part of a double-byte character
    fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

bool ParseHashColour(const std::string& word, uint32_t* colour) {
  if (word.size() != 7 || word[0] != '#') return false;
  uint32_t value = 0;
  // Digits are gathered with red highest, then turned round for the red-low layout: "#FFA500"
  // becomes 0xFFA500 here and is stored as 0x00A5FF. The caller's colour is left untouched on
  // failure.
  for (size_t i = 1; i < 7; ++i) {
    int digit = HexDigit(word[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  *colour = RgbColour((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  return true;
}

bool ParseBackgroundColourFile(const uint8_t* data, size_t size, uint32_t* colour) {
  if (data == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(data);
  size_t end = 0;
  while (end < size && text[end] != '\n') ++end;
  std::string line(text, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Text before the first "#" is passed over, so a UTF-8 byte-order mark does not spoil the line:
  // EF BB is stepped over as a pair and BF as a single byte.
  size_t hash = FindFirstSingle(line, '#');
  if (hash == std::string::npos) return false;
  // The text after the first "#" must be the six digits and nothing else.
  return ParseHashColour(line.substr(hash), colour);
}

int ArrivalKey(const std::string& path) {
  std::string name = FileNameOf(path);
  // The search covers the file name only, so "C:\a\_5" still has the key 5, while the bare path
  // "_5" has none.
  size_t underscore = FindLastSingle(name, '_');
  // "After its first character" of the whole path: a path that is only "_..." has none.
  if (underscore == std::string::npos || (underscore == 0 && name.size() == path.size()))
    return kNoArrivalKey;
  // Reading stops at the first character that is not a digit, so the extension does no harm:
  // "a_34.png" gives 34. With no digits after the underscore the key is 0.
  return SaturatedAtoi(name.c_str() + underscore + 1);
}

bool ExtensionListed(const std::string& path, const std::vector<std::string>& extensions) {
  std::string extension = ExtensionOf(path);
  if (extension.empty()) return false;
  for (const std::string& entry : extensions) {
    // An empty entry would become "." and match a file name that ends in a dot.
    if (entry.empty()) continue;
    std::string dotted = entry[0] == '.' ? entry : "." + entry;
    if (EqualNoCase(extension, dotted)) return true;
  }
  return false;
}

bool IsUsableUserForm(const std::string& form) {
  if (form.find('\0') != std::string::npos) return false;  // it is formatted as a C string
  int conversions = 0;
  // Byte by byte, as the formatter reads it ("%" is never the second byte of a
  // double-byte character).
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] != '%') continue;
    ++i;
    if (i < form.size() && form[i] == '%') continue;
    while (i < form.size() && strchr("-+ #0", form[i]) != nullptr) ++i;
    // At most three digits are taken for width and for precision. A fourth is left standing where
    // the conversion letter must be, so "%1000d" is refused and the formatted length stays
    // bounded.
    size_t digits = 0;
    while (i < form.size() && form[i] >= '0' && form[i] <= '9' && digits < 3) ++i, ++digits;
    if (i < form.size() && form[i] == '.') {
      ++i;
      digits = 0;
      while (i < form.size() && form[i] >= '0' && form[i] <= '9' && digits < 3) ++i, ++digits;
    }
    // Refuses what does not fit a single int argument: "%s" and "%n" want pointers, "%ld" a long,
    // and "*" would use up another argument. strchr also matches the terminating NUL, so this test
    // depends on the check for embedded NULs at the top.
    if (i >= form.size() || strchr("diuxXo", form[i]) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

std::string FormatUserForm(const std::string& form, int key) {
  // The conditional yields a temporary string in either case, and binding it to the reference
  // keeps it alive to the end of the function.
  const std::string& used = IsUsableUserForm(form) ? form : std::string(kDefaultUserForm);
  // The first call only measures. The buffer gets one extra byte for the NUL that the second call
  // writes, and the final resize removes it again.
  int length = snprintf(nullptr, 0, used.c_str(), key);
  if (length < 0) return std::string();
  std::string out(static_cast<size_t>(length) + 1, '\0');
  snprintf(&out[0], out.size(), used.c_str(), key);
  out.resize(static_cast<size_t>(length));
  return out;
}

bool IsSafeMemberFileName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (FindFirstSingle(name, ':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    size_t back = FindFirstSingle(name, '\\', start);
    size_t forward = FindFirstSingle(name, '/', start);
    // npos is the largest size_t, so the smaller value is the nearer separator, and npos is left
    // only when neither occurs. "a\../b" is thus split into "a", ".." and "b" and refused, while
    // "a..b" is one harmless part.
    size_t end = back < forward ? back : forward;
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool MemberCompanionPattern(const std::string& workPath, std::string* pattern) {
  std::string folder = FolderOf(workPath);
  std::string name = FileNameOf(workPath);
  // The underscore itself stays in the pattern: C:\a\U01_5.rvd gives C:\a\sU01_*.*.
  size_t underscore = FindLastSingle(name, '_');
  if (folder.empty() || underscore == std::string::npos) return false;
  *pattern = folder + "s" + name.substr(0, underscore + 1) + "*.*";
  return true;
}

bool TextFilePattern(const std::string& lessonFolder, const std::string& sourcePath,
                     std::string* pattern) {
  std::string name = FileNameOf(sourcePath);
  // "U01_5.png" and "sU01_5.png" lead to the same pattern, sU01_*.txt. The lesson folder is put in
  // front as it is, so it must end with a backslash.
  if (name.empty() || name[0] != 's') name = "s" + name;
  size_t underscore = FindLastSingle(name, '_');
  if (underscore == std::string::npos) return false;
  *pattern = lessonFolder + name.substr(0, underscore + 1) + "*.txt";
  return true;
}

bool ParseTextMarks(const uint8_t* data, size_t size, std::vector<TextMark>* marks) {
  marks->clear();
  if (data == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(data);
  size_t at = 0;
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;
  // Section [Data] as the ini reader reads it: the first line of a key wins.
  std::vector<std::pair<std::string, std::string>> entries;
  bool inData = false;
  bool sawData = false;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    std::string line(text + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line shorter than six bytes simply fails to match. A repeated [Data] resumes collecting,
    // but its duplicate keys lose to the earlier ones in the lookup below.
    if (line.compare(0, 6, "[Data]") == 0) {
      inData = sawData = true;
    } else if (!line.empty() && line[0] == '[') {
      inData = false;
    } else if (inData) {
      size_t equals = line.find('=');
      if (equals != std::string::npos) entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  if (!sawData) return false;
  auto value = [&entries](const std::string& key, const char* fallback) {
    for (const auto& entry : entries)
      if (entry.first == key) return entry.second;
    return std::string(fallback);
  };
  int max = SaturatedAtoi(value("max", "0").c_str());
  if (max > kMaxTextMarks) max = kMaxTextMarks;
  // Declared outside the loop because a mark without a readable colour inherits it: after
  // "0\t5\t#FF0000", the entry "5\t3\tx" is red too.
  uint32_t colour = kOrange;
  for (int i = 1; i <= max; ++i) {
    // A number missing from the file reads as "0", which is a single field, so gaps in the
    // numbering are skipped by the next test. A missing max likewise gives no marks but still
    // success.
    std::vector<std::string> fields = SplitTabs(value(std::to_string(i), "0"));
    if (fields.size() < 3) continue;
    uint32_t parsed;
    if (ParseHashColour(fields[2], &parsed))
      colour = parsed;
    else if (fields[2] == "orange")
      colour = kOrange;
    TextMark mark;
    mark.start = SaturatedAtoi(fields[0].c_str());
    mark.length = SaturatedAtoi(fields[1].c_str());
    mark.colour = colour;
    marks->push_back(mark);
  }
  return true;
}

std::u16string DecodeUtf8Text(const uint8_t* data, size_t size, size_t maxUnits) {
  std::u16string out;
  if (data == nullptr) return out;
  size_t i = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  while (i < size && out.size() < maxUnits) {
    uint8_t b = data[i];
    uint32_t code = 0xFFFD;
    size_t length = 1;
    if (b < 0x80) {
      code = b;
    } else {
      // need is the number of continuation bytes the lead byte calls for. Stray continuation bytes
      // and C0 or C1 get 0, and the next line does the same for bytes above F4, which the E0 case
      // would otherwise take.
      size_t need = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
      if (b > 0xF4) need = 0;
      uint32_t value = need == 3 ? b & 0x07 : need == 2 ? b & 0x0F : b & 0x1F;
      size_t k = 1;
      // Each continuation byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042.
      for (; k <= need && i + k < size && (data[i + k] & 0xC0) == 0x80; ++k) value = (value << 6) | (data[i + k] & 0x3F);
      if (need > 0 && k == need + 1) {
        // Rejects a value written in more bytes than it needs: E0 80 80 decodes to 0, below 0x800,
        // and becomes one U+FFFD for all three bytes.
        uint32_t minimum = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
        if (value >= minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) code = value;
        length = need + 1;
      } else {
        // A broken sequence uses up its lead byte and the continuation bytes that did fit, but not
        // the byte that broke it: E3 81 41 gives U+FFFD and then "A". The length is at least 1, so
        // the loop advances.
        length = need > 0 ? k : 1;
      }
    }
    i += length;
    if (code == '\r' && i < size && data[i] == '\n') continue;  // text mode: "\r\n" is "\n"
    if (code >= 0x10000) {
      // Stops rather than storing half a surrogate pair at the limit. U+1F600 would become D83D
      // DE00.
      if (out.size() + 2 > maxUnits) break;
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

PixelSize FitThumbnail(int width, int height) {
  double s = height / static_cast<double>(kBaseCanvasHeight);
  double sw = width / static_cast<double>(kBaseCanvasWidth);
  // The smaller ratio makes both sides fit: a 200 x 200 cell gives 200 / 933, hence 200 x 117
  // after rounding.
  if (sw < s) s = sw;
  PixelSize size;
  size.width = static_cast<int>(kBaseCanvasWidth * s + 0.5);
  size.height = static_cast<int>(kBaseCanvasHeight * s + 0.5);
  return size;
}

bool ZoomAreaUsable(const ZoomArea& area) {
  // left + width may exceed 100, as with 80 and 50; the zoom functions clip the part to the
  // picture instead.
  return area.left >= 0 && area.left < 100 && area.top >= 0 && area.top < 100 && area.width >= 1 &&
         area.width <= 100 && area.height >= 1 && area.height <= 100;
}

namespace {

// Zoom arithmetic in 64 bits: a very narrow or tall picture makes the canvas, seen in
// picture pixels, far wider than an int can multiply by a per cent.
int Clamp(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

}  // namespace

bool ZoomWorkPart(const ZoomArea& area, int canvasW, int canvasH, int iw, int ih, DrawPart* part) {
  if (!ZoomAreaUsable(area) || canvasW < 1 || canvasH < 1 || iw < 1 || ih < 1) return false;
  double s = canvasW / static_cast<double>(iw);
  if (canvasH / static_cast<double>(ih) < s) s = canvasH / static_cast<double>(ih);
  // The canvas in picture pixels, which the per cent values refer to. For canvas 800 x 600 and
  // picture 400 x 200, s is 2 and this is 400 x 300. An area at left 50, top 50, 50 wide and 50
  // high starts at 200, 150; its height of 150 is clipped to 50, z is 4, and 800 x 200 is drawn.
  long long cw = static_cast<long long>(canvasW / s);
  long long ch = static_cast<long long>(canvasH / s);
  long long sx = cw * area.left / 100, sw = cw * area.width / 100;
  if (sx + sw > iw) sw = iw - sx;
  long long sy = ch * area.top / 100, sh = ch * area.height / 100;
  if (sy + sh > ih) sh = ih - sy;
  // An area lying wholly in the blank space beside or below the picture has a zero or negative
  // size after clipping and ends here.
  if (sw < 1 || sh < 1) return false;
  double z = canvasW / static_cast<double>(sw);
  if (canvasH / static_cast<double>(sh) < z) z = canvasH / static_cast<double>(sh);
  DrawPart p;
  p.sx = Clamp(sx);
  p.sy = Clamp(sy);
  p.sw = Clamp(sw);
  p.sh = Clamp(sh);
  p.dw = Clamp(static_cast<long long>(sw * z + 0.5));
  p.dh = Clamp(static_cast<long long>(sh * z + 0.5));
  *part = p;
  return true;
}

bool ZoomLessonPart(const ZoomArea& area, int canvasW, int canvasH, int bw, int bh, double s2,
                    bool centred, DrawPart* part) {
  // Written as !(s2 > 0) so that a NaN scale is refused as well.
  if (!ZoomAreaUsable(area) || canvasW < 1 || canvasH < 1 || bw < 1 || bh < 1 || !(s2 > 0)) return false;
  double cwd = canvasW / s2, chd = canvasH / s2;
  // Below this bound the products with a per cent value, at most 1e17, fit in 64 bits.
  if (cwd > 1e15 || chd > 1e15) return false;
  long long cw = static_cast<long long>(cwd), ch = static_cast<long long>(chd);
  long long sx = cw * area.left / 100, sw = cw * area.width / 100;
  long long dx = 0;
  if (centred) {
    // Half the blank width, in picture pixels. With cw 1000 and bw 600 it is 200: an area starting
    // at 100 begins 100 before the picture, so dx is 100 and sx 0, while one starting at 500
    // begins at picture column 300.
    long long margin = (cw - bw) / 2;
    if (margin > sx) {
      dx = margin - sx;
      sx = 0;
    } else if (margin + bw >= sx) {
      sx -= margin;
    }
  }
  long long sy = ch * area.top / 100, sh = ch * area.height / 100;
  if (sy + sh > bh) sh = bh - sy;
  if (sw < 1 || sh < 1) return false;
  double z = canvasW / static_cast<double>(sw);
  if (canvasH / static_cast<double>(sh) < z) z = canvasH / static_cast<double>(sh);
  if (dx > 0) dx = static_cast<long long>(dx * z + 0.5);
  DrawPart p;
  p.dx = Clamp(dx);
  p.dh = Clamp(static_cast<long long>(sh * z + 0.5));
  if (sx + sw > bw) sw = bw - sx;
  if (sw < 1) return false;
  p.sx = Clamp(sx);
  p.sy = Clamp(sy);
  p.sw = Clamp(sw);
  p.sh = Clamp(sh);
  p.dw = Clamp(static_cast<long long>(sw * z + 0.5));
  *part = p;
  return true;
}

bool ZoomViewPart(const ZoomArea& area, int g, int h, int iw, int ih, double s, bool centred, DrawPart* part) {
  if (!ZoomAreaUsable(area) || g < 1 || h < 1 || iw < 1 || ih < 1 || !(s > 0)) return false;
  const double wcd = g / s + 0.5, hcd = h / s + 0.5;
  if (wcd > 1e15 || hcd > 1e15) return false;
  const long long wc = static_cast<long long>(wcd), hc = static_cast<long long>(hcd);
  long long sw = wc * area.width / 100, sh = hc * area.height / 100;
  if (sw < 1 || sh < 1) return false;
  double z = h / static_cast<double>(sh);
  if (g / static_cast<double>(sw) < z) z = g / static_cast<double>(sw);
  const long long zw = static_cast<long long>(z * sw + 0.5), zh = static_cast<long long>(z * sh + 0.5);
  // One direction already fills the canvas, and the source grows in the other. For canvas 800 x
  // 600 and a part of 200 x 100, z is 4 and zh 400, so sh becomes 150, and 200 x 150 times 4
  // covers the canvas. zh and zw are checked first because they are divisors.
  if (zw == g) {
    if (zh < 1) return false;
    sh = static_cast<long long>(sh * static_cast<double>(h) / zh + 0.5);
  } else {
    if (zw < 1) return false;
    sw = static_cast<long long>(g * static_cast<double>(sw) / zw + 0.5);
  }
  long long top = hc * area.top / 100, left = wc * area.left / 100, dx = 0;
  if (centred) {
    const long long pad = (wc - iw) / 2;
    if (left < pad) {
      // The blank margin before the picture is not part of the source: it would push the
      // picture past the canvas's right edge.
      dx = static_cast<long long>((pad - left) * z + 0.5);
      sw -= pad - left;
      left = 0;
    } else if (left <= iw + pad) {
      left -= pad;
    }
  }
  // Clipping comes after the part was grown, since growing can push it past the picture. z is not
  // recalculated, so the scale stays and part of the canvas is left uncovered.
  if (top + sh > ih) sh = ih - top;
  if (left + sw > iw) sw = iw - left;
  if (sw < 1 || sh < 1) return false;
  DrawPart p;
  p.sx = Clamp(left);
  p.sy = Clamp(top);
  p.sw = Clamp(sw);
  p.sh = Clamp(sh);
  p.dx = Clamp(dx);
  p.dw = Clamp(static_cast<long long>(sw * z + 0.5));
  p.dh = Clamp(static_cast<long long>(sh * z + 0.5));
  *part = p;
  return true;
}

int StudentIdOf(const std::string& workPath) {
  std::string name = FileNameOf(workPath);
  size_t cut = FindLastSingle(name, '_');
  if (cut != std::string::npos) name.resize(cut);
  // "s00123_4.rvd" is cut to "s00123", read as "000123" and gives 123. A name starting with some
  // other letter gives 0.
  if (!name.empty() && name[0] == 's') name[0] = '0';
  return SaturatedAtoi(name.c_str());
}

bool IsNewerItem(uint64_t time, const std::string& path, uint64_t otherTime,
                 const std::string& otherPath) {
  if (time != otherTime) return time > otherTime;
  int key = ArrivalKey(path);
  int otherKey = ArrivalKey(otherPath);
  if (key != otherKey) return key > otherKey;
  // Compares bytes, ignoring the folder. Two items equal in time, key and name are neither newer
  // than the other, which keeps the order strict enough for sorting.
  return FileNameOf(path) > FileNameOf(otherPath);
}
