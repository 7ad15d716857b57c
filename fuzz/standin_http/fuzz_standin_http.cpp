// libFuzzer target: the stand-in school server's request parser and what it feeds (target
// split, form and multipart decoding), the accounts and class text readers and the check of
// file names the teacher program sends, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/LessonRules.h"
#include "standin/schoolserver/ServerState.h"

using namespace standin;

#define CHECK(cond) \
  do {              \
    if (!(cond)) __builtin_trap(); \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string_view input(bytes, size);

    // Requests one after the other, as a connection reads them.
    size_t pos = 0;
    for (int n = 0; n < 8 && pos < size; ++n) {
        ParsedRequest req;
        ParseResult r = ParseRequest(bytes + pos, size - pos, &req, 4096);
        if (r.status != ParseResult::Status::Complete) {
            if (r.status == ParseResult::Status::Error) CHECK(r.errorStatus >= 400 && r.errorStatus < 600);
            break;
        }
        CHECK(r.consumed > 0 && r.consumed <= size - pos);
        CHECK(req.body.size() <= 4096);
        RecordedRequest rec = MakeRecord(req);
        CHECK(rec.path.size() + rec.sessionPart.size() + rec.query.size() <= req.target.size());
        pos += r.consumed;
    }

    // The form decoder never grows the text and gives at most one field per "&" segment.
    FieldList form = DecodeForm(input);
    size_t segments = 1;
    for (char c : input) segments += c == '&';
    CHECK(form.size() <= segments);
    for (const auto& f : form) CHECK(f.first.size() + f.second.size() <= size);

    // Multipart with a boundary taken from the first line of the input.
    size_t eol = input.find('\n');
    if (eol != std::string_view::npos && eol > 0 && eol < 80) {
        std::string boundary = MultipartBoundary("multipart/form-data; boundary=" + std::string(input.substr(0, eol)));
        std::vector<MultipartPart> parts;
        DecodeMultipart(input.substr(eol + 1), boundary, &parts);
        size_t total = 0;
        for (const MultipartPart& p : parts) total += p.data.size();
        CHECK(total <= size);
    }

    std::vector<Account> accounts;
    std::string error;
    if (ParseAccounts(input, &accounts, &error))
        for (const Account& a : accounts) CHECK(!a.loginId.empty() && a.userCode.find('"') == std::string::npos);

    // A class taken is one whose members can name folders and [Member] lines: keys in range,
    // no line break in a name, no path character in a client id.
    std::vector<ClassMember> members;
    if (ParseClass(input, &members, &error)) {
        CHECK(!members.empty());
        for (const ClassMember& m : members) {
            CHECK(m.seat >= 1 && m.seat <= 999 && m.userKey >= 1 && m.userKey <= 999999);
            CHECK(m.name.find_first_of("\r\n\t") == std::string::npos);
            CHECK(!m.clientId.empty() && m.clientId.find_first_of("/\\:?&=%") == std::string::npos);
        }
    }

    // A plain file name joined to a folder stays in that folder.
    if (IsPlainFileName(input)) {
        CHECK(!input.empty() && input.find("..") == std::string_view::npos);
        CHECK(input.find_first_of(std::string_view("\\/:*?\0", 6)) == std::string_view::npos);
    }
    return 0;
}
