#pragma once
// The fuzzer's input layout, shared with its seed maker: one count byte, then per entry an
// SSID and a key (a length byte, then that many UTF-16 units, little-endian), then scan
// records to the end (a length byte as the radio reports it, 32 SSID bytes, auth, cipher,
// signal quality as little-endian 32-bit values).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "student/app/AccessPointRules.h"

namespace ap_fuzz {

constexpr size_t kRecordSize = 1 + 32 + 12;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Byte(uint8_t* out) {
    if (m_at >= m_size) return false;
    *out = m_data[m_at++];
    return true;
  }
  bool Int(int32_t* out) {
    if (m_size - m_at < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_data[m_at++]) << (8 * i);
    std::memcpy(out, &v, 4);
    return true;
  }
  bool Text(std::wstring* out) {
    uint8_t n = 0;
    if (!Byte(&n)) return false;
    out->clear();
    for (uint8_t i = 0; i < n && m_size - m_at >= 2; ++i, m_at += 2)
      out->push_back(static_cast<wchar_t>(m_data[m_at] | m_data[m_at + 1] << 8));
    return true;
  }
  const uint8_t* Take(size_t n) {
    if (m_size - m_at < n) return nullptr;
    m_at += n;
    return m_data + m_at - n;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// The byte form a single-byte code page gives: one byte per unit, '?' beyond it, none past 32.
inline std::string AnsiLike(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out.size() > ap_rules::kMaxSsidBytes ? std::string() : out;
}

inline void PutText(std::vector<uint8_t>* out, const std::wstring& text) {
  out->push_back(static_cast<uint8_t>(text.size()));
  for (wchar_t c : text) {
    out->push_back(static_cast<uint8_t>(c & 0xFF));
    out->push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
  }
}

inline void PutRecord(std::vector<uint8_t>* out, uint8_t length, const std::string& ssid, int32_t auth,
                      int32_t cipher, int32_t quality) {
  out->push_back(length);
  uint8_t bytes[32] = {};
  std::memcpy(bytes, ssid.data(), ssid.size() < 32 ? ssid.size() : 32);
  out->insert(out->end(), bytes, bytes + 32);
  for (int32_t v : {auth, cipher, quality})
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

}  // namespace ap_fuzz
