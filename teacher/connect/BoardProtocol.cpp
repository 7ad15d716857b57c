/*
 * Turns the board link's bytes into typed records and back. BoardRequestReader gathers received
 * bytes until Scan finds a text followed by three NULs, and ParseBoardRequest splits that text
 * into a code and a payload of the kind the record parsers read. Those parsers fill a local record
 * and assign the output only on success, so a refused record leaves the caller's values untouched.
 * Splitting goes through SplitRecord, which steps over double-byte characters. The countdown has a
 * strict parser for the text FormatTimerState writes and a lenient one for a raw memory block.
 */
#include "teacher/connect/BoardProtocol.h"

#include <climits>
#include <cstdio>

namespace {

// Lead bytes of code page 932: the byte after one belongs to the same character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Longest id, name or other single value the records carry; the screen state's board
// state and questionnaire history are bounded by the record itself.
constexpr size_t kValueMax = 259;

// A value whose last byte opens a double-byte character is cut in the middle of one.
bool CutCharacter(const std::string& text) {
  // The ++i steps over the trail byte, which may itself lie in the lead range: 0x83 0x83 is one
  // whole character, while a lone 0x83 brings i to the size and counts as cut.
  for (size_t i = 0; i < text.size(); ++i)
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && ++i == text.size()) return true;
  return false;
}

// The skip positions are zero-based and lift only the length limit; the cut check still applies to
// them. Callers pass 99, beyond their count, to exempt nothing. Values from count onward are not
// looked at.
bool AnyTooLongOrCut(const std::vector<std::string>& values, size_t count, size_t skipA, size_t skipB, size_t skipC,
                     size_t limit) {
  for (size_t i = 0; i < values.size() && i < count; ++i) {
    if (CutCharacter(values[i])) return true;
    if (i != skipA && i != skipB && i != skipC && values[i].size() > limit) return true;
  }
  return false;
}

// The formatters write an empty value as "0"; this undoes it. Only the exact text matches, so "00"
// stays as it is.
std::string EmptyForZero(const std::string& value) { return value == "0" ? std::string() : value; }

std::string Replace(std::string text, char from, char to) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == from) text[i] = to;
  }
  return text;
}

// The loop runs one step past the text so that the last part is tested like those before a
// separator. "a\..\b" and "a/.." match, "a..b" does not.
bool HasDotDotPart(const std::string& name) {
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    bool end = i == name.size();
    // A trail byte can be 0x5C, the backslash code, and must not end a part. A lone lead byte at
    // the end skips the final test, but a part containing it cannot be "..".
    if (!end && IsLeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    if (end || name[i] == '\\' || name[i] == '/') {
      if (name.compare(start, i - start, "..") == 0 && i - start == 2) return true;
      start = i + 1;
    }
  }
  return false;
}

// The set ends at its own NUL, so this cannot look for a NUL in the text; the name checks do that
// with a separate find.
bool HasSingleByte(const std::string& text, const char* set) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    for (const char* s = set; *s; ++s)
      if (text[i] == *s) return true;
  }
  return false;
}

}  // namespace

// Code 7 becomes "007 ". Codes for ParseBoardRequest must stay within 0 to 999, because it reads
// three digits and starts the payload at the fifth byte.
std::string FormatBoardRequest(int code, const std::string& payload) {
  char head[16];
  snprintf(head, sizeof head, "%03d ", code);
  std::string request = head;
  // The payload carries no NUL: the text ends at the first one.
  request.append(payload.c_str());
  request.append(3, '\0');
  return request;
}

// Five NULs follow the text, though BoardReplyComplete is satisfied by the first and
// BoardReplyText stops there.
std::string FormatBoardReply(const std::string& text) {
  std::string reply(text.c_str());
  reply.append(5, '\0');
  return reply;
}

// Judges all the bytes gathered so far. On Complete, m_raw holds the request with its terminator,
// m_text the text alone and m_rest whatever followed.
BoardRequestReader::State BoardRequestReader::Scan() {
  size_t nul = m_raw.find('\0');
  size_t textLength = nul == std::string::npos ? m_raw.size() : nul;
  if (textLength > kBoardRequestMax) return m_state = TooLong;
  if (nul == std::string::npos) return m_state = More;
  // The search starts at the first NUL, so it returns that same position only when the three NULs
  // stand directly after the text.
  size_t end = m_raw.find(std::string(3, '\0'), nul);
  if (end != nul) {
    // Text then fewer than three NULs so far: wait for the rest of the terminator, but
    // never past the text's limit (bytes after a lone NUL only count against it).
    if (end == std::string::npos) return m_state = m_raw.size() > kBoardRequestMax + 3 ? TooLong : More;
    return m_state = TooLong;  // stray bytes between the NULs: not a request of this link
  }
  // The surplus must be copied out before the resize below drops it.
  m_rest = m_raw.substr(nul + 3);
  m_raw.resize(nul + 3);
  m_text = m_raw.substr(0, nul);
  return m_state = Complete;
}

// Bytes are accepted only in the More state. After Complete or TooLong, call Next first, or the
// data passed here is not kept.
BoardRequestReader::State BoardRequestReader::Feed(const char* data, size_t size) {
  if (m_state != More) return m_state;
  m_raw.append(data, size);
  return Scan();
}

// Ends the wait for a terminator: a text with no NUL, or fewer than three, now counts as a
// complete request if it fits the limit. With nothing received the state stays More.
BoardRequestReader::State BoardRequestReader::Finish() {
  if (m_state != More) return m_state;
  if (m_raw.empty()) return m_state;
  size_t nul = m_raw.find('\0');
  m_text = m_raw.substr(0, nul == std::string::npos ? m_raw.size() : nul);
  return m_state = m_text.size() > kBoardRequestMax ? TooLong : Complete;
}

// One Feed may bring several requests. The surplus becomes the new buffer and is scanned at once,
// so the state can be Complete again before any further Feed.
void BoardRequestReader::Next() {
  m_raw.swap(m_rest);
  m_rest.clear();
  m_text.clear();
  m_state = More;
  if (!m_raw.empty()) Scan();
}

std::string BoardReplyText(const char* data, size_t size) {
  size_t length = 0;
  while (length < size && data[length] != '\0') ++length;
  return std::string(data, length);
}

// A reply also counts as complete at kBoardReplyMax bytes, so a sender that never writes a NUL
// cannot keep the reader waiting.
bool BoardReplyComplete(const char* data, size_t size) {
  if (size >= kBoardReplyMax) return true;
  for (size_t i = 0; i < size; ++i)
    if (data[i] == '\0') return true;
  return false;
}

// Clamps instead of wrapping: "99999999999" gives INT_MAX.
int LeadingInt(const std::string& text) {
  long long value = LeadingInt64(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Reads like atoi: blanks, one sign, then digits up to the first other byte. "12ab" gives 12, and
// text without digits gives 0.
long long LeadingInt64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. Too large a number stops at
    // LLONG_MAX, or at its negative after a minus sign.
    if (value > (LLONG_MAX - digit) / 10) {
      value = LLONG_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// "300 abc" gives code 300 and payload "abc". The fourth byte is skipped whatever it is, and a
// non-digit ends the code early, so "3a" gives 3.
BoardRequest ParseBoardRequest(const std::string& text) {
  BoardRequest request;
  if (text.empty()) return request;
  int code = 0;
  for (size_t i = 0; i < 3 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) code = code * 10 + (text[i] - '0');
  request.code = code;
  if (text.size() > 4) request.payload = text.substr(4);
  return request;
}

// Needs the raw bytes, as the NUL is part of the match; the explicit length 6 keeps it in the
// compared string. A single NUL is enough here, so this can match before Scan reports Complete.
bool IsBoardStopRequest(const std::string& raw) { return raw.size() >= 6 && raw.compare(0, 6, std::string("9999 \0", 6)) == 0; }

// Stars out the password, the third tab-separated field that FormatConnectPayload writes: "300
// 7\tu\tpw\t80\t1" keeps everything but "pw", which becomes "**". Without a third tab the stars
// run to the end. Adding a field before the password would break this.
std::string MaskBoardRequest(const std::string& text) {
  if (text.compare(0, 4, "300 ") != 0) return text;
  std::string masked = text;
  size_t first = masked.find('\t', 4);
  if (first == std::string::npos) return masked;
  size_t second = masked.find('\t', first + 1);
  if (second == std::string::npos) return masked;
  size_t third = masked.find('\t', second + 1);
  size_t end = third == std::string::npos ? masked.size() : third;
  for (size_t i = second + 1; i < end; ++i) masked[i] = '*';
  return masked;
}

// Counts matches that do not overlap. An empty separator returns 0 early because the loop would
// never advance on it.
int CountSubstring(std::string text, std::string separator) {
  if (text.empty() || separator.empty()) return 0;
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, separator.size(), separator) == 0) {
      ++count;
      i += separator.size();
      continue;
    }
    i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return count;
}

// Returns one value more than there are separators, so there is always a first one: "a,,b" gives
// three values and empty text gives one empty value. Parsers rely on this when they index after
// checking CountSubstring.
std::vector<std::string> SplitRecord(const std::string& text, char separator) {
  std::vector<std::string> values;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == separator) {
      values.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  values.push_back(start <= text.size() ? text.substr(start) : std::string());
  return values;
}

// Subfolders are allowed. A leading separator, a colon as in a drive prefix, a NUL or a ".." part
// is refused.
bool IsRelativeLessonName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (HasSingleByte(name, ":")) return false;
  if (name.find('\0') != std::string::npos) return false;
  return !HasDotDotPart(name);
}

// Stricter than IsRelativeLessonName: a single name with no separator at all.
bool IsPlainRecordName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return !HasSingleByte(name, "\\/:") && name.find('\0') == std::string::npos;
}

// Takes one to eight ASCII letters or digits, without the dot.
bool IsSlideExtension(const std::string& extension) {
  if (extension.empty() || extension.size() > 8) return false;
  for (char c : extension)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The record and its three NULs must fit in 2047 bytes, so 2044 is the longest accepted. Five
// commas guarantee the first six values; those after them are optional.
RecordResult ParseScreenState(const std::string& record, ScreenStateRecord& out) {
  if (record.size() + 3 > 2047) return RecordResult::TooLong;
  if (CountSubstring(record, ",") < 5) return RecordResult::TooFew;
  std::vector<std::string> v = SplitRecord(record, ',');
  // Indexes 11, 12 and 19 are the analyzer history, the board state and the chain, which may
  // exceed kValueMax.
  if (AnyTooLongOrCut(v, 20, 11, 12, 19, kValueMax)) return RecordResult::Refused;
  // Counts from one: at(7) is v[6]. It gives null when the record ends earlier, leaving that
  // member at its default.
  auto at = [&](size_t n) -> const std::string* { return n <= v.size() ? &v[n - 1] : nullptr; };
  ScreenStateRecord r;
  r.valueCount = v.size();
  r.activity = LeadingInt(v[0]);
  r.paintboardId = EmptyForZero(v[1]);
  r.homeworkId = EmptyForZero(v[2]);
  r.practiceId = EmptyForZero(v[3]);
  r.socialReadingId = EmptyForZero(v[4]);
  r.textMode = LeadingInt(v[5]);
  if (const std::string* name = at(7)) {
    if (*name != "0" && !name->empty()) {
      if (IsRelativeLessonName(*name))
        r.lessonName = *name;
      else
        r.nameEmptied = true;
    }
  }
  // A name that fails the check is emptied and flagged, while the rest of the record is still
  // taken.
  for (int n : {8, 9}) {
    if (const std::string* name = at(n)) {
      std::string value = *name;
      if (!value.empty() && !IsPlainRecordName(value)) {
        r.nameEmptied = true;
        value.clear();
      }
      (n == 8 ? r.viewedName : r.subjectName) = value;
    }
  }
  if (const std::string* s = at(10)) r.choiceId = LeadingInt(*s);
  if (const std::string* s = at(11)) r.analyzerView = LeadingInt(*s);
  // The history's own commas travel as tabs, because a comma would split the record;
  // FormatScreenState does the reverse.
  if (const std::string* s = at(12)) r.analyzerHistory = Replace(EmptyForZero(*s), '\t', ',');
  if (const std::string* s = at(13)) r.boardState = EmptyForZero(*s);
  // Read in 64 bits, so a position above INT_MAX is not clamped.
  if (const std::string* s = at(14)) r.playbackPos = LeadingInt64(*s);
  if (const std::string* s = at(15)) r.areaZoomed = LeadingInt(*s) == 1;
  if (const std::string* s = at(16)) r.top = LeadingInt(*s);
  if (const std::string* s = at(17)) r.bottom = LeadingInt(*s);
  if (const std::string* s = at(18)) r.left = LeadingInt(*s);
  if (const std::string* s = at(19)) r.right = LeadingInt(*s);
  // hasChain tells a record with an empty chain from one that ends before it.
  if (const std::string* s = at(20)) {
    r.hasChain = true;
    r.chain = *s;
  }
  out = r;
  return RecordResult::Taken;
}

// Writes all twenty values in the order ParseScreenState reads them by position; change both
// together.
std::string FormatScreenState(const ScreenStateRecord& r) {
  auto zero = [](const std::string& s) { return s.empty() ? std::string("0") : s; };
  std::string text = std::to_string(r.activity);
  for (const std::string* s : {&r.paintboardId, &r.homeworkId, &r.practiceId, &r.socialReadingId})
    text += "," + zero(*s);
  text += "," + std::to_string(r.textMode);
  text += "," + zero(r.lessonName);
  text += "," + zero(r.viewedName) + "," + zero(r.subjectName);
  text += "," + std::to_string(r.choiceId) + "," + std::to_string(r.analyzerView);
  text += "," + zero(Replace(r.analyzerHistory, ',', '\t'));
  text += "," + zero(r.boardState);
  text += "," + std::to_string(r.playbackPos);
  text += "," + std::to_string(r.areaZoomed ? 1 : 0) + "," + std::to_string(r.top) + "," + std::to_string(r.bottom) +
          "," + std::to_string(r.left) + "," + std::to_string(r.right);
  // An empty chain stays empty rather than becoming "0"; ChainKinds supplies the leading 0 when it
  // is read.
  text += "," + r.chain;
  return text;
}

// Every result starts with kind 0. "3.5" is repaired to "0.3.5" and gives 0, 3, 5; "07" also gets
// the prefix, since its first number is 7. Empty text gives just 0.
std::vector<int> ChainKinds(const std::string& chain, bool* repaired) {
  std::string text = chain;
  bool fix = text.empty() || text[0] != '0' || LeadingInt(text) != 0;
  if (fix) text = "0." + text;
  if (repaired) *repaired = fix;
  std::vector<int> kinds;
  for (const std::string& part : SplitRecord(text, '.')) {
    // Doubled or trailing dots add no kind: "0..3" gives 0, 3.
    if (part.empty()) continue;
    if (kinds.size() >= 64) break;  // no screen chain is longer; a flood is cut
    kinds.push_back(LeadingInt(part));
  }
  return kinds;
}

// With notify 1 six values are enough, otherwise seven are needed; either way v[5] exists. A
// lesson name is read only for notify 0, and a bad one sets nameRefused without refusing the
// record.
bool ParseActivityRecord(const std::string& payload, int notify, ActivityRecordValues& out) {
  int commas = CountSubstring(payload, ",");
  if (notify == 1 ? commas <= 4 : commas <= 5) return false;
  std::vector<std::string> v = SplitRecord(payload, ',');
  if (AnyTooLongOrCut(v, 7, 99, 99, 99, kValueMax)) return false;
  ActivityRecordValues r;
  r.activity = LeadingInt(v[0]);
  r.paintboardId = EmptyForZero(v[1]);
  r.homeworkId = EmptyForZero(v[2]);
  r.practiceId = EmptyForZero(v[3]);
  r.socialReadingId = EmptyForZero(v[4]);
  r.sixth = LeadingInt(v[5]);
  if (notify == 0 && v.size() > 6 && v[6] != "0" && !v[6].empty()) {
    if (IsRelativeLessonName(v[6]))
      r.lessonName = v[6];
    else
      r.nameRefused = true;
  }
  out = r;
  return true;
}

// Writes six values, hence five commas: enough for ParseActivityRecord with notify 1, too few for
// any other notify.
std::string FormatActivityRecord(int activity, const std::string& paintboardId, const std::string& homeworkId,
                                 const std::string& practiceId, const std::string& socialReadingId, int number) {
  auto zero = [](const std::string& s) { return s.empty() ? std::string("0") : s; };
  return std::to_string(activity) + "," + zero(paintboardId) + "," + zero(homeworkId) + "," + zero(practiceId) + "," +
         zero(socialReadingId) + "," + std::to_string(number);
}

std::string FormatConnectPayload(int userId, const std::string& loginId, const std::string& password, int port,
                                 int version) {
  return std::to_string(userId) + "\t" + loginId + "\t" + password + "\t" + std::to_string(port) + "\t" +
         std::to_string(version);
}

// Needs one tab, so a user id and a login id; later fields keep their defaults if absent. Port and
// version stay as text for the caller to interpret.
bool ParseConnectPayload(const std::string& payload, ConnectPayloadValues& out) {
  // Bytes beyond 1024 are ignored. If the cut splits a double-byte character in one of the first
  // five fields, the payload is refused.
  std::string copy = payload.substr(0, 1024);
  if (CountSubstring(copy, "\t") < 1) return false;
  std::vector<std::string> v = SplitRecord(copy, '\t');
  if (AnyTooLongOrCut(v, 5, 99, 99, 99, 255)) return false;
  ConnectPayloadValues r;
  r.userId = LeadingInt(v[0]);
  if (v.size() > 1) r.loginId = v[1];
  if (v.size() > 2) r.password = v[2];
  if (v.size() > 3) r.portText = v[3];
  if (v.size() > 4) r.versionText = v[4];
  out = r;
  return true;
}

// The longest output is four numbers of 11 characters, three colors of 8 and six commas, 74 in
// all, so the buffer does not truncate.
std::string FormatTimerState(int remaining, int firstBell, int secondBell, int endBell, unsigned background,
                             unsigned firstColor, unsigned secondColor) {
  char text[128];
  snprintf(text, sizeof text, "%d,%d,%d,%d,%08X,%08X,%08X", remaining, firstBell, secondBell, endBell, background,
           firstColor, secondColor);
  return text;
}

namespace {
// Accepts -1 to 59940 and nothing but digits after an optional minus. The five-digit cap keeps the
// sum below from overflowing, and a lone "-" fails the digit test.
bool TimerNumber(const std::string& field, int& out) {
  size_t at = field.size() > 1 && field[0] == '-' ? 1 : 0;
  if (field.size() == at || field.size() - at > 5) return false;
  int value = 0;
  for (size_t i = at; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + (field[i] - '0');
  }
  if (at) value = -value;
  if (value < -1 || value > 59940) return false;
  out = value;
  return true;
}

// Exactly eight hex digits, as %08X writes them; a "0x" prefix is refused.
bool TimerColor(const std::string& field, unsigned& out) {
  if (field.size() != 8) return false;
  unsigned value = 0;
  for (char c : field) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else return false;
    value = value << 4 | digit;
  }
  out = value;
  return true;
}
}  // namespace

bool ParseTimerState(const std::string& text, TimerStateValues& out) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Stops once an eighth field exists, which is enough for the count check to refuse the text
    // without splitting the rest.
    if (comma == std::string::npos || fields.size() > 7) break;
    start = comma + 1;
  }
  if (fields.size() != 7) return false;
  TimerStateValues v;
  if (!TimerNumber(fields[0], v.remaining) || !TimerNumber(fields[1], v.firstBell) ||
      !TimerNumber(fields[2], v.secondBell) || !TimerNumber(fields[3], v.endBell) ||
      !TimerColor(fields[4], v.background) || !TimerColor(fields[5], v.firstColor) ||
      !TimerColor(fields[6], v.secondColor))
    return false;
  out = v;
  return true;
}

// --- slide show from the tool bar ---

SlideShowReply ReadSlideShowReply(const char* data, size_t size) {
  const std::string text = BoardReplyText(data, size);
  // An empty text means no answer, whether no bytes came or the first was a NUL; any text other
  // than "ok" is a failure.
  if (text.empty()) return SlideShowReply::Silent;
  return text == "ok" ? SlideShowReply::Started : SlideShowReply::Failed;
}

// --- the countdown block the board link hands to the tool bar (WM_APP + 13) ---

namespace {

// Lenient, unlike TimerNumber: blanks, a plus sign and trailing text are tolerated, and there is
// no timer range check.
int BlockNumber(const std::string& field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    // Clamping at each digit keeps the next multiplication well within 64 bits however long the
    // field is.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// Takes hex with or without "0x" and stops at the first other character: "0xFF" gives 255, an
// empty field 0. Values beyond 32 bits become 0xFFFFFFFF.
unsigned BlockColor(const std::string& field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  if (i + 1 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X')) i += 2;
  unsigned long long value = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else break;
    value = value << 4 | digit;
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
  }
  return static_cast<unsigned>(value);
}

}  // namespace

// Needs at least seven fields and ignores extra ones, where ParseTimerState insists on exactly
// seven. Odd fields become numbers through BlockNumber and BlockColor instead of refusing the
// block.
bool ParseBoardTimerBlock(const char* block, size_t size, TimerStateValues& out) {
  if (!block) return false;
  // Reading ends at the first NUL, at size or at 1023 bytes, whichever comes first, so the block
  // need not be terminated.
  const size_t limit = size < 1023 ? size : 1023;
  size_t length = 0;
  while (length < limit && block[length] != '\0') ++length;
  // Starts with one empty field so that back() is valid for the first byte.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < length; ++i) {
    if (block[i] == ',')
      fields.emplace_back();
    else
      fields.back() += block[i];
  }
  if (fields.size() < 7) return false;
  TimerStateValues v;
  v.remaining = BlockNumber(fields[0]);
  v.firstBell = BlockNumber(fields[1]);
  v.secondBell = BlockNumber(fields[2]);
  v.endBell = BlockNumber(fields[3]);
  v.background = BlockColor(fields[4]);
  v.firstColor = BlockColor(fields[5]);
  v.secondColor = BlockColor(fields[6]);
  out = v;
  return true;
}
