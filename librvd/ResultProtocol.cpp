/*
 * Turns a note path into a request, wraps messages in their length frame, collects a frame from
 * arriving bytes and sorts the reply found in it. BuildRequest and Frame serve sending,
 * FrameReader and ReadReply receiving. A FrameReader holds the state of one frame: Feed fills the
 * two length bytes, then the message, and leaves bytes past its end with the caller. A further
 * frame needs a new reader.
 */
#include "librvd/ResultProtocol.h"

#include <cstring>

namespace result_protocol {

namespace {

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Positions of the path separators, skipping the trail bytes of double-byte characters.
std::string::size_type LastSeparator(const std::string& path, std::string::size_type end) {
  std::string::size_type last = std::string::npos;
  for (std::string::size_type i = 0; i < end; ++i) {
    // Scanning from the front is what tells a trail byte from a real separator; a backward search
    // could not.
    if (IsLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < end) {
      ++i;
      continue;
    }
    if (path[i] == '\\') last = i;
  }
  return last;
}

std::string::size_type LastDot(const std::string& name) {
  std::string::size_type last = std::string::npos;
  for (std::string::size_type i = 0; i < name.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(name[i])) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (name[i] == '.') last = i;
  }
  return last;
}

}  // namespace

// "C:\notes\week1\a.rvd" gives "701 result week1 a". Without a separator the folder is empty and
// two spaces precede the name.
std::string BuildRequest(const std::string& notePath) {
  std::string::size_type cut = LastSeparator(notePath, notePath.size());
  std::string name = cut == std::string::npos ? notePath : notePath.substr(cut + 1);
  std::string::size_type dot = LastDot(name);
  if (dot != std::string::npos) name.erase(dot);
  std::string folder;
  if (cut != std::string::npos) {
    std::string::size_type before = LastSeparator(notePath, cut);
    folder = before == std::string::npos ? notePath.substr(0, cut)
                                         : notePath.substr(before + 1, cut - before - 1);
  }
  return "701 result " + folder + " " + name;
}

bool Frame(const char* data, size_t size, std::string& frame) {
  if (!data || size == 0 || size > kMaxMessage) return false;
  frame.clear();
  frame.reserve(size + 2);
  // A size of 300 is sent as the bytes 1 and 44.
  frame.push_back(static_cast<char>(size / 256));
  frame.push_back(static_cast<char>(size % 256));
  frame.append(data, size);
  return true;
}

size_t FrameReader::Feed(const uint8_t* data, size_t size) {
  size_t used = 0;
  while (used < size && m_haveLength < 2) {
    m_lengthBytes[m_haveLength++] = data[used++];
    if (m_haveLength == 2) {
      m_length = m_lengthBytes[0] * 256u + m_lengthBytes[1];
      m_message.reserve(m_length);
    }
  }
  if (m_haveLength == 2 && used < size) {
    // The message never outgrows m_length, so this subtraction cannot wrap; a zero length takes
    // nothing more.
    size_t take = m_length - m_message.size();
    if (take > size - used) take = size - used;
    m_message.append(reinterpret_cast<const char*>(data + used), take);
    used += take;
  }
  return used;
}

size_t FrameReader::Missing() const {
  if (m_haveLength < 2) return 2 - m_haveLength;
  return m_length - m_message.size();
}

ReplyKind ReadReply(const char* message, size_t size, std::string& data) {
  if (!message) return ReplyKind::Other;
  if (size == 3 && std::memcmp(message, "+++", 3) == 0) return ReplyKind::Refusal;
  if (size <= 7 || std::memcmp(message, "030 OK", 6) != 0) return ReplyKind::Other;
  // Byte 6 is skipped unchecked. Except for Data, the caller's string stays untouched.
  const char* start = message + 7;
  const char* nul = static_cast<const char*>(std::memchr(start, 0, size - 7));
  data.assign(start, nul ? nul - start : size - 7);
  return ReplyKind::Data;
}

}  // namespace result_protocol
