#pragma once
// The board link's bytes: request and reply framing, the request's code and payload, and
// the text records the two PCs exchange (screen state, activity record, connect payload).
// Plain C++ over byte ranges in the ANSI code page (932), free of Windows headers, so the
// readers are fuzzed natively; every bound of outside input is checked here.
#include <cstddef>
#include <string>
#include <vector>

// A request's text is at most this long (the receiver's buffer); a reply's bytes, read
// by the sender, at most kBoardReplyMax.
constexpr size_t kBoardRequestMax = 2048;
constexpr size_t kBoardReplyMax = 1024;
// The link version this program speaks in the connect handshake.
constexpr int kBoardLinkVersion = 4;

// "%03d %s" followed by three NUL bytes.
std::string FormatBoardRequest(int code, const std::string& payload);
// The reply text, one NUL and four padding bytes.
std::string FormatBoardReply(const std::string& text);

// Collects one request from the bytes of a connection: complete at its three NUL bytes
// (or at the close, Finish), refused when its text grows past kBoardRequestMax.
class BoardRequestReader {
 public:
  enum State { More, Complete, TooLong };
  // Takes bytes; returns the state after them. Bytes after a complete request are kept
  // for the next one (Next).
  State Feed(const char* data, size_t size);
  // The connection closed: a request that has any bytes is complete.
  State Finish();
  State state() const { return m_state; }
  // The request text (up to its first NUL) once complete.
  const std::string& Text() const { return m_text; }
  // The raw bytes of the request (text, NULs) as received.
  const std::string& Raw() const { return m_raw; }
  bool Empty() const { return m_raw.empty(); }
  // Starts on the next request with the bytes left over.
  void Next();

 private:
  State Scan();
  std::string m_raw;
  std::string m_rest;
  std::string m_text;
  State m_state = More;
};

// The reply text of the bytes a sender received: up to the first NUL.
std::string BoardReplyText(const char* data, size_t size);
// True once the received reply bytes hold their NUL (or fill kBoardReplyMax).
bool BoardReplyComplete(const char* data, size_t size);

// Code and payload of a request text: the decimal value of the first three characters
// (leading digits only, 0 when they do not start with a digit or the text is empty) and
// the text from the fifth byte on.
struct BoardRequest {
  int code = 0;
  std::string payload;
};
BoardRequest ParseBoardRequest(const std::string& text);
// The exact stop request "9999 " (nothing after the space).
bool IsBoardStopRequest(const std::string& raw);

// The request text with the password of a command-300 payload masked (third tab value);
// other texts unchanged.
std::string MaskBoardRequest(const std::string& text);

// Occurrences of separator in text, left to right, never inside a double-byte character.
int CountSubstring(std::string text, std::string separator);
// Splits at a single-byte separator (never a trail byte); an empty text gives one
// empty value.
std::vector<std::string> SplitRecord(const std::string& text, char separator);
// Decimal value of the leading digits (optional sign), saturated to int; 0 without digits.
int LeadingInt(const std::string& text);
long long LeadingInt64(const std::string& text);

// A lesson folder's name as the peer sends it: relative, without drive, leading separator
// or ".." part (a trailing backslash is allowed).
bool IsRelativeLessonName(const std::string& name);
// A plain file name: no separator, drive or ".." (the record value "0" is one).
bool IsPlainRecordName(const std::string& name);
// A slide-show file extension: 1 to 8 ASCII letters or digits.
bool IsSlideExtension(const std::string& extension);

// The screen state record of 20 values.
struct ScreenStateRecord {
  int activity = 0;
  std::string paintboardId, homeworkId, practiceId, socialReadingId;  // "0" travels as empty
  int textMode = 0;
  std::string lessonName;  // empty: none ("0" or missing)
  std::string viewedName = "0", subjectName = "0";  // joined as they are (follow mode)
  int choiceId = 0;
  int analyzerView = 0;
  std::string analyzerHistory;  // commas restored; "0" gives empty
  std::string boardState;       // as received (tabs kept); "0" gives empty
  long long playbackPos = -2;
  bool areaZoomed = false;
  int top = 0, bottom = 0, left = 0, right = 0;
  bool hasChain = false;
  std::string chain;  // value 20 as received
  size_t valueCount = 0;
  // Names that were not relative or plain and were emptied (the caller warns).
  bool nameEmptied = false;
};

enum class RecordResult { Taken, TooLong, TooFew, Refused };
// The record (the request text from its fifth byte). TooLong when its length plus 3
// exceeds 2047, TooFew below five commas, Refused when a value is longer than it may be
// or ends inside a double-byte character.
// A lesson name that is not relative, or values 8 and 9 that are not plain names, are
// emptied (nameEmptied).
RecordResult ParseScreenState(const std::string& record, ScreenStateRecord& out);
// Writes the 20 values from "%d,%s,%s,%s,%s,%d,%s,%s,%s,%d,%d,%s,%s,%I64d,%d,%d,%d,%d,%d,%s"
// (texts as given: the caller has put "0" for empty and tabs for commas).
std::string FormatScreenState(const ScreenStateRecord& record);

// The kinds of a window-kind chain, empty parts skipped; "0." is put in front of a chain
// that does not begin with kind 0 (repaired true).
std::vector<int> ChainKinds(const std::string& chain, bool* repaired);

// The activity record: six values (command 403) or seven (command 400).
struct ActivityRecordValues {
  int activity = 0;
  std::string paintboardId, homeworkId, practiceId, socialReadingId;
  int sixth = 0;          // activity number (403) or text mode (400)
  std::string lessonName;  // 400 only; empty for "0" or missing
  bool nameRefused = false;
};
// notify 1 (403): more than 4 commas; notify 0 (400): more than 5. False: too few or a
// value too long (nothing to take). A lesson name that is not relative is emptied.
bool ParseActivityRecord(const std::string& payload, int notify, ActivityRecordValues& out);
std::string FormatActivityRecord(int activity, const std::string& paintboardId, const std::string& homeworkId,
                                 const std::string& practiceId, const std::string& socialReadingId, int number);

// The connect payload "%d\t%s\t%s\t%d\t%d".
struct ConnectPayloadValues {
  int userId = 0;
  std::string loginId, password, portText;
  std::string versionText = "0";
};
std::string FormatConnectPayload(int userId, const std::string& loginId, const std::string& password, int port,
                                 int version);
// False without a tab, or with a value longer than 255 bytes.
bool ParseConnectPayload(const std::string& payload, ConnectPayloadValues& out);

// "%d,%d,%d,%d,%08X,%08X,%08X" of the countdown's state.
std::string FormatTimerState(int remaining, int firstBell, int secondBell, int endBell, unsigned background,
                             unsigned firstColor, unsigned secondColor);
// The same seven values read back (a reply to 330 or the payload of 340).
struct TimerStateValues {
  int remaining = 0, firstBell = 0, secondBell = 0, endBell = 0;
  unsigned background = 0, firstColor = 0, secondColor = 0;
};
// True only for exactly seven comma-separated fields: four decimal numbers from -1 to
// 59940 (999 minutes in seconds), then three of exactly eight hex digits. Anything else,
// the echo "330 " of a PC without a countdown among it, is no state.
bool ParseTimerState(const std::string& text, TimerStateValues& out);

// --- slide show from the tool bar ---
// What the teacher PC makes of the blackboard PC's reply to 801: only "ok" opens the
// remote; an empty reply (no blackboard PC answered) says nothing; anything else
// ("bad", "error: ...", a stranger's text) is a failed start.
enum class SlideShowReply { Silent, Started, Failed };
SlideShowReply ReadSlideShowReply(const char* data, size_t size);

// --- the countdown block the board link hands to the tool bar (WM_APP + 13) ---
// Reads the text of a block of size bytes, at most 1023 of them and up to its first NUL,
// so a block without its terminator is never read past. At least seven comma-separated
// fields: the value and the three bell fields as decimal numbers (digits after an optional
// sign, as far as they go, kept within int; 0 when none), the three colours as hex digits
// as far as they go (0 when none, kept within 32 bits; 0 stands for no colour). False,
// out untouched, with six fields or fewer.
bool ParseBoardTimerBlock(const char* block, size_t size, TimerStateValues& out);
