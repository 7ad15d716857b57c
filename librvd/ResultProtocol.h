#pragma once
// The result server's protocol, as plain code over bytes: the request naming a note, the
// 2-byte big-endian length frame used both ways, and the reading of a reply. The socket
// side lives in ClientSocket; this part also builds natively for fuzzing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace result_protocol {

// Messages must stay below this length: the frame carries it in two bytes.
constexpr size_t kMaxMessage = 65535;

// "701 result <folder> <name>": folder = the last folder of the note's path, name = its
// file name without extension. Paths are CP932: a trail byte 0x5C is no separator.
std::string BuildRequest(const std::string& notePath);

// Two length bytes (high first) and the message. False for an empty message or one of
// 65536 bytes or more (the length would not fit the frame).
bool Frame(const char* data, size_t size, std::string& frame);

// Collects one frame from bytes that arrive in pieces (split anywhere, also between the
// two length bytes).
class FrameReader {
 public:
  // Takes as many of the bytes as the frame still needs; returns how many it took.
  size_t Feed(const uint8_t* data, size_t size);
  bool Complete() const { return m_haveLength == 2 && m_message.size() == m_length; }
  // Bytes still missing (2 while no length byte arrived).
  size_t Missing() const;
  const std::string& Message() const { return m_message; }
  size_t Length() const { return m_length; }

 private:
  uint8_t m_lengthBytes[2] = {0, 0};
  int m_haveLength = 0;
  size_t m_length = 0;
  std::string m_message;
};

enum class ReplyKind { Data, Refusal, Other };

// "030 OK", one byte, then the result data to the end (cut at a NUL): Data. "+++":
// Refusal. Anything else, and a "030 OK" reply of 7 bytes or fewer, carries no data.
ReplyKind ReadReply(const char* message, size_t size, std::string& data);

}  // namespace result_protocol
