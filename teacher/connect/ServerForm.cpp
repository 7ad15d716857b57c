/*
 * Turns a request code and the current state into an address and a form body, and marks in the
 * state what sending the request implies. The body stays a list of typed parts until the end, so
 * one list serves both TraceText, which masks secrets, and WireText, which converts and encodes
 * what was inserted. The order is BuildServerRequest, then AppendTimeStamp, then one of the two
 * renderings. After a start that the server did not take, ForgetFailedStart compares the states
 * from before and after the build to undo its marks.
 */
#include "teacher/connect/ServerForm.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kPaintboard = "classworkteacher/paintboard-start-async.action";
const char* const kPractice = "classworkteacher/touchanalyzer/ajax/update-practice-json.action";
const char* const kSummary = "classworkteacher/touchanalyzer/ajax/check-summary-json.action";
const char* const kHomework = "classworkteacher/homework-distribution-async.action";
const char* const kSocialReading = "classworkteacher/social-reading-start-async.action";

// The id travels as a path parameter, not as a form field. MaskSessionInUrl searches for the same
// ";jsessionid=" text, so the two must change together.
std::string SessionUrl(const std::string& base, const char* path, const std::string& sessionId) {
  return base + path + ";jsessionid=" + sessionId;
}

std::string Number(int value) { return std::to_string(value); }

// A body written as the table gives it: Literal and Value parts in turn.
class BodyWriter {
 public:
  // Keeps a reference and empties the list at once, so the body must outlive the writer and loses
  // whatever it held.
  explicit BodyWriter(FormBody& body) : m_body(body) { m_body.clear(); }
  BodyWriter& Text(const std::string& text) {
    // Neighbouring literals merge into one part; a value between them starts a new one. Literals
    // are sent unencoded, so text from outside belongs in Value or Secret.
    if (!m_body.empty() && m_body.back().kind == FormPart::Literal)
      m_body.back().text += text;
    else
      m_body.push_back({FormPart::Literal, text});
    return *this;
  }
  BodyWriter& Value(const std::string& value) {
    m_body.push_back({FormPart::Value, value});
    return *this;
  }
  BodyWriter& Secret(const std::string& value) {
    m_body.push_back({FormPart::Secret, value});
    return *this;
  }

 private:
  FormBody& m_body;
};

// True when at least one letter, digit or underscore and then "=" stand at the position. A
// position at the very end of the text gives false, so a trailing "&" is no separator.
bool StartsWithFieldName(const std::string& text, size_t at) {
  size_t i = at;
  while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z') ||
                             (text[i] >= '0' && text[i] <= '9') || text[i] == '_'))
    ++i;
  return i > at && i < text.size() && text[i] == '=';
}

// Request 31's argument: the distribution mode, then "&name=value" fields. Names and
// separators stay; each value is a value of its own. ("&" and "=" are single bytes that
// never occur inside a double-byte character.)
void WriteFieldList(BodyWriter& out, const std::string& argument) {
  size_t start = 0;
  bool first = true;
  while (true) {
    size_t next = start;
    // An "&" separates fields only when a name and "=" follow it. In
    // "2&distributionTextPath=a&b.txt" the second "&" is followed by "b.", so the value stays
    // "a&b.txt" and its "&" is sent as "%26".
    while (true) {
      next = argument.find('&', next);
      if (next == std::string::npos || StartsWithFieldName(argument, next + 1)) break;
      ++next;
    }
    std::string piece = argument.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (first) {
      out.Value(piece);
    } else {
      // The "=" is certain to be found, because this piece starts where StartsWithFieldName said
      // yes. The first one ends the name; later ones belong to the value.
      size_t equals = piece.find('=');
      out.Text("&" + piece.substr(0, equals + 1)).Value(piece.substr(equals + 1));
    }
    first = false;
    if (next == std::string::npos) break;
    start = next + 1;
  }
}

}  // namespace

bool BuildServerRequest(int code, const char* argument, const std::string& serverUrl,
                        const std::string& serverBaseUrl, const std::string& requestTime,
                        ServerState& state, ServerCall& call) {
  ServerState s = state;  // the effects reach the caller only when the request is built
  // Cleared before any check, and each check comes before the address is set, so a refused request
  // leaves an empty call.
  call = ServerCall();
  BodyWriter body(call.body);
  // A null argument is treated as empty text from here on. Request 8 alone looks at the pointer
  // again, to tell the two apart.
  const std::string arg = argument ? argument : "";
  const std::string& base = serverBaseUrl;

  switch (code) {
    case 0:
      if (s.loginId.empty()) return false;
      call.url = base + "demologin-async.action";
      body.Text("at=getTeacherInfo&loginId=").Value(s.loginId).Text("&password=").Secret(s.password);
      break;
    case 1:
    case 5:
      // Modes 1 and 3 are kept, anything else becomes 1: a 2 left by request 2 turns into 1 here.
      // Requests 2 and 4 do the same with 2 and 4.
      if (s.paintMode != 1 && s.paintMode != 3) s.paintMode = 1;
      call.url = SessionUrl(base, kPaintboard, s.sessionId);
      body.Text("at=start&paintMode=" + Number(s.paintMode));
      if (s.strokeFlag) body.Text("&strokeFlg=true");
      body.Text("&distributionImgType=" + Number(s.distributionImgType) + "&distributionImgPath=")
          .Value(arg)
          .Text("&distributionImgAlign=left");
      // Requests 3 and 8 are refused unless the activity is 9, so this mark opens the way for
      // them.
      s.activity = 9;
      s.distributedFile = arg;
      s.textMode = 0;
      // Reset only after the body has used it, so another image type holds for one request and the
      // next starts from 1.
      s.distributionImgType = 1;
      break;
    case 2:
    case 4:
      if (s.paintMode != 2 && s.paintMode != 4) s.paintMode = 2;
      call.url = SessionUrl(base, kPaintboard, s.sessionId);
      body.Text("at=start&paintMode=" + Number(s.paintMode));
      if (s.strokeFlag) body.Text("&strokeFlg=true");
      body.Text("&distributionImgAlign=left");
      s.activity = 9;
      // No file goes out with this start, so the name of an earlier one must not reach request 9
      // as the ended file.
      s.distributedFile.clear();
      s.textMode = 0;
      break;
    case 3:
      if (s.activity != 9) return false;
      call.url = SessionUrl(base, kPaintboard, s.sessionId);
      body.Text("at=resendStudentImg&paintboardId=").Value(s.paintboardId).Text("&studentUserId=").Value(arg);
      break;
    case 8:
      if (s.activity != 9) return false;
      call.url = SessionUrl(base, kPaintboard, s.sessionId);
      body.Text("at=collectUserData&paintboardId=").Value(s.paintboardId);
      // Tests the pointer, not the text: null leaves the field out, while an empty argument sends
      // it with an empty value. Request 34 leaves it out in both cases.
      if (argument) body.Text("&studentUserIds=").Value(arg);
      break;
    case 9:
      if (s.paintboardId.empty()) return false;
      call.url = SessionUrl(base, kPaintboard, s.sessionId);
      if (s.comment.empty())
        body.Text("at=end&paintboardId=").Value(s.paintboardId);
      else
        body.Text("at=end&comment=").Value(s.comment).Text("&paintboardId=").Value(s.paintboardId);
      s.activity = 0;
      // The name moves from the state to the call. Clearing it afterwards keeps a second end from
      // handing over the same file again.
      if (!s.distributedFile.empty()) {
        call.endedFileFolder = 1;
        call.endedFile = s.distributedFile;
        s.distributedFile.clear();
      }
      break;
    case 11:
      call.url = SessionUrl(base, kPractice, s.sessionId);
      body.Text("at=start&groupId=" + Number(s.groupId) + "&choiceId=" + Number(s.choiceId) + "&choiceSize=")
          .Value(arg)
          .Text("&questionBody=")
          .Value(requestTime);
      break;
    case 12:
      call.url = SessionUrl(base, kSummary, s.sessionId);
      body.Text("practiceId=").Value(s.practiceId);
      break;
    case 19:
      call.url = SessionUrl(base, kPractice, s.sessionId);
      body.Text("at=stop&groupId=" + Number(s.groupId) + "&practiceId=").Value(s.practiceId);
      break;
    case 21:
      call.url = SessionUrl(base, kHomework, s.sessionId);
      // The quotes around the homework name are literals and go out as they stand; a quote inside
      // the comment itself is encoded as "%27". With a comment the folder field is the fixed
      // "default" instead of the held folder.
      if (s.comment.empty())
        body.Text("at=startDistribution&distributionMode=2&distributionFileName=")
            .Value(arg)
            .Text("&clientDirPath=")
            .Value(s.sendWorkSheetFolder);
      else
        body.Text("at=startDistribution&homeworkName='")
            .Value(s.comment)
            .Text("'&distributionMode=2&distributionFileName=")
            .Value(arg)
            .Text("&clientDirPath=default");
      s.activity = 29;
      s.distributedFile = arg;
      call.homeworkMarkerFile = arg;
      break;
    case 22:
      call.url = SessionUrl(base, kHomework, s.sessionId);
      body.Text("at=findProgressNumber&homeworkId=").Value(s.homeworkId);
      break;
    case 29:
      if (s.homeworkId.empty()) return false;
      call.url = SessionUrl(base, kHomework, s.sessionId);
      body.Text("at=endHomework&homeworkId=").Value(s.homeworkId);
      s.activity = 0;
      // The name is dropped without filling endedFile, so this end asks for no file work, unlike
      // requests 9, 35 and 39.
      s.distributedFile.clear();
      break;
    case 30:
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      body.Text("at=").Value(arg).Text("&restartReclogType=copy&resultTypeJson=true");
      // Compares the first 12 characters only, so text behind "restartStart" does not matter. A
      // shorter argument simply compares unequal and gives 39.
      s.activity = arg.compare(0, 12, "restartStart") == 0 ? 35 : 39;
      s.textMode = 1;
      break;
    case 31: {
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      body.Text("at=start&distributionMode=");
      WriteFieldList(body, arg);
      body.Text("&distributionTextDirection=H");
      s.activity = 35;
      const char* const marker = "distributionTextPath=";
      // Everything behind the marker is taken as the name, so the path has to be the last field of
      // the argument. Without the marker the earlier name stays.
      size_t at = arg.find(marker);
      if (at != std::string::npos) s.distributedFile = arg.substr(at + strlen(marker));
      s.textMode = 1;
      break;
    }
    case 32:
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      // An id given by the caller wins over the held one, which is used only when the argument is
      // null or empty.
      body.Text("at=findLessonInfo&socialReadingId=").Value(!arg.empty() ? arg : s.socialReadingId);
      break;
    case 33:
      if (s.activity != 35 || s.socialReadingId.empty()) return false;
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      body.Text("at=remark&socialReadingId=").Value(s.socialReadingId).Text("&studentId=").Value(arg);
      break;
    case 34:
      if (s.activity != 35) return false;
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      body.Text("at=collectUserData&socialReadingId=").Value(s.socialReadingId);
      if (!arg.empty()) body.Text("&studentUserIds=").Value(arg);
      break;
    case 35:
    case 39:
      if (s.socialReadingId.empty()) return false;
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      if (code == 39)
        body.Text("at=finish&socialReadingId=").Value(s.socialReadingId);
      else if (s.comment.empty())
        body.Text("at=stop&socialReadingId=").Value(s.socialReadingId);
      else
        body.Text("at=stop&socialReadingId=").Value(s.socialReadingId).Text("&comment=").Value(s.comment);
      // Ending takes two steps: request 35 stops and moves the activity from 35 to 39, request 39
      // finishes and sets it to 0. The file is handed over by whichever step still finds a name.
      s.activity = code == 39 ? 0 : 39;
      if (!s.distributedFile.empty()) {
        call.endedFileFolder = 2;
        call.endedFile = s.distributedFile;
        s.distributedFile.clear();
      }
      break;
    case 37:
      if (s.socialReadingId.empty()) return false;
      call.url = SessionUrl(base, kSocialReading, s.sessionId);
      body.Text("at=updateShareOption&socialReadingId=").Value(s.socialReadingId).Text("&shareOption=").Value(arg);
      break;
    case 100:
      call.url = serverUrl + "login-async.action";
      body.Text("at=getTeacherList");
      break;
    case 101:
      call.url = serverUrl + "login-teacher.action";
      // Without a login id the body stays empty, which makes AppendTimeStamp begin with "?"
      // instead of "&".
      if (!s.loginId.empty())
        body.Text("at=login&loginType=0&loginId=").Value(s.loginId).Text("&password=").Secret(s.password);
      break;
    default:
      return false;
  }
  state = s;
  return true;
}

void ForgetFailedStart(int code, const ServerState& before, const ServerState& sent, ServerState& current) {
  switch (code) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 21:
    case 30:
    case 31:
      break;
    default:
      return;  // ends keep their effects: the teacher can leave an activity the server lost
  }
  // Each member is compared by itself. With 0 before and 9 sent, a current 9 goes back to 0, but a
  // 35 set meanwhile is kept.
  if (current.activity == sent.activity) current.activity = before.activity;
  if (current.distributedFile == sent.distributedFile) current.distributedFile = before.distributedFile;
  if (current.textMode == sent.textMode) current.textMode = before.textMode;
}

void AppendTimeStamp(FormBody& body, int64_t secondsSince1970) {
  // The prefix takes 8 characters, a 64-bit number at most 20 and the end one more, so 29 of the
  // 40 bytes are the most ever used.
  char stamp[40];
  snprintf(stamp, sizeof stamp, "%cistime=%lld", body.empty() ? '?' : '&', static_cast<long long>(secondsSince1970));
  body.push_back({FormPart::Literal, stamp});
}

std::string TraceText(const FormBody& body) {
  std::string text;
  // The mask has a fixed length, so a trace does not tell how long the password is.
  for (const FormPart& part : body) text += part.kind == FormPart::Secret ? std::string("****") : part.text;
  return text;
}

std::string WireText(const FormBody& body, std::string (*toUtf8)(const std::string&)) {
  std::string text;
  // Conversion has to come before encoding, since "%XX" must describe the UTF-8 bytes and not the
  // ANSI ones. Secrets are handled like values here.
  for (const FormPart& part : body)
    text += part.kind == FormPart::Literal ? part.text : FormEncode(toUtf8 ? toUtf8(part.text) : part.text);
  return text;
}

std::string FormEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and the
  // shift below would index before the table.
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '*') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // High half first, then low: "&" is 0x26 and becomes "%26".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string MaskSessionInUrl(const std::string& url) {
  const char* const marker = ";jsessionid=";
  size_t at = url.find(marker);
  if (at == std::string::npos) return url;
  at += strlen(marker);
  // The id ends at the first of these characters and the rest is kept: ";jsessionid=AB12?x=1"
  // becomes ";jsessionid=****?x=1". With none of them, everything behind the marker is masked.
  size_t end = url.find_first_of("?;/#", at);
  return url.substr(0, at) + "****" + (end == std::string::npos ? std::string() : url.substr(end));
}
