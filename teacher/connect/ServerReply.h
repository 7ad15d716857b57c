#pragma once
// Reading the school server's replies: one reader per request code over the reply's
// pieces (1024 bytes each, the last one shorter), and the session restore of a session
// reply. Plain C++ over bytes with picojson, so it is also built natively for fuzzing.
// Texts stay UTF-8 here; the caller converts them for the screen.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "teacher/connect/ServerForm.h"

constexpr size_t kReplyPieceSize = 1024;

// Whether the reader of code reads the reply to its end (else one piece only).
bool ReplyReadsToEnd(int code);

// What a reply gives besides the state it changes.
struct ReplyOutcome {
  int result = 0;  // the request's result
  // Request 0: the piece's text for the caller's buffer; request 32: the "idlist" text.
  // At most 1023 bytes, never cut inside a UTF-8 character.
  bool hasText = false;
  std::string text;
  // Request 11: the text from "errMsg" to the piece's end, shown to the teacher.
  std::string errorText;
  // Request 100: (code, name) pairs in order; code at most 63 bytes, name at most 127.
  std::vector<std::pair<std::string, std::string>> teachers;
};

// Applies the reply of code, read as pieces, to the state. Returns the result.
int ReadServerReply(int code, const std::vector<std::string>& pieces, ServerState& state, ReplyOutcome& out);

// The text form of the root object's member: a string's text, a number as "%.f" or
// "%.17g", "true"/"false", "array"/"object", "null" for null or a missing member.
// False (out unchanged) when the text is not a JSON object.
bool ParseSocialReadingId(const char* piece, size_t size, const char* member, std::string& out);

// The session restore of a session reply (startApp, classworkId).
struct StartAppRestore {
  enum Kind { Nothing, Paintboard, Practice, Homework, TextDelivery, Clear };
  Kind kind = Nothing;
  std::string classworkId;
};
StartAppRestore ReadStartApp(const std::string& replyText);
// Sets the ids, activity and number of a restore; true for the four restoring kinds.
// A text delivery leaves the activity to the caller's request 32.
bool ApplyStartApp(const StartAppRestore& restore, ServerState& state);

// The leading decimal number of a text, as atol reads it (0 without digits).
long LeadingNumber(const std::string& text);
// At most limit bytes of a UTF-8 text, ending on a character boundary.
std::string CutUtf8(const std::string& text, size_t limit);
