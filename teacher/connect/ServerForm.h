#pragma once
// The school-server requests as data: which address and form body each request code
// makes from the application's state, and what it changes before it is sent. Plain
// C++ over byte strings (ANSI values, the caller converts to UTF-8), so it is also built
// natively for fuzzing. The application copies its members into a ServerState, builds
// here, and applies the changed members back under its lock.
#include <cstdint>
#include <string>
#include <vector>

// The members of the application that the requests and replies read and write.
struct ServerState {
  std::string sessionId;
  std::string loginId;
  std::string password;
  std::string paintboardId;
  std::string practiceId;
  std::string homeworkId;
  std::string socialReadingId;
  std::string distributedFile;
  std::string comment;
  std::string sendWorkSheetFolder;
  int userId = 0;
  int groupId = 0;
  int activity = 0;
  int activityNumber = 0;
  int textMode = 0;
  int paintMode = 0;
  int distributionImgType = 0;
  int choiceId = 0;
  bool strokeFlag = false;
};

// One piece of a form body: a literal of the table (field names, "=", "&", quotes), a
// value inserted into it, or a secret value (a password) that a trace never shows.
struct FormPart {
  enum Kind { Literal, Value, Secret };
  Kind kind;
  std::string text;
};
using FormBody = std::vector<FormPart>;

// What one request sends and the file work it asks for before sending.
struct ServerCall {
  std::string url;  // as formatted, session id included
  FormBody body;
  // An ended distribution's file to keep in the log folder or delete: 0 none, 1 in the
  // picture folder (request 9), 2 in the text-marking folder (35, 39).
  int endedFileFolder = 0;
  std::string endedFile;
  // A worksheet distribution's marker to write (request 21), named after this file.
  std::string homeworkMarkerFile;
};

// The limits of the request: the address is formatted into 256 bytes and the UTF-8 body
// (with its time stamp) must fit a 2048-byte send buffer.
constexpr size_t kServerUrlLimit = 255;
constexpr size_t kServerBodyLimit = 2047;

// Builds the request of code from the state and applies the request's own effects to
// the state. False when the code builds nothing or its precondition fails: nothing is
// sent then, and the state is as it was. requestTime is "%Y/%m/%d %H:%M" (request 11).
bool BuildServerRequest(int code, const char* argument, const std::string& serverUrl,
                        const std::string& serverBaseUrl, const std::string& requestTime,
                        ServerState& state, ServerCall& call);

// A start (1, 2, 4, 5, 21, 30, 31) marks its activity running before it is sent. When the
// server did not take it, the activity, the distributed file and the context that `sent`
// marked go back to what `before` held; what another thread changed since stays.
void ForgetFailedStart(int code, const ServerState& before, const ServerState& sent, ServerState& current);

// Appends the time stamp: "&istime=N" behind a body, "?istime=N" when the body is empty.
void AppendTimeStamp(FormBody& body, int64_t secondsSince1970);

// The body as the trace shows it: values as held, secrets as "****".
std::string TraceText(const FormBody& body);
// The body as sent: literals as they stand, each value converted by toUtf8 (null:
// unchanged) and form-encoded.
std::string WireText(const FormBody& body, std::string (*toUtf8)(const std::string&));

// application/x-www-form-urlencoded: letters, digits and "-._*" stay, a blank becomes
// "+", every other byte "%XX".
std::string FormEncode(const std::string& bytes);

// The address with the session id behind ";jsessionid=" replaced by "****", for boxes.
std::string MaskSessionInUrl(const std::string& url);
