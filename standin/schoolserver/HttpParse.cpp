#include "standin/schoolserver/HttpParse.h"

#include <cstdio>

namespace standin {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsTokenChar(char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The end of the head: the index just behind the empty line, or npos. Bare LF line ends
// are taken too (some tools send them).
size_t FindHeadEnd(std::string_view data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\n') continue;
        if (i + 1 < data.size() && data[i + 1] == '\n') return i + 2;
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

ParseResult Fail(int status) {
    ParseResult r;
    r.status = ParseResult::Status::Error;
    r.errorStatus = status;
    return r;
}

// A parameter of a header value such as 'form-data; name="a"; filename="b"' by name (case
// ignored); quoted values may hold ";" and backslash escapes. Empty when missing.
std::string ContentTypeParameter(std::string_view value, std::string_view name) {
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;  // behind the ";"
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        size_t keyStart = i;
        while (i < value.size() && value[i] != '=' && value[i] != ';') ++i;
        std::string_view key = Trim(value.substr(keyStart, i - keyStart));
        std::string v;
        if (i < value.size() && value[i] == '=') {
            ++i;
            while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
            if (i < value.size() && value[i] == '"') {
                for (++i; i < value.size() && value[i] != '"'; ++i) {
                    if (value[i] == '\\' && i + 1 < value.size()) ++i;
                    v += value[i];
                }
                if (i < value.size()) ++i;  // the closing quote
                i = value.find(';', i);
            } else {
                size_t end = value.find(';', i);
                v.assign(Trim(value.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i)));
                i = end;
            }
        } else if (i >= value.size()) {
            i = std::string_view::npos;
        }
        if (EqualsNoCase(key, name)) return v;
    }
    return std::string();
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

ParseResult ParseRequest(const char* data, size_t size, ParsedRequest* out, size_t maxBody) {
    std::string_view all(data, size);
    // Empty lines before a request line are allowed (a client's stray CRLF after a body).
    size_t start = 0;
    while (start < all.size() && (all[start] == '\r' || all[start] == '\n')) ++start;
    std::string_view rest = all.substr(start);
    size_t headEnd = FindHeadEnd(rest);
    if (headEnd == std::string_view::npos) {
        if (rest.size() > kMaxHeadBytes) return Fail(431);
        return ParseResult();
    }
    if (headEnd > kMaxHeadBytes) return Fail(431);

    ParsedRequest req;
    std::string_view head = rest.substr(0, headEnd);
    size_t lineEnd = head.find('\n');
    std::string_view line = head.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
        line.find(' ', sp2 + 1) != std::string_view::npos)
        return Fail(400);
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (method.empty() || target.empty()) return Fail(400);
    for (char c : method)
        if (!IsTokenChar(c)) return Fail(400);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return Fail(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return Fail(version.rfind("HTTP/", 0) == 0 ? 505 : 400);
    req.method.assign(method);
    req.target.assign(target);
    req.version.assign(version);

    bool keepAlive = version == "HTTP/1.1";
    bool haveLength = false;
    size_t contentLength = 0;
    bool expectContinue = false;
    size_t pos = lineEnd + 1;
    while (pos < head.size()) {
        size_t end = head.find('\n', pos);
        std::string_view h = head.substr(pos, end - pos);
        pos = end + 1;
        if (!h.empty() && h.back() == '\r') h.remove_suffix(1);
        if (h.empty()) break;  // the empty line that ends the head
        if (h.front() == ' ' || h.front() == '\t') return Fail(400);  // obsolete line folding
        size_t colon = h.find(':');
        if (colon == std::string_view::npos || colon == 0) return Fail(400);
        std::string_view name = h.substr(0, colon);
        for (char c : name)
            if (!IsTokenChar(c)) return Fail(400);
        std::string_view value = Trim(h.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            if (value.empty() || value.size() > 12) return value.empty() ? Fail(400) : Fail(413);
            size_t n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return Fail(400);
                n = n * 10 + static_cast<size_t>(c - '0');
            }
            if (haveLength && n != contentLength) return Fail(400);
            haveLength = true;
            contentLength = n;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            return Fail(501);
        } else if (EqualsNoCase(name, "Connection")) {
            if (EqualsNoCase(value, "close")) keepAlive = false;
            else if (EqualsNoCase(value, "keep-alive")) keepAlive = true;
        } else if (EqualsNoCase(name, "Expect")) {
            if (!EqualsNoCase(value, "100-continue")) return Fail(417);
            expectContinue = true;
        }
        req.headers.emplace_back(std::string(name), std::string(value));
    }
    if (contentLength > maxBody) return Fail(413);

    ParseResult r;
    r.headComplete = true;
    r.expectContinue = expectContinue;
    size_t available = rest.size() - headEnd;
    if (available < contentLength) return r;
    req.body.assign(rest.substr(headEnd, contentLength));
    req.keepAlive = keepAlive;
    r.status = ParseResult::Status::Complete;
    r.consumed = start + headEnd + contentLength;
    *out = std::move(req);
    return r;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

FieldList DecodeForm(std::string_view body) {
    FieldList fields;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) amp = body.size();
        std::string_view segment = body.substr(pos, amp - pos);
        if (!segment.empty()) {
            size_t eq = segment.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(PercentDecode(segment, true), std::string());
            else
                fields.emplace_back(PercentDecode(segment.substr(0, eq), true),
                                    PercentDecode(segment.substr(eq + 1), true));
        }
        pos = amp + 1;
    }
    return fields;
}

std::string MultipartBoundary(std::string_view contentType) {
    std::string_view type = Trim(contentType.substr(0, contentType.find(';')));
    if (!EqualsNoCase(type, "multipart/form-data")) return std::string();
    std::string boundary = ContentTypeParameter(contentType, "boundary");
    if (boundary.size() > 200) return std::string();
    return boundary;
}

bool DecodeMultipart(std::string_view body, std::string_view boundary,
                     std::vector<MultipartPart>* parts) {
    parts->clear();
    if (boundary.empty()) return false;
    const std::string delimiter = "--" + std::string(boundary);
    // The first delimiter starts the body or a line (a preamble before it is ignored).
    size_t pos;
    if (body.substr(0, delimiter.size()) == delimiter) {
        pos = 0;
    } else {
        pos = body.find("\r\n" + delimiter);
        if (pos == std::string_view::npos) return false;
        pos += 2;
    }
    const std::string nextDelimiter = "\r\n" + delimiter;
    for (;;) {
        pos += delimiter.size();
        if (body.substr(pos, 2) == "--") return true;  // the closing delimiter
        // Transport padding, then the line end behind the delimiter.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (body.substr(pos, 2) != "\r\n") return false;
        pos += 2;
        size_t headEnd = body.find("\r\n\r\n", pos);
        size_t headerStart = pos;
        MultipartPart part;
        if (body.substr(pos, 2) == "\r\n") {
            headEnd = pos;  // a part with no header lines
            pos += 2;
        } else {
            if (headEnd == std::string_view::npos) return false;
            pos = headEnd + 4;
        }
        std::string_view head = body.substr(headerStart, headEnd - headerStart);
        size_t h = 0;
        while (h < head.size()) {
            size_t end = head.find("\r\n", h);
            if (end == std::string_view::npos) end = head.size();
            std::string_view line = head.substr(h, end - h);
            h = end + 2;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return false;
            std::string_view name = Trim(line.substr(0, colon));
            std::string_view value = Trim(line.substr(colon + 1));
            part.headers.emplace_back(std::string(name), std::string(value));
            if (EqualsNoCase(name, "Content-Disposition")) {
                part.name = ContentTypeParameter(value, "name");
                part.filename = ContentTypeParameter(value, "filename");
            } else if (EqualsNoCase(name, "Content-Type")) {
                part.contentType = std::string(value);
            }
        }
        size_t dataEnd = body.find(nextDelimiter, pos);
        if (dataEnd == std::string_view::npos) return false;
        part.data.assign(body.substr(pos, dataEnd - pos));
        parts->push_back(std::move(part));
        pos = dataEnd + 2;
    }
}

TargetParts SplitTarget(std::string_view target) {
    TargetParts parts;
    // Absolute form "http://host:port/path" (proxies send it): keep the path.
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
        size_t slash = target.find('/', target.find("//") + 2);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    size_t q = target.find('?');
    std::string_view path = target.substr(0, q);
    if (q != std::string_view::npos) parts.query.assign(target.substr(q + 1));
    // ";jsessionid=ID" ends at the next ";" (further path parameters stay in the path).
    static constexpr std::string_view kSession = ";jsessionid=";
    size_t s = std::string_view::npos;
    for (size_t i = 0; i + kSession.size() <= path.size(); ++i) {
        if (EqualsNoCase(path.substr(i, kSession.size()), kSession)) {
            s = i;
            break;
        }
    }
    if (s == std::string_view::npos) {
        parts.path.assign(path);
    } else {
        size_t idStart = s + kSession.size();
        size_t idEnd = path.find(';', idStart);
        if (idEnd == std::string_view::npos) idEnd = path.size();
        parts.sessionPart.assign(path.substr(idStart, idEnd - idStart));
        parts.path.assign(path.substr(0, s));
        parts.path.append(path.substr(idEnd));
    }
    return parts;
}

RecordedRequest MakeRecord(const ParsedRequest& request) {
    RecordedRequest r;
    r.method = request.method;
    r.target = request.target;
    TargetParts parts = SplitTarget(request.target);
    r.path = std::move(parts.path);
    r.sessionPart = std::move(parts.sessionPart);
    r.query = std::move(parts.query);
    r.headers = request.headers;
    r.body = request.body;
    std::string type = r.Header("Content-Type");
    std::string_view base = Trim(std::string_view(type).substr(0, type.find(';')));
    if (EqualsNoCase(base, "application/x-www-form-urlencoded")) {
        r.fields = DecodeForm(r.body);
    } else if (EqualsNoCase(base, "multipart/form-data")) {
        std::vector<MultipartPart> mparts;
        DecodeMultipart(r.body, MultipartBoundary(type), &mparts);
        for (MultipartPart& p : mparts) r.fields.emplace_back(std::move(p.name), std::move(p.data));
    }
    return r;
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

std::string BuildReply(int status, std::string_view contentType, std::string_view body,
                       const FieldList& headers, bool keepAlive) {
    char line[64];
    std::snprintf(line, sizeof line, "HTTP/1.1 %d ", status);
    std::string out = line;
    out += ReasonPhrase(status);
    out += "\r\n";
    if (!contentType.empty()) {
        out += "Content-Type: ";
        out += contentType;
        out += "\r\n";
    }
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& h : headers) out += h.first + ": " + h.second + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

// RecordedRequest's look-ups live here: they are plain C++ like the rest of the parsing.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& h : headers)
        if (EqualsNoCase(h.first, name)) return h.second;
    return std::string();
}

std::string RecordedRequest::Field(const std::string& name) const {
    for (const auto& f : fields)
        if (f.first == name) return f.second;
    return std::string();
}

bool RecordedRequest::HasField(const std::string& name) const {
    for (const auto& f : fields)
        if (f.first == name) return true;
    return false;
}

}  // namespace standin
