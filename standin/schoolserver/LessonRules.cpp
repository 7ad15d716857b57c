/*
 * Checks and builds the text and bytes of a picture lesson without touching files or shared state.
 * ParseClass cuts its text into lines and tab columns, runs each column through the small
 * checkers, and hands over a list only when every line passed. The other functions stand alone:
 * they check a file name or format a work name, a colour text or a task address. StoredPng puts
 * together pixel rows, a zlib stream and finally the PNG chunks, using the CRC and big-endian
 * helpers.
 */
#include "standin/schoolserver/LessonRules.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace standin {

namespace {

// Empty columns are kept, so "1\t\tx" gives three and an empty line gives one; ParseClass relies
// on this for its count of four. The views point into the caller's text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> cols;
    size_t pos = 0;
    for (;;) {
        size_t tab = line.find('\t', pos);
        cols.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos) return cols;
        pos = tab + 1;
    }
}

bool ParseNumber(std::string_view text, int low, int high, int* out) {
    // Nine digits at most keep n within int, so the multiplication below cannot overflow. Leading
    // zeros pass: "007" gives 7.
    if (text.empty() || text.size() > 9) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high) return false;
    *out = n;
    return true;
}

// Names go into Lesson.ini lines, so no line break, tab or other control character.
bool PlainName(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Client ids travel in addresses and are table keys: a small alphabet keeps them both.
bool PlainClientId(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

uint32_t Crc32(const std::string& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<uint8_t>(bytes[i]);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(std::string* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string* png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because a PNG chunk's CRC covers the type and data but
    // not the length.
    const size_t start = png->size();
    png->append(type, 4);
    png->append(data);
    PutBigEndian(png, Crc32(*png, start));
}

}  // namespace

bool ParseClass(std::string_view text, std::vector<ClassMember>* members, std::string* error) {
    // Filled first and moved to the caller only at the end, so a failure leaves *members as it
    // was.
    std::vector<ClassMember> result;
    std::set<int> seats, keys;
    std::set<std::string> clients;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final line break this goes one past the end, which still ends the loop.
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> cols = SplitTabs(line);
        ClassMember m;
        bool ok = cols.size() == 4 && ParseNumber(cols[0], 1, 999, &m.seat) &&
                  ParseNumber(cols[1], 1, 999999, &m.userKey) && PlainName(cols[2]) && PlainClientId(cols[3]);
        if (ok) {
            m.name.assign(cols[2]);
            m.clientId.assign(cols[3]);
            // insert reports false for a value already present, which turns a duplicate into a bad
            // line.
            ok = seats.insert(m.seat).second && keys.insert(m.userKey).second && clients.insert(m.clientId).second;
        }
        if (!ok) {
            if (error)
                *error = "line " + std::to_string(lineNo) +
                         ": expected seat (1-999), user key (1-999999), name, client id (letters, digits, -._) "
                         "separated by tabs, each seat, key and client id once";
            return false;
        }
        result.push_back(std::move(m));
    }
    // A text of only blank lines and "#" lines gets here.
    if (result.empty()) {
        if (error) *error = "no member";
        return false;
    }
    *members = std::move(result);
    return true;
}

std::vector<ClassMember> BuiltInClass() {
    std::vector<ClassMember> members;
    // These members do not pass through ParseClass, which would refuse their empty client id.
    for (int seat = 1; seat <= 6; ++seat)
        members.push_back(ClassMember{seat, 100 + seat, "\xE7\x94\x9F\xE5\xBE\x92" + std::to_string(seat), ""});
    return members;
}

bool IsPlainFileName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b.png" fails too.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

std::string WorkBaseName(int month, int day, int hour, int minute, int arrival) {
    char text[48];
    // Month, day, hour and minute are padded, the arrival number is not: 3, 7, 9, 5, 12 gives
    // "0307_0905_12".
    std::snprintf(text, sizeof text, "%02d%02d_%02d%02d_%d", month, day, hour, minute, arrival);
    return text;
}

std::string BackgroundColourFile(const std::string& bkColor) {
    bool ok = bkColor.size() == 7 && bkColor[0] == '#';
    for (size_t i = 1; ok && i < bkColor.size(); ++i) {
        const char c = bkColor[i];
        ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }
    return (ok ? bkColor : std::string("#FFFFFF")) + "\r\n";
}

// The id is inserted unchanged, so the caller must have encoded it for a query string.
std::string PaintboardTaskAddress(const std::string& encIdEncoded, bool stroke, int width, int height) {
    return "/slatehouse/classworkstudent/paintboard.action?encId=" + encIdEncoded + "&stroke=" + (stroke ? "1" : "0") +
           "&size=" + std::to_string(width) + "x" + std::to_string(height) + "&type=0";
}

std::string StoredPng(int width, int height, bool alpha, const std::function<uint32_t(int, int)>& pixel) {
    const size_t channels = alpha ? 4 : 3;
    std::string raw;
    // Each row is one filter byte plus its pixels: 2 x 3 pixels in RGBA take 3 * (1 + 4 * 2) = 27
    // bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + channels * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // filter: none
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            raw.push_back(static_cast<char>((c >> 16) & 0xFF));
            raw.push_back(static_cast<char>((c >> 8) & 0xFF));
            raw.push_back(static_cast<char>(c & 0xFF));
            // Alpha is the top byte of the pixel value but comes last in a PNG pixel.
            if (alpha) raw.push_back(static_cast<char>((c >> 24) & 0xFF));
        }
    }
    std::string z("\x78\x01", 2);
    // Adler-32 of the uncompressed bytes, which ends the zlib stream; reducing at each step keeps
    // both sums small.
    uint32_t a = 1, b = 0;
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, as its length field has 16 bits. 70000 bytes
    // become a block of 65535 and a last one of 4465. The "at == 0" case still writes one empty
    // block when there is no data.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // Only the last block carries the final flag; the length follows low byte first, then its
        // complement.
        z.push_back(at + n >= raw.size() ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    PutBigEndian(&z, (b << 16) | a);
    std::string header;
    PutBigEndian(&header, static_cast<uint32_t>(width));
    PutBigEndian(&header, static_cast<uint32_t>(height));
    // Bit depth 8, then colour type 6 for RGBA or 2 for RGB; this must match the channel count
    // used for the rows.
    header += alpha ? std::string("\x08\x06\x00\x00\x00", 5) : std::string("\x08\x02\x00\x00\x00", 5);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", z);
    PutChunk(&png, "IEND", std::string());
    return png;
}

}  // namespace standin
