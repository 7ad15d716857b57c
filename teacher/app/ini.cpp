/*
 * Converts text between UTF-8 and the ANSI code page and looks up single values in ini files. Both
 * directions go through UTF-16 in Convert, and the buffer versions add measuring and cutting on
 * top of it. ReadIniValue reads the file line by line, converts each line if the file began with a
 * byte-order mark, and follows the current section until the key turns up. Whatever is cut to fit
 * a buffer goes through BoundaryWithin, so no character is split.
 */
#include "teacher/app/ini.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

std::string Convert(const std::string& text, UINT from, UINT to) {
  // An empty text returns early, because MultiByteToWideChar treats a source length of 0 as an
  // error.
  if (text.empty()) return std::string();
  int wideLength = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &wide[0], wideLength);
  int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wideLength, &out[0], length, nullptr, nullptr);
  return out;
}

// Length of the longest prefix of text[0, limit) that ends on a character boundary.
size_t BoundaryWithin(const std::string& text, size_t limit, UINT codePage) {
  if (limit >= text.size()) return text.size();
  if (codePage == CP_UTF8) {
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
    // For two three-byte characters and a limit of 4, byte 4 is a continuation byte, so the limit
    // steps back to 3 and one character is kept.
    return limit;
  }
  // A trail byte can look like a lead byte, so the scan has to start at the front. With two-byte
  // characters and a limit of 3 it stops at 2.
  size_t at = 0;
  while (at < limit) {
    size_t step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

bool ConvertInto(const char* source, char* destination, int& length, UINT from, UINT to) {
  std::string converted = Convert(source ? source : "", from, to);
  if (!destination) {
    length = static_cast<int>(converted.size()) + 1;
    return true;
  }
  // A negative capacity counts as 0, so nothing is written.
  size_t capacity = length > 0 ? static_cast<size_t>(length) : 0;
  size_t count = BoundaryWithin(converted, capacity, to);
  memcpy(destination, converted.data(), count);
  length = static_cast<int>(count);
  return true;
}

void CopyCut(char* out, int outSize, const std::string& text, UINT codePage) {
  if (!out || outSize <= 0) return;
  size_t count = BoundaryWithin(text, static_cast<size_t>(outSize - 1), codePage);
  memcpy(out, text.data(), count);
  out[count] = '\0';
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool Utf8ToAnsi(const char* source, char* destination, int& length) {
  return ConvertInto(source, destination, length, CP_UTF8, CP_ACP);
}

bool AnsiToUtf8(const char* source, char* destination, int& length) {
  return ConvertInto(source, destination, length, CP_ACP, CP_UTF8);
}

std::string Utf8ToAnsi(const std::string& text) { return Convert(text, CP_UTF8, CP_ACP); }
std::string AnsiToUtf8(const std::string& text) { return Convert(text, CP_ACP, CP_UTF8); }

int ReadIniValue(const char* section, const char* key, const char* defaultValue, char* out,
                 int outSize, const char* path) {
  // Header and key prefix are bounded as the profile functions bound them.
  std::string header = "[" + std::string(section).substr(0, 125) + "]";
  std::string prefix = std::string(key).substr(0, 126) + "=";
  // The default goes in first, so it stands when the file cannot be opened or the key is not
  // found.
  CopyCut(out, outSize, defaultValue ? defaultValue : "", CP_ACP);

  FILE* file = fopen(path, "rb");
  if (!file) return -1;

  // Lines are read whole, however long: the tail of a long line is never taken for a
  // header or a key, and a UTF-8 character is never cut in two before conversion.
  bool utf8 = false;
  bool first = true;
  bool inSection = false;
  std::string line;
  bool found = false;
  int c = 0;
  while (!found && c != EOF) {
    line.clear();
    while ((c = fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a line break is still examined; only an empty rest ends the loop.
    if (c == EOF && line.empty()) break;
    if (first) {
      first = false;
      if (StartsWith(line, "\xEF\xBB\xBF")) {
        utf8 = true;
        line.erase(0, 3);
      }
    }
    if (utf8) line = Utf8ToAnsi(line);

    if (StartsWith(line, header)) {
      inSection = true;
    } else if (StartsWith(line, "[")) {
      // Any other header closes the section, so a key of the same name further down is not taken.
      inSection = false;
    } else if (inSection && StartsWith(line, prefix)) {
      std::string value = line.substr(prefix.size());
      // The file is opened in binary mode, so a carriage return is still at the end of the value
      // and is removed here.
      size_t end = value.find_first_of("\r\n");
      if (end != std::string::npos) value.erase(end);
      CopyCut(out, outSize, value, CP_ACP);
      found = true;
    }
  }
  fclose(file);
  return out && outSize > 0 ? static_cast<int>(strlen(out)) : 0;
}
