// Request parsing and body decoding of the stand-in school server: plain C++ over bytes,
// no Windows header, so the same code runs in the server, the tests and the native fuzzer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/schoolserver/SchoolServer.h"

namespace standin {

using FieldList = std::vector<std::pair<std::string, std::string>>;

// Limits of one request: a longer head is refused with 431, a longer body with 413.
constexpr size_t kMaxHeadBytes = 16 * 1024;
constexpr size_t kMaxBodyBytes = 32 * 1024 * 1024;

struct ParsedRequest {
    std::string method;
    std::string target;
    std::string version;  // "HTTP/1.1" or "HTTP/1.0"
    FieldList headers;    // names as sent
    std::string body;
    bool keepAlive = true;  // after this request the connection stays open
};

struct ParseResult {
    enum class Status { Incomplete, Complete, Error };
    Status status = Status::Incomplete;
    size_t consumed = 0;       // bytes of the request (head and body) when Complete
    int errorStatus = 0;       // HTTP status to answer with when Error
    bool headComplete = false; // the head is in (Incomplete: only body bytes are missing)
    bool expectContinue = false;
};

// Parses the first request in [data, data+size). Content-Length bodies only: a request with
// Transfer-Encoding is refused (501), as is a head or body over the limits.
ParseResult ParseRequest(const char* data, size_t size, ParsedRequest* out,
                         size_t maxBody = kMaxBodyBytes);

// "%41" -> "A"; with plusIsSpace "+" -> " ". A "%" not followed by two hex digits stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace);
// application/x-www-form-urlencoded: fields in order, names and values decoded; empty
// segments ("a=1&&b=2") are skipped, a segment without "=" is a field with an empty value.
FieldList DecodeForm(std::string_view body);

struct MultipartPart {
    std::string name;         // Content-Disposition name
    std::string filename;     // Content-Disposition filename, empty when none
    std::string contentType;  // the part's Content-Type, empty when none
    FieldList headers;
    std::string data;
};
// The boundary parameter of a "multipart/form-data; boundary=..." content type (quoted or
// not); empty when the type is not multipart or has none.
std::string MultipartBoundary(std::string_view contentType);
// Splits a multipart body into its parts. False when the body is not well formed (the parts
// read before the fault are kept in `parts`).
bool DecodeMultipart(std::string_view body, std::string_view boundary,
                     std::vector<MultipartPart>* parts);

struct TargetParts {
    std::string path;         // without "http://host", ";jsessionid=..." and "?query"
    std::string sessionPart;  // the id after ";jsessionid="
    std::string query;
};
TargetParts SplitTarget(std::string_view target);

// The record of a parsed request: target split, body decoded by its content type.
RecordedRequest MakeRecord(const ParsedRequest& request);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A reply with Content-Length; `headers` go after the standard ones.
std::string BuildReply(int status, std::string_view contentType, std::string_view body,
                       const FieldList& headers, bool keepAlive);
const char* ReasonPhrase(int status);

}  // namespace standin
