// Builds the JSON texts of the stand-in's replies member by member, in the order given.
// Non-ASCII text is written as raw UTF-8 (never \u escapes): the teacher program scans some
// replies byte by byte and converts what it finds from UTF-8 itself.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::string JsonQuote(std::string_view text);

class JsonText {
public:
    JsonText& Str(std::string_view name, std::string_view value);  // "name":"value"
    JsonText& Num(std::string_view name, long long value);          // "name":123 (bare)
    JsonText& Raw(std::string_view name, std::string_view json);    // "name":<json as given>
    JsonText& Null(std::string_view name);
    std::string Text() const { return "{" + m_members + "}"; }

private:
    void Name(std::string_view name);
    std::string m_members;
};

}  // namespace standin
