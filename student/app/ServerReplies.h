#pragma once
// Plain readers of what the school server sends the student program: string values
// found in a reply's bytes, JSON members and the marks array, page queries, and the
// path rules of the homework and background-copy replies. No Windows headers, so the
// readers also build natively for fuzzing. Wide texts hold UTF-16 code units.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace replies {

// The string value that follows the first occurrence of quotedKey (UTF-8, the key with
// its double quotes) anywhere in the reply, JSON escapes decoded, as UTF-8 bytes.
// True when that value is a non-empty string; never reads past size.
bool FindJsonString(const uint8_t* data, size_t size, const std::string& quotedKey, std::string* out);

// UTF-8 to UTF-16 code units; malformed sequences become U+FFFD. Always true.
bool DecodeUtf8(const std::string& bytes, std::wstring* out);
std::string EncodeUtf8(const std::wstring& text);

// Members of a JSON object reply read as text: a string as it is, a number or true/false
// in the JSON library's text form; missing, null, or a reply that is not an object:
// absent (false).
class JsonObjectReader {
 public:
  JsonObjectReader(const uint8_t* data, size_t size);
  bool IsObject() const { return m_isObject; }
  bool Text(const std::string& key, std::string* out) const;

 private:
  bool m_isObject = false;
  std::map<std::string, std::string> m_texts;
};

// Appends the string elements of the member "marks" (UTF-8) in order; elements that are
// not strings are skipped. False when the reply has no "marks" array.
bool ParseMarksArray(const uint8_t* data, size_t size, std::vector<std::string>* out);

// "?a=1&b=2": keys lower-cased (ASCII), values unchanged, a later key replaces an earlier
// one, pieces without "=" ignored. False without the leading "?" or when nothing was read.
bool ParseQueryString(const std::wstring& query, std::map<std::wstring, std::wstring>* out);

// Text without one leading "/" or "\\".
std::wstring TrimLeadingSlash(const std::wstring& text);
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to);
// The last component of an address's path ("http://h/a/b.png?x" gives "b.png").
std::wstring LastPathComponent(const std::wstring& address);

// A name that stays a plain file in the folder it is joined to: not empty, no "\\",
// "/", ":", control character, "..", trailing dot or space, or device name.
bool IsPlainFileName(const std::wstring& name);

// The homework reply's client path below the data folder: "/" becomes "\\", one leading
// "\\" goes; false when the path would leave the folder (a ".." component, a drive or
// ":" anywhere, a leading "\\\\", a device name, a component ending in a dot or space,
// a control character).
bool HomeworkClientPath(const std::wstring& dataFolder, const std::wstring& replyPath, std::wstring* out);

// What a getHomework reply asks for, after a successful POST.
struct HomeworkOrder {
  std::wstring type;             // "1", "2", "3", "DEL", or "e" (type 1 with execute)
  std::wstring clientPath;       // data folder + the reply's path
  std::wstring serverFile;       // base + serverHomeworkFilePath (type 1)
  std::wstring correctionFile;   // base + correctionDataPath (type 3)
};
enum class HomeworkResult { Ok, BadReply, NoCorrection };
HomeworkResult ReadHomeworkReply(const uint8_t* data, size_t size, const std::wstring& dataFolder,
                                 const std::wstring& base, HomeworkOrder* out);

}  // namespace replies
