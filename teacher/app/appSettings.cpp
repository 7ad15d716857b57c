/*
 * Holds the text rules for settings, paths and addresses, nearly all as functions of their
 * arguments alone. Paths are in code page 932, where the second byte of a character can equal a
 * backslash, so the path functions look only at the positions CharStarts delivers. Addresses bound
 * for a command line pass through PlainHttpUrl, which returns either a fully encoded address or an
 * empty string; its callers take empty as a refusal.
 */
#include "teacher/app/appSettings.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

const char* const kSettingsFileName = "DODAZOZUV.INI";
// Ends in a slash because page names are appended to the server address as they are.
const char* const kDefaultServerUrl = "http://127.0.0.1:8880/slatehouse/";

namespace {

// Lead bytes of code page 932; the byte after one belongs to the same character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Offsets at which characters begin.
std::vector<size_t> CharStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    starts.push_back(i);
    // The bytes 41 95 5C give the offsets 0 and 1. A lead byte at the very end counts as a
    // character of its own.
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
  }
  return starts;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(text[i])) != tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool EqualsNoCase(const std::string& a, const char* b) {
  return a.size() == strlen(b) && StartsWithNoCase(a, b);
}

}  // namespace

size_t FindSingleByte(const std::string& text, char c, size_t from) {
  for (size_t at : CharStarts(text))
    if (at >= from && text[at] == c) return at;
  return std::string::npos;
}

size_t FindLastSingleByte(const std::string& text, char c) {
  size_t found = std::string::npos;
  for (size_t at : CharStarts(text))
    if (text[at] == c) found = at;
  return found;
}

bool EndsWithBackslash(const std::string& path) {
  if (path.empty()) return false;
  std::vector<size_t> starts = CharStarts(path);
  size_t last = starts.back();
  // For a path ending in 95 5C the last character starts one byte earlier, so the final 5C is not
  // taken for a separator.
  return last == path.size() - 1 && path[last] == '\\';
}

std::string WithTrailingBackslash(const std::string& path) {
  return EndsWithBackslash(path) ? path : path + "\\";
}

// An empty folder gives an empty result; otherwise the added backslash would point the name at the
// root of the current drive.
std::string FolderFile(const std::string& folder, const std::string& name) {
  return folder.empty() ? std::string() : WithTrailingBackslash(folder) + name;
}

std::string WithoutTrailingBackslash(const std::string& path) {
  return EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path;
}

// "\data" gets the share in front, while "\\server\data" already names its own and stays as it is.
std::string ShareRelativePath(const std::string& shareRoot, const std::string& value) {
  if (!value.empty() && value[0] == '\\' && !(value.size() >= 2 && value[1] == '\\'))
    return shareRoot + value;
  return value;
}

std::string NormalizeSendImageFormat(const std::string& value) {
  if (value.empty()) return "auto";
  // Anything beginning with lower-case "auto" is kept whole, including what follows it.
  if (value.compare(0, 4, "auto") == 0) return value;
  if (EqualsNoCase(value, ".png") || EqualsNoCase(value, ".jpg") || EqualsNoCase(value, ".bmp"))
    return value;
  return "auto";
}

// "1.5" gives 150 and "2" gives 200. "1.2" gives 0 because 120 is not an accepted rate, and "1.50"
// because it has more than three characters.
int WindowRateFromText(const std::string& text) {
  if (text.size() > 3) return 0;
  int percent = static_cast<int>(atof(text.c_str()) * 100.0);
  if (percent == 100 || percent == 150 || percent == 200 || percent == 300) return percent;
  return 0;
}

int BtnPositionRule(int btnPosition, int dlgPosition) {
  return (btnPosition == 0 && dlgPosition == 2) ? 2 : btnPosition;
}

std::vector<std::string> SplitExtensions(const std::string& value) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  while (begin <= value.size()) {
    size_t comma = value.find(',', begin);
    if (comma == std::string::npos) comma = value.size();
    // Empty pieces are dropped, so ".png,,.jpg" gives two. Blanks around a piece are kept.
    if (comma > begin) pieces.push_back(value.substr(begin, comma - begin));
    begin = comma + 1;
  }
  return pieces;
}

// Cuts at the placeholder folder: "D:\texts\{<}\a" gives "D:\texts". A path that starts with the
// placeholder stays whole.
std::string TextMarkTestFolder(const std::string& path) {
  size_t marker = path.find("\\{<}\\");
  if (marker != std::string::npos && marker >= 1) return path.substr(0, marker);
  return path;
}

std::string BoardHostOf(const std::string& ip) {
  size_t colon = ip.find(':');
  if (colon != std::string::npos && colon >= 1) return ip.substr(0, colon);
  return ip;
}

std::string ServerHostOf(const std::string& url) {
  size_t slashes = url.find("//");
  if (slashes == std::string::npos) return std::string();
  size_t begin = slashes + 2;
  size_t end = url.find_first_of(":/", begin);
  if (end == std::string::npos) end = url.size();
  std::string host = url.substr(begin, end - begin);
  if (host.size() > 255) host.resize(255);
  return host;
}

namespace {

// Appends the UTF-8 bytes of ANSI text as %XX; false when the text is no valid ANSI text
// (a lead byte cut off, say).
bool AppendPercentEncoded(const std::string& ansi, std::string* out) {
  if (ansi.empty()) return true;
  // Goes from ANSI to UTF-16 to UTF-8, measuring each step before filling it. The strict flag
  // makes invalid text fail here instead of turning into substitute characters.
  int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), static_cast<int>(ansi.size()),
                                       nullptr, 0);
  if (wideLength <= 0) return false;
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), static_cast<int>(ansi.size()), &wide[0], wideLength);
  int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  if (utf8Length <= 0) return false;
  std::string utf8(static_cast<size_t>(utf8Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &utf8[0], utf8Length, nullptr, nullptr);
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char b : utf8) {
    out->push_back('%');
    out->push_back(kHex[b >> 4]);
    out->push_back(kHex[b & 15]);
  }
  return true;
}

}  // namespace

// Characters above 0x7F are collected and written as %XX ahead of the next ASCII character or at
// the end. A "%" in the input is refused, so each one in the result comes from the encoding;
// RewriteMarkerLines depends on that. For the same reason an encoded result must not be passed in
// again.
std::string PlainHttpUrl(const std::string& url) {
  size_t schemeEnd;
  if (StartsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else if (StartsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else
    return std::string();
  if (url.size() <= schemeEnd) return std::string();
  // The host part, including any port, ends at the first of these characters.
  size_t hostEnd = url.find_first_of("/?#", schemeEnd);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string out;
  std::string wide;  // characters above 0x7F waiting to be encoded together
  std::vector<size_t> starts = CharStarts(url);
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t at = starts[k], length = (k + 1 < starts.size() ? starts[k + 1] : url.size()) - at;
    unsigned char c = static_cast<unsigned char>(url[at]);
    if (c >= 0x80) {
      if (at < hostEnd) return std::string();  // a host name that is not ASCII
      wide.append(url, at, length);             // its second byte may look like "\" or "|"
      continue;
    }
    if (!AppendPercentEncoded(wide, &out)) return std::string();
    wide.clear();
    // Must come before strchr, which would also find a zero byte, as the terminator of its list.
    if (c <= 0x20 || c == 0x7F) return std::string();  // blanks, controls, line breaks
    if (strchr("\"&|<>^%`", c)) return std::string();
    out.push_back(static_cast<char>(c));
  }
  // Encodes a run that reaches the end of the address.
  if (!AppendPercentEncoded(wide, &out)) return std::string();
  return out;
}

bool IsPlainHttpUrl(const std::string& url) { return !PlainHttpUrl(url).empty(); }

// A page longer than seven characters that begins with "http" is taken as a full address; any
// other is appended to the server address. The result is empty if the address or the browser path
// is refused.
std::string BrowserStartCommand(const std::string& browser, const std::string& serverUrl,
                                const std::string& page) {
  std::string address = PlainHttpUrl((page.size() > 7 && StartsWithNoCase(page, "http")) ? page : serverUrl + page);
  if (address.empty()) return std::string();
  // A quote inside the browser path would end its quoted part early and turn the rest into
  // arguments.
  if (browser.empty() || browser.find('"') != std::string::npos) return std::string();
  for (unsigned char c : browser)
    if (c < 0x20) return std::string();
  return "\"" + browser + "\" \"" + address + "\"";
}

bool IsPlainDataFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Refuses two dots anywhere, so "a..b" fails as well.
  if (name.find("..") != std::string::npos) return false;
  for (size_t at : CharStarts(name)) {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return false;
  }
  // A lead byte cut off at the end would swallow whatever the name is joined to.
  std::vector<size_t> starts = CharStarts(name);
  // The name is not empty here, so there is a last character to look at.
  if (IsLeadByte(static_cast<unsigned char>(name[starts.back()])) && starts.back() == name.size() - 1)
    return false;
  return true;
}

// Cuts at whichever slash comes last, then at the last dot: "C:\a/b.tar.gz" gives "b.tar", and
// ".txt" gives an empty name.
std::string BareFileName(const std::string& path) {
  size_t slash = FindLastSingleByte(path, '\\');
  size_t forward = FindLastSingleByte(path, '/');
  if (forward != std::string::npos && (slash == std::string::npos || forward > slash)) slash = forward;
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = FindLastSingleByte(name, '.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}
