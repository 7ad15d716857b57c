// Writes seed files for the stand-in's request parser fuzzer: the teacher program's requests,
// a multipart upload, pipelined and malformed requests, an accounts text, a class text and
// picture names.
#include <cstdio>
#include <string>

#include "fuzz/seed_file.h"

namespace {

// Assembles HTTP requests as raw text and saves them singly, back to back and deliberately
// irregular, followed by plain texts for the readers that take no HTTP. Requests built by Post
// carry a matching length, which lets "pipelined" join them with nothing in between; the irregular
// ones are written out by hand. The first failed save skips the rest and gives exit code 1.
bool Save(const std::string& folder, const char* name, const std::string& bytes) {
    return SaveSeed(folder, name, bytes.data(), bytes.size());
}

// Content-Length is the body's size in bytes, so the parser can find where the next request
// starts; the "check" body gives 59.
std::string Post(const std::string& target, const std::string& type, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nContent-type: " + type +
           "\r\nUser-Agent: HTTP Post SLATE_HOUSE\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    const std::string form = "application/x-www-form-urlencoded";
    const std::string check = Post("/slatehouse/demologin-async.action", form,
                                   "at=getTeacherInfo&loginId=T001&password=1&istime=1700000000");
    // Puts a session id after ";" and a query after "?" in one target. In the body, %26 keeps the
    // "&" of the picture name from splitting the field.
    const std::string start = Post("/slatehouse/classworkteacher/paintboard-start-async.action;jsessionid=0123ABCD?x=1", form,
                                   "at=start&paintMode=1&distributionImgPath=%E7%94%BB+1%26.png&istime=1");
    // The boundary is quoted in the header but bare in the body. The line break just before a
    // delimiter belongs to the delimiter, so the file part's data is "\x89PNG" and one line break.
    const std::string multipart =
        Post("/slatehouse/upload.action", "multipart/form-data; boundary=\"XYZ\"",
             "--XYZ\r\nContent-Disposition: form-data; name=\"at\"\r\n\r\nupload\r\n--XYZ\r\n"
             "Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n"
             "\x89PNG\r\n\r\n--XYZ--\r\n");
    // "expect" announces three body bytes and sends none, and "form" has an empty segment and the
    // invalid escape %zz. "multipart_raw" begins with the line XYZ because the fuzzer takes its
    // boundary from the first line.
    bool ok = Save(dir, "check", check) && Save(dir, "start", start) && Save(dir, "multipart", multipart) &&
              Save(dir, "pipelined", check + start + "GET / HTTP/1.0\r\n\r\n") &&
              Save(dir, "expect", "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n") &&
              Save(dir, "form", "a=1&&b=%zz+%41&c&=d") &&
              Save(dir, "multipart_raw", "XYZ\n--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XYZ--") &&
              Save(dir, "accounts", "# demo\nyamada\tpw\tT001\t山田 花子\t11\t3\tlist\ntrial\tp\tTR\t体験\t90\t9\ttrial\n") &&
              Save(dir, "class", "\xEF\xBB\xBF# seat\tkey\tname\tclient\r\n1\t1001\t生徒01\ttablet01\r\n2\t1002\t生徒02\ttablet02\r\n") &&
              Save(dir, "picture_name", "ff_20261217_101010.png") && Save(dir, "picture_path", "..\\wideSlateCap\\a.png");
    return ok ? 0 : 1;
}
