/*
 * Turns the bytes of server replies into texts, lists and homework orders, and converts between
 * UTF-8 and wide strings. Replies are read in two ways: FindJsonString scans for one quoted key
 * and needs no valid document, while JsonObjectReader and ParseMarksArray have picojson parse the
 * reply and want an object at its root. ReadHomeworkReply builds on the scan: it decodes each
 * value found, has HomeworkClientPath check the local path, then fills the order according to the
 * type. The functions share no state, and failures come back as results, not messages.
 */
#include "student/app/ServerReplies.h"

#include <picojson.h>

#include <cstring>
#include <exception>

namespace replies {

namespace {

// The JSON library throws on a number it cannot hold (1E999): such a reply is no object.
bool ParseJson(const uint8_t* data, size_t size, picojson::value* root) {
  const char* begin = reinterpret_cast<const char*>(data);
  std::string error;
  try {
    picojson::parse(*root, begin, begin + size, &error);
  } catch (const std::exception&) {
    return false;
  }
  // Syntax errors arrive in this text and not as exceptions, so both ways have to be checked.
  // Parsing stops after the first complete value, and bytes behind it do not count as an error.
  return error.empty();
}

// Checks nothing itself: callers replace lone surrogates with 0xFFFD first. Each continuation byte
// carries six bits, so 0x3042 becomes E3 81 82.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at data[at..at+4) within size; -1 when cut off or not hex.
int ReadHex4(const uint8_t* data, size_t size, size_t at) {
  // The first test keeps the unsigned subtraction from wrapping to a huge size.
  if (at > size || size - at < 4) return -1;
  int value = 0;
  for (size_t i = 0; i < 4; ++i) {
    int digit = HexValue(data[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Windows reserves these names in any case and with any extension. Blanks before the dot are cut
// as well, so "Nul .txt" is compared as "nul".
bool IsDeviceName(const std::wstring& component) {
  // The base name before the first dot decides ("CON.txt" is the console too).
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  std::wstring lower;
  for (wchar_t c : base) lower.push_back(LowerAscii(c));
  static const wchar_t* const kNames[] = {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$", L"clock$"};
  for (const wchar_t* name : kNames)
    if (lower == name) return true;
  // Exactly one digit must follow: "com7" matches, "com" and "com10" do not.
  if (lower.size() == 4 && (lower.compare(0, 3, L"com") == 0 || lower.compare(0, 3, L"lpt") == 0) &&
      lower[3] >= L'0' && lower[3] <= L'9')
    return true;
  return false;
}

bool HasControlCharacter(const std::wstring& text) {
  for (wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

// The key comes with its quotes, so that "type" does not match the tail of a longer key. The first
// match decides, and the result is still UTF-8.
bool FindJsonString(const uint8_t* data, size_t size, const std::string& quotedKey, std::string* out) {
  out->clear();
  if (!data || quotedKey.empty() || size <= quotedKey.size()) return false;
  const size_t keyLength = quotedKey.size();
  // The first place holding the key with at least one byte after it.
  size_t found = size;
  for (size_t i = 0; i + keyLength < size; ++i) {
    if (std::memcmp(data + i, quotedKey.data(), keyLength) == 0) {
      found = i;
      break;
    }
  }
  if (found == size) return false;
  size_t at = found + keyLength;
  while (at < size && data[at] != ':') ++at;
  if (at >= size) return false;
  ++at;
  while (at < size && data[at] == ' ') ++at;
  // Only blanks are skipped after the colon, and only a string is accepted: a number, true or null
  // gives false.
  if (at >= size || data[at] != '"') return false;
  ++at;
  std::string value;
  // A value whose closing quote is missing is kept as far as it goes.
  while (at < size && data[at] != '"') {
    uint8_t c = data[at];
    if (c != '\\') {
      value.push_back(static_cast<char>(c));
      ++at;
      continue;
    }
    if (at + 1 >= size) break;  // an escape cut off by the end: dropped
    uint8_t e = data[at + 1];
    at += 2;
    switch (e) {
      case '"': value.push_back('"'); break;
      case '\\': value.push_back('\\'); break;
      case '/': value.push_back('/'); break;
      case 'b': value.push_back('\b'); break;
      case 'f': value.push_back('\f'); break;
      case 'n': value.push_back('\n'); break;
      case 'r': value.push_back('\r'); break;
      case 't': value.push_back('\t'); break;
      case 'u': {
        int unit = ReadHex4(data, size, at);
        if (unit < 0) break;  // "\u" without four hex digits: dropped, the rest read as it is
        at += 4;
        uint32_t code = static_cast<uint32_t>(unit);
        if (code >= 0xD800 && code <= 0xDBFF) {
          int low = (at + 1 < size && data[at] == '\\' && data[at + 1] == 'u') ? ReadHex4(data, size, at + 2) : -1;
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
            at += 6;
          } else {
            // The position stays put here, so whatever follows the lone half is read on its own in
            // the next round.
            code = 0xFFFD;
          }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
          code = 0xFFFD;
        }
        AppendUtf8(code, &value);
        break;
      }
      default: break;  // any other escaped character is dropped with its backslash
    }
  }
  *out = value;
  // An empty value counts as not found, so callers cannot tell "" from a missing key.
  return !out->empty();
}

// Malformed input does not fail; it turns into U+FFFD. A byte that starts no complete sequence
// uses up one position, so decoding picks up again at the next byte.
bool DecodeUtf8(const std::string& bytes, std::wstring* out) {
  out->clear();
  const size_t n = bytes.size();
  size_t i = 0;
  auto cont = [&](size_t k) { return k < n && (static_cast<uint8_t>(bytes[k]) & 0xC0) == 0x80; };
  while (i < n) {
    uint8_t c = static_cast<uint8_t>(bytes[i]);
    uint32_t code = 0xFFFD;
    size_t length = 1;
    if (c < 0x80) {
      code = c;
    } else if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
      // Leads C0 and C1 are left out because they could only spell codes below 0x80 in a longer
      // form.
      code = ((c & 0x1Fu) << 6) | (static_cast<uint8_t>(bytes[i + 1]) & 0x3Fu);
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
      code = ((c & 0x0Fu) << 12) | ((static_cast<uint8_t>(bytes[i + 1]) & 0x3Fu) << 6) |
             (static_cast<uint8_t>(bytes[i + 2]) & 0x3Fu);
      length = 3;
      // Overlong forms and encoded surrogates have the right shape but no valid code: E0 80 80
      // becomes one U+FFFD for all three bytes.
      if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      code = ((c & 0x07u) << 18) | ((static_cast<uint8_t>(bytes[i + 1]) & 0x3Fu) << 12) |
             ((static_cast<uint8_t>(bytes[i + 2]) & 0x3Fu) << 6) | (static_cast<uint8_t>(bytes[i + 3]) & 0x3Fu);
      length = 4;
      if (code < 0x10000 || code > 0x10FFFF) code = 0xFFFD;
    }
    // wchar_t holds 16 bits on Windows, so larger codes are split: 0x20BB7 less 0x10000 is
    // 0x10BB7, giving D842 and DFB7.
    if (code >= 0x10000) {
      code -= 0x10000;
      out->push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out->push_back(static_cast<wchar_t>(code));
    }
    i += length;
  }
  return true;
}

std::string EncodeUtf8(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
      uint32_t low = static_cast<uint32_t>(text[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        // The low half is used up with the high one; without this step it would be written again
        // as U+FFFD.
        ++i;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    AppendUtf8(code, &out);
  }
  return out;
}

JsonObjectReader::JsonObjectReader(const uint8_t* data, size_t size) {
  if (!data) return;
  picojson::value root;
  if (!ParseJson(data, size, &root) || !root.is<picojson::object>()) return;
  // Set for any object, even one with no usable member.
  m_isObject = true;
  for (const auto& member : root.get<picojson::object>()) {
    const picojson::value& v = member.second;
    // Null, arrays and nested objects are not stored, so Text answers for them as for a missing
    // key. Numbers and booleans are kept as text, such as "3" or "true".
    if (v.is<picojson::null>()) continue;
    if (v.is<std::string>())
      m_texts[member.first] = v.get<std::string>();
    else if (v.is<double>() || v.is<bool>())
      m_texts[member.first] = v.to_str();
  }
}

bool JsonObjectReader::Text(const std::string& key, std::string* out) const {
  auto it = m_texts.find(key);
  // A missing key leaves the caller's text untouched.
  if (it == m_texts.end()) return false;
  *out = it->second;
  return true;
}

// Appends to the list without clearing it. Elements that are not strings are skipped: ["a", 5,
// "b"] adds two marks. An empty array succeeds and adds nothing.
bool ParseMarksArray(const uint8_t* data, size_t size, std::vector<std::string>* out) {
  if (!data) return false;
  picojson::value root;
  if (!ParseJson(data, size, &root) || !root.is<picojson::object>()) return false;
  const picojson::object& object = root.get<picojson::object>();
  auto it = object.find("marks");
  if (it == object.end() || !it->second.is<picojson::array>()) return false;
  for (const picojson::value& element : it->second.get<picojson::array>())
    if (element.is<std::string>()) out->push_back(element.get<std::string>());
  return true;
}

// Keys are lowered in ASCII only; values stay as they came, percent escapes included. The last of
// several equal keys wins, and pieces without "=" are ignored: "?Id=5&x&id=7" gives just id = 7.
bool ParseQueryString(const std::wstring& query, std::map<std::wstring, std::wstring>* out) {
  out->clear();
  if (query.empty() || query[0] != L'?') return false;
  size_t at = 1;
  // Equality is allowed for a trailing "&": substr at the very end yields an empty piece, which is
  // ignored.
  while (at <= query.size()) {
    size_t end = query.find(L'&', at);
    if (end == std::wstring::npos) end = query.size();
    std::wstring piece = query.substr(at, end - at);
    size_t equals = piece.find(L'=');
    if (!piece.empty() && equals != std::wstring::npos) {
      std::wstring key = piece.substr(0, equals);
      for (wchar_t& c : key) c = LowerAscii(c);
      (*out)[key] = piece.substr(equals + 1);
    }
    at = end + 1;
  }
  return !out->empty();
}

std::wstring TrimLeadingSlash(const std::wstring& text) {
  if (!text.empty() && (text[0] == L'/' || text[0] == L'\\')) return text.substr(1);
  return text;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  if (from.empty()) return text;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// An address ending in a separator gives an empty name, which IsPlainFileName refuses.
std::wstring LastPathComponent(const std::wstring& address) {
  size_t slash = address.find_last_of(L"/\\");
  return slash == std::wstring::npos ? address : address.substr(slash + 1);
}

bool IsPlainFileName(const std::wstring& name) {
  if (name.empty() || HasControlCharacter(name)) return false;
  if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return false;
  if (name.find(L"..") != std::wstring::npos) return false;
  // Windows drops trailing dots and blanks when it opens a file, so such a name would reach a
  // different file from the one checked.
  if (name.back() == L'.' || name.back() == L' ') return false;
  return !IsDeviceName(name);
}

// Forward slashes are turned first, so the checks below deal with one separator. The folder must
// end in a backslash, as the path is simply appended: "/a/b.txt" becomes folder + "a\b.txt". An
// empty path gives the folder itself.
bool HomeworkClientPath(const std::wstring& dataFolder, const std::wstring& replyPath, std::wstring* out) {
  std::wstring path = ReplaceAll(replyPath, L"/", L"\\");
  // Two leading separators would mean a network path. This has to be tested before the single
  // leading one is removed.
  if (path.compare(0, 2, L"\\\\") == 0) return false;
  if (!path.empty() && path[0] == L'\\') path.erase(0, 1);
  // The colon rules out drive letters and NTFS stream names.
  if (HasControlCharacter(path) || path.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring component = path.substr(start, end - start);
    if (!component.empty()) {
      // The test for a final dot also catches the component "."; empty components from doubled or
      // trailing separators pass.
      if (component == L".." || component.back() == L'.' || component.back() == L' ') return false;
      if (IsDeviceName(component)) return false;
    }
    start = end + 1;
  }
  *out = dataFolder + path;
  return true;
}

HomeworkResult ReadHomeworkReply(const uint8_t* data, size_t size, const std::wstring& dataFolder,
                                 const std::wstring& base, HomeworkOrder* out) {
  *out = HomeworkOrder();
  auto find = [&](const char* key, std::wstring* value) {
    std::string bytes;
    // On failure the value is left as it was, which is empty for the locals below.
    if (!FindJsonString(data, size, std::string("\"") + key + "\"", &bytes)) return false;
    DecodeUtf8(bytes, value);
    return true;
  };
  std::wstring type;
  if (!find("type", &type)) return HomeworkResult::BadReply;
  out->type = type;
  std::wstring replyPath;
  bool hasPath = find("clientHomeworkFilePath", &replyPath);
  // Only a deletion may come without a path; it then concerns the whole folder.
  if (!hasPath && type != L"DEL") return HomeworkResult::BadReply;
  if (!HomeworkClientPath(dataFolder, replyPath, &out->clientPath)) return HomeworkResult::BadReply;
  if (type == L"1") {
    std::wstring execute;
    // The order's type changes to "e", while the local type stays "1" and the branch goes on to
    // the server file.
    if (find("execute", &execute) && execute[0] == L'1') out->type = L"e";
    std::wstring server;
    if (!find("serverHomeworkFilePath", &server)) return HomeworkResult::BadReply;
    // The leading slash goes because base is put in front as it stands and has to bring its own.
    if (!server.empty() && server[0] == L'/') server.erase(0, 1);
    out->serverFile = base + server;
    return HomeworkResult::Ok;
  }
  if (type == L"2") return HomeworkResult::Ok;
  if (type == L"3") {
    std::wstring correction;
    // A missing correction gets its own result, so the caller can tell it from a broken reply.
    if (!find("correctionDataPath", &correction)) return HomeworkResult::NoCorrection;
    if (!correction.empty() && correction[0] == L'/') correction.erase(0, 1);
    out->correctionFile = base + correction;
    return HomeworkResult::Ok;
  }
  if (type == L"DEL") {
    std::wstring trimmed = TrimLeadingSlash(ReplaceAll(replyPath, L"/", L"\\"));
    // No path, or just "/", leaves nothing after trimming, and the order names everything in the
    // data folder by pattern. Otherwise a closing backslash is cut: "/kadai/" ends as folder +
    // "kadai".
    if (trimmed.empty())
      out->clientPath += L"*.*";
    else if (!out->clientPath.empty() && out->clientPath.back() == L'\\')
      out->clientPath.pop_back();
    return HomeworkResult::Ok;
  }
  return HomeworkResult::BadReply;
}

}  // namespace replies
