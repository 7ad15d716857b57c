// The plain readers of the server's replies and the page queries: string values found in
// reply bytes, JSON members and marks, homework orders and the path rules.
#include <gtest/gtest.h>

#include <string>

#include "student/app/ServerReplies.h"

using namespace replies;

namespace {

// FindJsonString expects the key with its quotes already on. The quotes stop a search for k from
// matching the end of a longer name such as "ok".
bool Find(const std::string& reply, const std::string& key, std::string* out) {
  return FindJsonString(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), "\"" + key + "\"", out);
}

// Expected text starts as a wide literal and is encoded here, so the comparison with the reader's
// output is made on UTF-8 bytes.
std::string U8(const std::wstring& text) { return EncodeUtf8(text); }

}  // namespace

// The finder works on bytes, not on JSON structure: it takes the first quoted key, goes on to the
// next colon and reads the string there. In {"a":"k","b":1,"k":"v"} the first match is the value
// of a, the next colon belongs to b, and 1 is no string, so nothing is found. With "b":"w" the
// same walk returns w. A value that the reply cuts off still counts as found.
TEST(ServerReplies_FindJsonString, ValuesAndEscapes) {
  struct Case {
    const char* reply;
    const char* key;
    bool found;
    std::string value;
  } cases[] = {
      {R"({"confirmUri":"/a/b.action?x=1"})", "confirmUri", true, "/a/b.action?x=1"},
      {R"({"confirmUri" :   "x"})", "confirmUri", true, "x"},
      {R"({"k":"a\r\nb"})", "k", true, "a\r\nb"},
      {R"({"k":"\u3042"})", "k", true, U8(L"\u3042")},
      {R"({"k":"\ud83d\ude00"})", "k", true, "\xF0\x9F\x98\x80"},
      {R"({"k":"a\qb"})", "k", true, "ab"},          // unknown escape dropped with its backslash
      {R"({"k":"\"q\"\\\/"})", "k", true, "\"q\"\\/"},
      {R"({"k":"a\u12"})", "k", true, "a12"},        // \u without four digits dropped
      {R"({"k":"a\u12G4b"})", "k", true, "a12G4b"},
      {R"({"k":"\ud800x"})", "k", true, U8(L"\uFFFD") + "x"},  // lone surrogate
      {R"({"k":"\udc00"})", "k", true, U8(L"\uFFFD")},
      {R"({"k":""})", "k", false, ""},               // empty counts as missing
      {R"({"k":1})", "k", false, ""},                // a number is no string
      {R"({"k":null})", "k", false, ""},
      {R"({"other":"x"})", "k", false, ""},
      // Only the first occurrence counts, also when it is another member's value.
      {R"({"a":"k","b":1,"k":"v"})", "k", false, ""},
      {R"({"a":"k","b":"w","k":"v"})", "k", true, "w"},
      {R"({"k":"unterminated)", "k", true, "unterminated"},
      {R"({"k":"ab\)", "k", true, "ab"},               // an escape cut off by the end
      {R"({"k")", "k", false, ""},                    // nothing after the key
      {R"({"k" "x"})", "k", false, ""},               // no colon
  };
  for (const Case& c : cases) {
    // The start value proves that the output is overwritten on failure too: each case that finds
    // nothing expects an empty string, not junk.
    std::string out = "junk";
    EXPECT_EQ(c.found, Find(c.reply, c.key, &out)) << c.reply;
    EXPECT_EQ(c.value, out) << c.reply;
  }
}

TEST(ServerReplies_FindJsonString, NeverReadsPastTheReply) {
  // A reply cut right after the key's closing quote, and one cut inside an escape.
  std::string bytes = "{\"k\":\"ab\\u00";
  for (size_t n = 0; n <= bytes.size(); ++n) {
    std::string cut = bytes.substr(0, n);
    std::string out;
    FindJsonString(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), "\"k\"", &out);
  }
  std::string out;
  // A null pointer with length 0 must be answered from the length alone, without touching the
  // pointer.
  EXPECT_FALSE(FindJsonString(nullptr, 0, "\"k\"", &out));
}

TEST(ServerReplies_Utf8, DecodesAndReplacesMalformedBytes) {
  std::wstring text;
  EXPECT_TRUE(DecodeUtf8(U8(L"日本語abc"), &text));
  EXPECT_EQ(L"日本語abc", text);
  // The literal is split because \xFF followed directly by b would be read as one longer hex
  // escape. FF can never start a character and gives one U+FFFD. E3 81 is a three-byte character
  // without its last byte and gives two, one for each byte. Malformed input still returns true.
  EXPECT_TRUE(DecodeUtf8("a\xFF" "b\xE3\x81", &text));
  EXPECT_EQ(std::wstring(L"a\uFFFDb\uFFFD\uFFFD"), text);
  // Text still holds the previous result here, so this also shows that empty input clears the
  // output and counts as success.
  EXPECT_TRUE(DecodeUtf8("", &text));
  EXPECT_TRUE(text.empty());
}

TEST(ServerReplies_Json, MembersAsTextNullAndMissingAbsent) {
  // The reply is a narrow literal while the expected text is encoded from a wide one, so the kana
  // comparison holds only when narrow literals are compiled as UTF-8.
  std::string reply = R"({"s":"かな","n":12,"t":true,"z":null,"o":{"x":1}})";
  JsonObjectReader reader(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  ASSERT_TRUE(reader.IsObject());
  std::string text;
  EXPECT_TRUE(reader.Text("s", &text));
  EXPECT_EQ(U8(L"かな"), text);
  EXPECT_TRUE(reader.Text("n", &text));
  EXPECT_EQ("12", text);
  EXPECT_TRUE(reader.Text("t", &text));
  EXPECT_EQ("true", text);
  // Null, a missing member and a nested object all give the same false, so a caller of Text cannot
  // tell them apart.
  EXPECT_FALSE(reader.Text("z", &text));
  EXPECT_FALSE(reader.Text("missing", &text));
  EXPECT_FALSE(reader.Text("o", &text));
  // A number too large for the JSON library (it throws) makes no object either.
  for (std::string bad : {std::string("[1,2]"), std::string("garbage"), std::string(""), std::string("\"s\""),
                          std::string(R"({"s":"x","n":1E777777})")}) {
    // A reader built on a bad reply must stay usable: after IsObject says no, Text returns false
    // and does not throw.
    JsonObjectReader r(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
    EXPECT_FALSE(r.IsObject()) << bad;
    EXPECT_FALSE(r.Text("s", &text));
  }
}

TEST(ServerReplies_Marks, AppendsStringElementsInOrder) {
  // The vector starts with an element to show that parsing appends and does not clear. The number
  // 3 and the null are skipped without failing the call, and "1,2" stays one element.
  std::vector<std::string> marks = {"kept"};
  std::string reply = R"({"marks":["1,2","あ",3,null,"z"]})";
  EXPECT_TRUE(ParseMarksArray(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), &marks));
  EXPECT_EQ((std::vector<std::string>{"kept", "1,2", U8(L"あ"), "z"}), marks);
  for (std::string bad : {std::string(R"({"marks":"x"})"), std::string(R"({"other":[]})"), std::string("[]"),
                          std::string(R"({"marks":["a",1E999]})")}) {
    // The list must stay empty on failure. In the last reply "a" comes before the number that
    // cannot be read, so nothing may be appended until the whole reply has parsed.
    std::vector<std::string> none;
    EXPECT_FALSE(ParseMarksArray(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &none)) << bad;
    EXPECT_TRUE(none.empty());
  }
}

TEST(ServerReplies_Query, SplitsKeysAndKeepsValues) {
  std::map<std::wstring, std::wstring> values;
  // The empty part between the two & is skipped, B becomes b, c is dropped for want of an equals
  // sign, and d is split at its first one, which leaves x=y as the value.
  EXPECT_TRUE(ParseQueryString(L"?a=1&&B=2&c&d=x=y", &values));
  EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"a", L"1"}, {L"b", L"2"}, {L"d", L"x=y"}}), values);
  // Keys are folded to lower case, so encId and encid are one key and the later value wins.
  // Lookups must therefore use the lower-case form.
  EXPECT_TRUE(ParseQueryString(L"?encId=A%20b+c&encid=second", &values));
  EXPECT_EQ(L"second", values[L"encid"]);
  EXPECT_TRUE(ParseQueryString(L"?k=%41+", &values));
  EXPECT_EQ(L"%41+", values[L"k"]);  // no decoding
  // The leading question mark is required. The map still held k from the call before, so the check
  // that follows shows that a failed parse empties it.
  EXPECT_FALSE(ParseQueryString(L"a=1", &values));
  EXPECT_TRUE(values.empty());
  EXPECT_FALSE(ParseQueryString(L"?", &values));
  // Success needs at least one key with an equals sign; a question mark followed only by unusable
  // parts is a failure.
  EXPECT_FALSE(ParseQueryString(L"?novalue&&", &values));
  EXPECT_FALSE(ParseQueryString(L"", &values));
}

// Windows reserves device names in any letter case and with any extension, so con.png is refused
// like CON, while com10 is outside the reserved COM1 to COM9. It also drops a trailing dot or
// space, so such a name would reach a different file than the one checked.
TEST(ServerReplies_Paths, PlainFileNames) {
  struct {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"picture.png", true}, {L"写真 1.jpg", true}, {L"", false}, {L"..", false}, {L"a..png", false},
      {L"a\\b.png", false},   {L"a/b", false},       {L"c:x", false}, {L"CON", false}, {L"con.png", false},
      {L"lpt1.txt", false},   {L"COM9", false},      {L"name.", false}, {L"name ", false}, {L"a\tb", false},
      {L"com10.png", true},   {L"x?y", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << std::string(U8(c.name));
  EXPECT_EQ(L"b.png", LastPathComponent(L"http://h:1/files/a/b.png"));
  EXPECT_EQ(L"x", TrimLeadingSlash(L"/x"));
  EXPECT_EQ(L"x", TrimLeadingSlash(L"\\x"));
  // Only one leading slash is removed, so a doubled one still leaves a rooted path for later
  // checks to refuse.
  EXPECT_EQ(L"/x", TrimLeadingSlash(L"//x"));
}

// The folder must end in a backslash, because the cleaned reply path is appended to it directly;
// an empty reply gives the folder itself. The rules apply to each component, so a device name in
// the middle, as in a/NUL/x, is refused too. Refusing the colon covers both drive letters and
// named streams.
TEST(ServerReplies_Homework, ClientPathStaysInTheDataFolder) {
  const std::wstring folder = L"C:\\data\\";
  struct {
    const wchar_t* reply;
    bool ok;
    const wchar_t* path;
  } cases[] = {
      {L"/a/b.txt", true, L"C:\\data\\a\\b.txt"},
      {L"a\\b.txt", true, L"C:\\data\\a\\b.txt"},
      {L"", true, L"C:\\data\\"},
      {L"/a/../../x", false, nullptr},
      {L"..", false, nullptr},
      {L"C:/Windows/x", false, nullptr},
      {L"//server/share/x", false, nullptr},
      {L"\\\\server\\x", false, nullptr},
      {L"a/b:stream", false, nullptr},
      {L"a/NUL/x", false, nullptr},
      {L"a/aux.txt", false, nullptr},
      {L"a./x", false, nullptr},
      {L"a /x", false, nullptr},
      {L"a\x01/x", false, nullptr},
      {L"a/.../x", false, nullptr},
  };
  for (const auto& c : cases) {
    std::wstring out = L"unchanged";
    EXPECT_EQ(c.ok, HomeworkClientPath(folder, c.reply, &out)) << U8(c.reply);
    // Refused cases carry a null path, which must not be compared with a string.
    if (c.ok) {
      EXPECT_EQ(c.path, out) << U8(c.reply);
    }
  }
}

// Type 1 with execute "1" is reported as type e, while "0" leaves it at 1. DEL without a path
// becomes *.* in the data folder, and with one it loses the trailing slash, so /a/b/ ends as a\b.
// Fields are filled as the reply is read: type 9 fails only after its client path is set, so a
// caller must go by the result and not by filled fields.
TEST(ServerReplies_Homework, OrdersByType) {
  const std::wstring folder = L"C:\\d\\", base = L"http://s/";
  struct {
    const char* reply;
    HomeworkResult result;
    const wchar_t* type;
    const wchar_t* client;
    const wchar_t* server;
    const wchar_t* correction;
  } cases[] = {
      {R"({"type":"1","clientHomeworkFilePath":"/hw/a.pdf","serverHomeworkFilePath":"/files/a.pdf"})",
       HomeworkResult::Ok, L"1", L"C:\\d\\hw\\a.pdf", L"http://s/files/a.pdf", L""},
      {R"({"type":"1","execute":"1","clientHomeworkFilePath":"a.pdf","serverHomeworkFilePath":"f/a.pdf"})",
       HomeworkResult::Ok, L"e", L"C:\\d\\a.pdf", L"http://s/f/a.pdf", L""},
      {R"({"type":"1","execute":"0","clientHomeworkFilePath":"a.pdf","serverHomeworkFilePath":"f"})",
       HomeworkResult::Ok, L"1", L"C:\\d\\a.pdf", L"http://s/f", L""},
      {R"({"type":"1","clientHomeworkFilePath":"a.pdf"})", HomeworkResult::BadReply, L"1", L"C:\\d\\a.pdf", L"", L""},
      {R"({"type":"2","clientHomeworkFilePath":"/up/b.png"})", HomeworkResult::Ok, L"2", L"C:\\d\\up\\b.png", L"", L""},
      {R"({"type":"3","clientHomeworkFilePath":"c","correctionDataPath":"/k/c.png"})", HomeworkResult::Ok, L"3",
       L"C:\\d\\c", L"", L"http://s/k/c.png"},
      {R"({"type":"3","clientHomeworkFilePath":"c"})", HomeworkResult::NoCorrection, L"3", L"C:\\d\\c", L"", L""},
      {R"({"type":"DEL"})", HomeworkResult::Ok, L"DEL", L"C:\\d\\*.*", L"", L""},
      {R"({"type":"DEL","clientHomeworkFilePath":""})", HomeworkResult::Ok, L"DEL", L"C:\\d\\*.*", L"", L""},
      {R"({"type":"DEL","clientHomeworkFilePath":"/a/b/"})", HomeworkResult::Ok, L"DEL", L"C:\\d\\a\\b", L"", L""},
      {R"({"type":1,"clientHomeworkFilePath":"a"})", HomeworkResult::BadReply, L"", L"", L"", L""},
      {R"({"type":"2"})", HomeworkResult::BadReply, L"2", L"", L"", L""},
      {R"({"type":"9","clientHomeworkFilePath":"a"})", HomeworkResult::BadReply, L"9", L"C:\\d\\a", L"", L""},
      {R"({"type":"2","clientHomeworkFilePath":"../x"})", HomeworkResult::BadReply, L"2", L"", L"", L""},
      {R"({"type":"DEL","clientHomeworkFilePath":"/a/../.."})", HomeworkResult::BadReply, L"DEL", L"", L"", L""},
      {"garbage", HomeworkResult::BadReply, L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    // A new order for each case keeps values of the previous reply out of the fields that a failed
    // read leaves empty.
    HomeworkOrder order;
    std::string reply = c.reply;
    EXPECT_EQ(c.result, ReadHomeworkReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size(), folder, base,
                                          &order))
        << c.reply;
    EXPECT_EQ(c.type, order.type) << c.reply;
    EXPECT_EQ(c.client, order.clientPath) << c.reply;
    EXPECT_EQ(c.server, order.serverFile) << c.reply;
    EXPECT_EQ(c.correction, order.correctionFile) << c.reply;
  }
}
