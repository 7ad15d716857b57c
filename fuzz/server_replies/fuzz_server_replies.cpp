// libFuzzer target: the reply reader of one request code over the input cut into
// 1024-byte pieces, the session restore over the first piece, and the request builder
// and form encoder with the input as argument and ids.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "teacher/connect/ServerForm.h"
#include "teacher/connect/ServerReply.h"

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

namespace {

const int kCodes[] = {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 19, 21, 22, 29, 30, 31, 32, 33, 34, 35, 37, 39, 100, 101};

bool IsUtf8Start(const std::string& whole, size_t length) {
  return length >= whole.size() || (static_cast<unsigned char>(whole[length]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int code = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
  const std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::string> pieces;
  size_t at = 0;
  do {
    pieces.push_back(reply.substr(at, kReplyPieceSize));
    at += kReplyPieceSize;
  } while (ReplyReadsToEnd(code) && pieces.back().size() == kReplyPieceSize);

  ServerState state;
  state.sessionId = "S";
  state.loginId = "t";
  state.practiceId = "1";
  ReplyOutcome out;
  ReadServerReply(code, pieces, state, out);
  CHECK(out.text.size() <= 1023);
  for (const auto& teacher : out.teachers) CHECK(teacher.first.size() <= 63 && teacher.second.size() <= 127);

  StartAppRestore restore = ReadStartApp(pieces.front());
  ApplyStartApp(restore, state);
  std::string id;
  ParseSocialReadingId(reply.data(), reply.size(), "socialReadingId", id);

  // The builder with the input as every text it inserts.
  ServerState s;
  const std::string secret = "\x01password\x02";
  s.password = secret;
  s.sessionId = s.loginId = s.paintboardId = s.homeworkId = s.socialReadingId = s.comment = reply;
  s.activity = code == 3 || code == 8 ? 9 : 35;
  ServerCall call;
  if (BuildServerRequest(code, reply.c_str(), "http://h/", "http://h/b/", "2026/01/01 00:00", s, call)) {
    AppendTimeStamp(call.body, 1);
    const std::string wire = WireText(call.body, nullptr);
    for (char c : wire) CHECK(c != ' ' && c != '\0');
    // The password never shows in a trace (unless the input itself holds its text).
    CHECK(TraceText(call.body).find(secret) == std::string::npos || reply.find(secret) != std::string::npos);
    MaskSessionInUrl(call.url);
  }
  const std::string cut = CutUtf8(reply, reply.size() / 2);
  CHECK(cut.size() <= reply.size() / 2 && (cut.empty() || IsUtf8Start(reply, cut.size())));
  LeadingNumber(reply);
  return 0;
}
