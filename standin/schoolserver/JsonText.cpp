/*
 * Builds a JSON object as one growing string: each adder has Name write the separator, quoted name
 * and colon, then appends its value and returns the same object so that calls chain.
 */
#include "standin/schoolserver/JsonText.h"

#include <cstdio>

namespace standin {

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; unsigned, they miss the
        // control-character branch and pass through unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

void JsonText::Name(std::string_view name) {
    // Empty text means the first member, which takes no comma.
    if (!m_members.empty()) m_members += ',';
    m_members += JsonQuote(name);
    m_members += ':';
}

JsonText& JsonText::Str(std::string_view name, std::string_view value) {
    Name(name);
    m_members += JsonQuote(value);
    return *this;
}

JsonText& JsonText::Num(std::string_view name, long long value) {
    Name(name);
    m_members += std::to_string(value);
    return *this;
}

JsonText& JsonText::Raw(std::string_view name, std::string_view json) {
    Name(name);
    m_members += json;
    return *this;
}

JsonText& JsonText::Null(std::string_view name) {
    Name(name);
    m_members += "null";
    return *this;
}

}  // namespace standin
