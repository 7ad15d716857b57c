/*
 * Reads a reply by its request code, stores ids, activity and number in the ServerState and puts
 * the remaining results in a ReplyOutcome. ReadServerReply picks the reader: some parse a piece as
 * a JSON object, others search the raw text for fixed patterns. Counts pass through clamping
 * helpers, so large numbers in a reply saturate instead of overflowing. Restoring a session is
 * split in two: ReadStartApp only parses, and ApplyStartApp then changes the state.
 */
#include "teacher/connect/ServerReply.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include <picojson.h>

namespace {

// A piece as the server's text: up to its first zero byte.
std::string PieceText(const std::string& piece) {
  size_t zero = piece.find('\0');
  return zero == std::string::npos ? piece : piece.substr(0, zero);
}

bool ParseObject(const std::string& text, picojson::value& root) {
  std::string error;
  try {
    picojson::parse(root, text.begin(), text.end(), &error);
  } catch (const std::exception&) {
    // picojson throws for a number out of range ("1e999"): a reply like any bad one.
    root = picojson::value();
    return false;
  }
  // Valid JSON that is no object, such as a list or a number, also counts as failure. Callers may
  // ignore the result, because MemberText answers "null" for a root that is not an object.
  return error.empty() && root.is<picojson::object>();
}

// The text form of a member of an object ("null" when it is missing).
std::string MemberText(const picojson::value& object, const char* name) {
  // The answer for a missing member is the word "null", not an empty text, so a test with empty()
  // does not detect it. LeadingNumber reads it as 0.
  if (!object.is<picojson::object>()) return "null";
  const picojson::object& members = object.get<picojson::object>();
  auto it = members.find(name);
  return it == members.end() ? std::string("null") : it->second.to_str();
}

int ToInt(long value) {
  // Saturates instead of wrapping where long is wider than int; where both have the same size,
  // neither test can be true.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The text of piece from offset up to (not including) the next `,"`; false when that
// does not follow inside the piece.
bool TextUpToComma(const std::string& piece, size_t offset, std::string& out) {
  // Callers add a fixed length to a found position, which may lead past the end, where substr
  // would throw.
  if (offset > piece.size()) return false;
  size_t end = piece.find(",\"", offset);
  if (end == std::string::npos) return false;
  out = piece.substr(offset, end - offset);
  return true;
}

// low + 1000 x high, kept within an int however large the server's numbers are.
int Pack(long low, long high) {
  // Both parts are bounded first: a long holds more than an int on some systems, and the
  // sum must not overflow before the clamp below.
  const long long lowPart = std::max(-10000000000LL, std::min(static_cast<long long>(low), 10000000000LL));
  long long packed = lowPart + 1000LL * std::max(-10000000L, std::min(high, 10000000L));
  if (packed > INT_MAX) return INT_MAX;
  if (packed < INT_MIN) return INT_MIN;
  return static_cast<int>(packed);
}

long NumberAt(const std::string& piece, size_t offset) {
  // An offset past the end reads as 0. A window of 32 characters holds any number that fits a
  // long, without copying the rest of the piece.
  return offset >= piece.size() ? 0 : LeadingNumber(piece.substr(offset, 32));
}

// A quoted value behind pattern, from `from` on: the text up to the next double quote
// (or the end of the reply). npos when the pattern is not there.
size_t FindQuotedValue(const std::string& text, const char* pattern, size_t from, std::string& value,
                       size_t& valueEnd) {
  // The pattern must end with the opening quote. On success valueEnd is the index of the closing
  // quote, from which the caller can go on searching; when nothing is found, value and valueEnd
  // keep what they held.
  size_t at = text.find(pattern, from);
  if (at == std::string::npos) return at;
  size_t start = at + strlen(pattern);
  size_t quote = text.find('"', start);
  valueEnd = quote == std::string::npos ? text.size() : quote;
  value = text.substr(start, valueEnd - start);
  return at;
}

void ReadPracticeStart(const std::vector<std::string>& pieces, ServerState& state, ReplyOutcome& out) {
  bool taken = false;
  for (const std::string& raw : pieces) {
    const std::string piece = PieceText(raw);
    size_t id = piece.find("practiceId\":");
    // The start mark and the id must stand in the same piece; any other piece is searched for an
    // error instead.
    if (piece.find("\"result\":\"STARTED\"") != std::string::npos && id != std::string::npos) {
      std::string value;
      // The 12 is the length of the pattern with its quote and colon: from
      // `practiceId":17,"result"` the text "17" is taken.
      if (TextUpToComma(piece, id + 12, value)) {
        state.practiceId = value;
        taken = true;
      }
    } else {
      size_t error = piece.find("\"errMsg\"");
      if (error != std::string::npos) {
        out.errorText = CutUtf8(piece.substr(error), 1023);
        // An error drops the login along with the session, so BuildServerRequest refuses request 0
        // until a login id is set again.
        state.sessionId.clear();
        state.loginId.clear();
        state.password.clear();
      }
    }
  }
  // Runs whether or not this reply gave an id, so the number follows whichever id is held. Only
  // the result tells if a new one was taken.
  if (!state.practiceId.empty()) state.activityNumber = ToInt(LeadingNumber(state.practiceId));
  out.result = taken ? 1 : 0;
}

void ReadPracticeSummary(const std::vector<std::string>& pieces, ReplyOutcome& out) {
  long total = 0, correct = 0;
  for (const std::string& raw : pieces) {
    const std::string piece = PieceText(raw);
    if (piece.find("\"sum\":[{") == std::string::npos) continue;
    size_t open = piece.find("\":[{");
    if (open == std::string::npos) continue;
    size_t pos = open + 3;  // the opening brace
    // The list ends at "]}", or at the end of the piece when it is cut off there. An entry without
    // its closing brace inside that range ends the loop uncounted.
    size_t end = piece.find("]}", pos);
    if (end == std::string::npos) end = piece.size();
    while (pos < end) {
      size_t close = piece.find('}', pos);
      if (close == std::string::npos || close > end) break;
      const std::string entry = piece.substr(pos, close - pos + 1);
      size_t summary = entry.find("\"summary\":\"");
      if (summary != std::string::npos) {
        // The offset 11 skips `"summary":"` to the first digit. The count is held between 0 and
        // 10000000, so a negative one adds nothing.
        long value = std::max(0L, std::min(NumberAt(entry, summary + 11), 10000000L));
        if (total <= LONG_MAX - value) total += value;
        // The entry with rescode "0" counts in the total too. Counts of 5 with rescode "0" and 3
        // with "1" give total 8 and correct 5, packed as 5008.
        if (entry.find("\"rescode\":\"0\"") != std::string::npos) correct = value;
      }
      // Steps over the closing brace and the comma behind it, to the next entry's opening brace.
      pos = close + 2;
    }
  }
  out.result = Pack(total, correct);
}

void ReadHomeworkStart(const std::vector<std::string>& pieces, ServerState& state, ReplyOutcome& out) {
  bool taken = false;
  for (const std::string& raw : pieces) {
    const std::string piece = PieceText(raw);
    size_t at = piece.find("homeworkId");
    if (at == std::string::npos) continue;
    std::string value;
    // The name has 10 characters, the quote and colon make it 12: `homeworkId":42,"` gives "42".
    // When several pieces carry an id, the last one stays.
    if (TextUpToComma(piece, at + 12, value)) {
      state.homeworkId = value;
      taken = true;
    }
  }
  if (!state.homeworkId.empty()) state.activityNumber = ToInt(LeadingNumber(state.homeworkId));
  out.result = taken ? 1 : 0;
}

void ReadHomeworkProgress(const std::vector<std::string>& pieces, ReplyOutcome& out) {
  long loggedIn = 0, distributed = 0;
  for (const std::string& raw : pieces) {
    const std::string piece = PieceText(raw);
    size_t at = piece.find("loginNum");
    if (at == std::string::npos) continue;
    // The value is quoted, so 11 skips the 8 letters of the name and `":"`. The 26 and 10 below
    // are made up the same way from names of 23 and 7 letters.
    loggedIn = NumberAt(piece, at + 11);
    size_t next = piece.find("\",\"", at);
    if (next == std::string::npos) continue;
    size_t total = piece.find("homeworkDistributionNum", next);
    // The long name is tried first and the short one only when it is absent. With
    // `loginNum":"30","tHwDnum":"28"` the result is 30 + 28 x 1000 = 28030.
    if (total != std::string::npos) {
      distributed = NumberAt(piece, total + 26);
    } else {
      total = piece.find("tHwDnum", next);
      if (total != std::string::npos) distributed = NumberAt(piece, total + 10);
    }
  }
  out.result = Pack(loggedIn, distributed);
}

void ReadSocialReadingState(const std::vector<std::string>& pieces, ServerState& state, ReplyOutcome& out) {
  for (const std::string& raw : pieces) {
    picojson::value root;
    // A piece that is not a complete JSON object is passed over; if none is, the result stays 0
    // and hasText false.
    if (!ParseObject(PieceText(raw), root)) continue;
    const picojson::object& members = root.get<picojson::object>();
    auto it = members.find("resultMap");
    // A missing resultMap becomes a null value, from which the lookups below read 0 for numbers
    // and "null" for the id list.
    picojson::value map = it == members.end() ? picojson::value() : it->second;
    // The activity changes only when flg is positive and status is 1 or 3. The numbers are those
    // the requests use: 35 while running, 39 once stopped.
    if (LeadingNumber(MemberText(map, "flg")) > 0) {
      long status = LeadingNumber(MemberText(map, "status"));
      if (status == 1) state.activity = 35;
      if (status == 3) state.activity = 39;
    }
    long loginNum = LeadingNumber(MemberText(map, "loginnum"));
    long listSize = LeadingNumber(MemberText(map, "listsize"));
    // Logins fill the low part and the list size the thousands: 12 logins and a list of 30 give
    // 30012.
    out.result = Pack(std::max(-10000000L, std::min(loginNum, 10000000L)), listSize);
    out.hasText = true;
    out.text = CutUtf8(MemberText(map, "idlist"), 1023);
  }
}

void ReadTeacherList(const std::vector<std::string>& pieces, ReplyOutcome& out) {
  std::string reply;
  // The pieces are joined before searching, because a code or a name may lie across the border
  // between two of them.
  for (const std::string& piece : pieces) reply += PieceText(piece);
  const char* const codePattern = ",\"userCode\":\"";
  const char* const namePattern = ",\"userName\":\"";
  std::string lastCode;
  size_t pos = 0;
  while (pos < reply.size()) {
    std::string code, name;
    size_t codeEnd = 0, nameEnd = 0;
    size_t codeAt = FindQuotedValue(reply, codePattern, pos, code, codeEnd);
    size_t nameAt = FindQuotedValue(reply, namePattern, pos, name, nameEnd);
    if (nameAt == std::string::npos) break;
    // A code standing before the next name belongs to that name. If none does, the name is listed
    // under the last code seen, which is empty at the start of the list.
    if (codeAt != std::string::npos && codeAt < nameAt) {
      lastCode = CutUtf8(code, 63);
      // The name that belongs to this code follows it.
      nameAt = FindQuotedValue(reply, namePattern, codeEnd, name, nameEnd);
      if (nameAt == std::string::npos) break;
    }
    out.teachers.emplace_back(lastCode, CutUtf8(name, 127));
    // The end of a name always lies behind the position the search began at, so every round moves
    // forward and the loop ends.
    pos = nameEnd;
  }
  out.result = 1;
}

}  // namespace

long LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // One sign at most is taken; a sign with no digit behind it gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before the multiplication, since signed overflow is undefined. A number too large
    // ends as LONG_MAX, or LONG_MIN behind a minus sign.
    if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::string CutUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // The byte at the limit exists, because the text is longer than that. For "abc" and a two-byte
  // character with limit 4, byte 4 is a continuation byte, so the cut moves back to 3 and leaves
  // "abc".
  size_t end = limit;
  // Step back over continuation bytes to the start of the character that does not fit.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The codes listed here are those for which ReadServerReply looks at the first piece alone; a
// reader that needs more pieces must be taken off this list.
bool ReplyReadsToEnd(int code) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
      return false;
    default:
      return true;
  }
}

bool ParseSocialReadingId(const char* piece, size_t size, const char* member, std::string& out) {
  if (!piece) return false;
  picojson::value root;
  if (!ParseObject(PieceText(std::string(piece, size)), root)) return false;
  // Written only after the parse succeeded. A missing member still returns true, with "null" in
  // out, so the caller has to check for that word.
  out = MemberText(root, member);
  return true;
}

int ReadServerReply(int code, const std::vector<std::string>& pieces, ServerState& state, ReplyOutcome& out) {
  out = ReplyOutcome();
  const std::string first = pieces.empty() ? std::string() : PieceText(pieces.front());
  switch (code) {
    case 0: {
      // Cleared before reading, so a failed check cannot leave the old session in place.
      state.sessionId.clear();
      out.hasText = true;
      out.text = CutUtf8(first, 1023);
      picojson::value root;
      ParseObject(first, root);
      // A reply without a usable id (missing, null, empty) leaves no session.
      const std::string id = MemberText(root, "sessionId");
      const picojson::value* value = nullptr;
      if (root.is<picojson::object>()) {
        auto it = root.get<picojson::object>().find("sessionId");
        if (it != root.get<picojson::object>().end()) value = &it->second;
      }
      // The type decides, not the text: a missing member, null, true or a list would otherwise be
      // stored as the words MemberText returns for them. An empty string passes here but still
      // makes the result 0.
      if (value && (value->is<std::string>() || value->is<double>())) state.sessionId = id;
      state.userId = ToInt(LeadingNumber(MemberText(root, "userId")));
      state.groupId = ToInt(LeadingNumber(MemberText(root, "groupId")));
      // A reply that gave no session is no successful check.
      out.result = state.sessionId.empty() ? 0 : 1;
      break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8: {
      picojson::value root;
      ParseObject(first, root);
      state.paintboardId = MemberText(root, "paintboardId");
      if (!state.paintboardId.empty()) state.activityNumber = ToInt(LeadingNumber(state.paintboardId));
      out.result = 1;
      break;
    }
    case 9:
      // With the id gone, BuildServerRequest refuses a further request 9 until a reply names a new
      // paintboard.
      state.paintboardId.clear();
      state.activityNumber = 0;
      out.result = 1;
      break;
    case 11:
      ReadPracticeStart(pieces, state, out);
      break;
    case 12:
      ReadPracticeSummary(pieces, out);
      break;
    case 19:
      state.practiceId.clear();
      state.activityNumber = 0;
      out.result = 1;
      break;
    case 21:
      ReadHomeworkStart(pieces, state, out);
      break;
    case 22:
      ReadHomeworkProgress(pieces, out);
      break;
    case 29:
      state.homeworkId.clear();
      state.activityNumber = 0;
      out.result = 1;
      break;
    case 30:
    case 31: {
      bool read = false;
      // The call stands before `|| read` so that it runs for every piece; the other way round, the
      // first success would stop later pieces from being parsed.
      for (const std::string& piece : pieces)
        read = ParseSocialReadingId(piece.data(), piece.size(), "socialReadingId", state.socialReadingId) || read;
      if (!state.socialReadingId.empty()) state.activityNumber = ToInt(LeadingNumber(state.socialReadingId));
      // Started only when the reply named the delivery.
      out.result = read && !state.socialReadingId.empty() && state.socialReadingId != "null" ? 1 : 0;
      break;
    }
    case 32:
      ReadSocialReadingState(pieces, state, out);
      break;
    case 33:
    case 34:
    case 35:
    case 37:
      out.result = 1;
      break;
    case 39:
      // Without this id the requests 33, 35, 37 and 39 are no longer built.
      state.socialReadingId.clear();
      state.activityNumber = 0;
      out.result = 1;
      break;
    case 100:
      ReadTeacherList(pieces, out);
      break;
    case 101: {
      std::string reply;
      // Joined first, since the tag searched for below may be split between two pieces.
      for (const std::string& piece : pieces) reply += PieceText(piece);
      out.result = reply.find("<font color=\"red\">") != std::string::npos ? -1 : 1;
      break;
    }
    default:
      out.result = 0;
      break;
  }
  return out.result;
}

StartAppRestore ReadStartApp(const std::string& replyText) {
  StartAppRestore restore;
  picojson::value root;
  if (!ParseObject(PieceText(replyText), root)) return restore;
  const std::string app = MemberText(root, "startApp");
  restore.classworkId = MemberText(root, "classworkId");
  // An empty id leaves the kind at Nothing, whatever startApp says. With an id, a startApp that is
  // missing or not one of the four leads to Clear.
  if (restore.classworkId.empty()) return restore;
  if (app == "EB")
    restore.kind = StartAppRestore::Paintboard;
  else if (app == "TA")
    restore.kind = StartAppRestore::Practice;
  else if (app == "WS")
    restore.kind = StartAppRestore::Homework;
  else if (app == "TM")
    restore.kind = StartAppRestore::TextDelivery;
  else
    restore.kind = StartAppRestore::Clear;
  return restore;
}

bool ApplyStartApp(const StartAppRestore& restore, ServerState& state) {
  // An id that does not begin with a number gives 0 here; the id itself is still stored as text.
  const int number = ToInt(LeadingNumber(restore.classworkId));
  switch (restore.kind) {
    case StartAppRestore::Nothing:
      return false;
    case StartAppRestore::Paintboard:
      state.paintboardId = restore.classworkId;
      state.activityNumber = number;
      // The same number a paintboard start sets, so requests 3 and 8 are accepted after a restore
      // as well.
      state.activity = 9;
      return true;
    case StartAppRestore::Practice:
      state.practiceId = restore.classworkId;
      state.activity = 19;
      state.activityNumber = number;
      return true;
    case StartAppRestore::Homework:
      state.homeworkId = restore.classworkId;
      state.activity = 29;
      state.activityNumber = number;
      return true;
    case StartAppRestore::TextDelivery:
      // Request 32 falls back on this id when it gets no argument, and its reply then sets the
      // activity to 35 or 39.
      state.socialReadingId = restore.classworkId;
      state.activityNumber = number;
      return true;
    // Returns false although the state was changed, so false means that nothing was restored, not
    // that the state is as before.
    case StartAppRestore::Clear:
      state.activityNumber = 0;
      state.activity = 0;
      state.paintboardId.clear();
      state.practiceId.clear();
      state.homeworkId.clear();
      state.socialReadingId.clear();
      return false;
  }
  return false;
}
