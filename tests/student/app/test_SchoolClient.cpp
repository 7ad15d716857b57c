// The school-server client against the stand-in server over real WinINet: the bytes of
// every request on the wire, the reply rules of every student action, the error texts,
// the temporary download files, the logout and the tablet status report.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "standin/schoolserver/SchoolServer.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "support/loopback_port.h"

using standin::Fault;
using standin::RecordedRequest;
using standin::SchoolServer;

namespace {

std::string U8(const CString& text) { return replies::EncodeUtf8(std::wstring(text.GetString())); }
std::string U8(const wchar_t* text) { return replies::EncodeUtf8(text); }
// The server's side works in UTF-8 and the client's in CString, so expected texts cross over here.
CString W(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return CString(text.c_str());
}

// Gives an empty string for a file that cannot be opened as well as for an empty one, so callers
// compare the content and don't rely on the length alone.
std::string FileBytes(const CString& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  // The file is read in blocks of 4096 bytes until a read fails or brings nothing, so its size
  // need not be known.
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof block, &read, nullptr) && read) bytes.append(block, read);
  CloseHandle(file);
  return bytes;
}

// The header names the boundary as "-201207tabletclient". Multipart puts "--" before it on each
// delimiter line, which gives the three dashes here.
std::string TextPart(const std::string& name, const std::string& value) {
  return "---201207tabletclient\r\nContent-Disposition: form-data; name=\"" + name +
         "\"\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + value + "\r\n";
}
// Differs from a text part in its file name and its binary encoding. The bytes are put in by
// length, so zero bytes inside them survive.
std::string FilePart(const std::string& name, const std::string& file, const std::string& bytes) {
  return "---201207tabletclient\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file +
         "\"\r\nContent-Type: application/octet-stream; charset=ISO-8859-1\r\nContent-Transfer-Encoding: binary\r\n\r\n" +
         bytes + "\r\n";
}
// The closing delimiter has two more dashes behind the boundary. It appears once, after the last
// part, and also in a body without parts.
const std::string kEnd = "---201207tabletclient--\r\n";

// Makes the server answer with this body. "remaining" is the number of requests it lasts for; with
// the default of 1 the next request gets the normal answer again.
Fault BodyFault(const std::string& body, int remaining = 1) {
  Fault f;
  f.kind = Fault::Kind::Body;
  f.body = body;
  f.remaining = remaining;
  return f;
}
// Answers one request with this HTTP status.
Fault StatusFault(int status) {
  Fault f;
  f.kind = Fault::Kind::Status;
  f.status = status;
  f.remaining = 1;
  return f;
}

// The keys for SetFault have no leading slash, whereas the recorded targets do.
const char kPaintAction[] = "slatehouse/classworkstudent/paintboard-async.action";
const char kReadingAction[] = "slatehouse/classworkstudent/social-reading-async.action";
const char kHomeworkAction[] = "slatehouse/classworkstudent/homework-async.action";

// The client functions take their server and folders from theTabletApp, a global. The fixture
// points it at a test server of its own before each test and clears what would leak into the next
// one.
class SchoolClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test's body, so no test runs without a server.
    ASSERT_TRUE(server.Start(0));
    base = W(server.BaseUrl());
    theTabletApp.SetBaseUrl(base);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    tempFolder = temp;
    // GetTempPathW ends its result with a backslash, so names can be appended directly. The
    // process id keeps two runs at the same time out of each other's folder.
    dataFolder = tempFolder + L"pallv_client_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    theTabletApp.m_dataFolder = dataFolder.c_str();
  }
  void TearDown() override {
    server.Stop();
    theTabletApp.DeleteDownloadFiles();
    // The power reader and the client id are global. Left set, they would change what
    // SendClientStatus does in a later test.
    SetPowerStatusReader(nullptr);
    theTabletApp.m_clientId.Empty();
  }
  // Gives a copy of the newest request, or an empty record if there was none, so that a test fails
  // on its comparison and not on an access to an empty list.
  RecordedRequest Last() const {
    std::vector<RecordedRequest> all = server.Requests();
    return all.empty() ? RecordedRequest() : all.back();
  }
  size_t Count() const { return server.Requests().size(); }
  // True for a path directly in the temp folder whose name is "tbl" and digits, such as "tbl12". A
  // backslash after the prefix is no digit, so deeper paths fail too.
  bool IsDownloadFile(const CString& path) const {
    std::wstring p(path.GetString());
    if (p.compare(0, tempFolder.size(), tempFolder) != 0) return false;
    std::wstring name = p.substr(tempFolder.size());
    // The length test is needed because for plain "tbl" the digit search finds nothing to object
    // to and would accept it.
    return name.size() > 3 && name.compare(0, 3, L"tbl") == 0 &&
           name.find_first_not_of(L"0123456789", 3) == std::wstring::npos;
  }

  SchoolServer server;
  CString base;
  std::wstring tempFolder, dataFolder;
};

}  // namespace

TEST_F(SchoolClient, PaintSendBytesOnTheWire) {
  // Both contents hold a zero byte, which is why their lengths are given. A client that treated
  // them as C strings would cut them short and fail the body comparison.
  const std::string png("\x89PNG\r\n\0\x01\xff", 9), background("BG\0!", 4);
  CString confirm, error;
  ASSERT_TRUE(SendStudentPaintData(L"E1", false, reinterpret_cast<const BYTE*>(png.data()), png.size(),
                                   reinterpret_cast<const BYTE*>(background.data()), background.size(), L"#FF0000",
                                   &confirm, &error))
      << U8(error);
  RecordedRequest r = Last();
  EXPECT_EQ("POST", r.method);
  EXPECT_EQ("/slatehouse/classworkstudent/paintboard-async.action", r.target);
  EXPECT_EQ("multipart/form-data; charset=utf-8; boundary=-201207tabletclient", r.Header("Content-Type"));
  EXPECT_EQ(std::to_string(r.body.size()), r.Header("Content-Length"));
  // The whole body is compared as one string, so the order of the parts and each line break count
  // as well as the values.
  EXPECT_EQ(TextPart("at", "sendStudentPaintData") + TextPart("encId", "E1") + FilePart("studentPaintData", "paint.png", png) +
                TextPart("bkColor", "#FF0000") + FilePart("studentBgImage", "pictimg.png", background) + kEnd,
            r.body);
  // "/paintboard-confirm..." with its leading slash comes back below the student folder.
  EXPECT_EQ(base + L"slatehouse/classworkstudent/paintboard-confirm.action?encId=E1", confirm);
}

TEST_F(SchoolClient, StrokeSendWithoutColourOrBackground) {
  const std::string strokes("STRK\0\0\0\0", 8);
  CString confirm, error;
  // A null background of length 0 and an empty colour leave out their parts altogether; they are
  // not sent as empty ones.
  ASSERT_TRUE(SendStudentPaintData(L"S1", true, reinterpret_cast<const BYTE*>(strokes.data()), strokes.size(), nullptr,
                                   0, L"", &confirm, &error));
  EXPECT_EQ(TextPart("at", "sendStudentStkData") + TextPart("encId", "S1") +
                FilePart("studentStrokeData", "paint.stroke", strokes) + kEnd,
            Last().body);
  // Without confirmUri the send fails; a value without a slash gives the same address.
  server.SetFault(kPaintAction, BodyFault(R"({"result":"OK"})"));
  // A null pointer with a length of 5 is also tried here: the part is still sent, but with no
  // bytes, as the next body check shows.
  EXPECT_FALSE(SendStudentPaintData(L"S1", true, nullptr, 5, nullptr, 0, nullptr, &confirm, &error));
  EXPECT_EQ(CString(kTextBadReply), error);
  // Compares from the stroke part to the end, which also shows that no colour or background part
  // follows it.
  EXPECT_EQ(FilePart("studentStrokeData", "paint.stroke", "") + kEnd,
            Last().body.substr(Last().body.find("---201207tabletclient\r\nContent-Disposition: form-data; name=\"studentStrokeData\"")));
  server.SetFault(kPaintAction, BodyFault(R"({"confirmUri":"paintboard-confirm.action?encId=S1"})"));
  ASSERT_TRUE(SendStudentPaintData(L"S1", true, nullptr, 0, nullptr, 0, nullptr, &confirm, &error));
  EXPECT_EQ(base + L"slatehouse/classworkstudent/paintboard-confirm.action?encId=S1", confirm);
}

TEST_F(SchoolClient, MarksAndJapaneseGoAsUtf8InOrder) {
  CString confirm, error;
  std::vector<CString> marks = {L"1,2,あ", L"3,4,い"};
  ASSERT_TRUE(SendMarks(L"M1", marks, L"よく読めました", &confirm, &error));
  // Each mark becomes a part of its own, all with the name "marks", in the order of the vector.
  // The comment comes last.
  EXPECT_EQ(TextPart("at", "sendMark") + TextPart("encId", "M1") + TextPart("marks", U8(L"1,2,あ")) +
                TextPart("marks", U8(L"3,4,い")) + TextPart("userText", U8(L"よく読めました")) + kEnd,
            Last().body);
  EXPECT_EQ(base + L"slatehouse/classworkstudent/social-reading-confirm.action?encId=M1", confirm);
  // No comment pointer: no userText part. An empty comment still sends the part.
  ASSERT_TRUE(SendMarks(L"M1", {}, nullptr, &confirm, &error));
  // An empty list of marks sends no "marks" part at all, so only the action and the id remain.
  EXPECT_EQ(TextPart("at", "sendMark") + TextPart("encId", "M1") + kEnd, Last().body);
  ASSERT_TRUE(SendMarks(L"M1", {}, L"", &confirm, &error));
  EXPECT_EQ(TextPart("at", "sendMark") + TextPart("encId", "M1") + TextPart("userText", "") + kEnd, Last().body);
}

TEST_F(SchoolClient, DistributionPicture) {
  CString picture, error;
  bool centred = false;
  // With true as the third argument the picture is downloaded and its local path returned; with
  // false, further down, only its full address is.
  ASSERT_TRUE(RequestDistributionImg(L"P1", &picture, true, &centred, &error)) << U8(error);
  EXPECT_TRUE(IsDownloadFile(picture)) << U8(picture);
  EXPECT_EQ("\x89PNG", FileBytes(picture).substr(0, 4));
  EXPECT_TRUE(centred);
  EXPECT_EQ("/slatehouse/files/distribution.png", Last().target);
  // Two requests were made: the first is the post asking for the picture's path, the last the
  // download itself.
  EXPECT_EQ(TextPart("at", "getDistributionImg") + TextPart("encId", "P1") + kEnd, server.Requests()[0].body);

  ASSERT_TRUE(RequestDistributionImg(L"P1", &picture, false, &centred, &error));
  EXPECT_EQ(base + L"slatehouse/files/distribution.png", picture);
  // Neither key: success, no picture, not centred, nothing fetched.
  server.ClearRequests();
  server.SetFault(kPaintAction, BodyFault("{}"));
  ASSERT_TRUE(RequestDistributionImg(L"P1", &picture, true, &centred, &error));
  EXPECT_TRUE(picture.IsEmpty());
  EXPECT_FALSE(centred);
  // The count was cleared before this call, so 1 means the post alone.
  EXPECT_EQ(1u, Count());
  // "Center" is not "center"; a failed download fails the request.
  server.SetFault(kPaintAction, BodyFault(R"({"distributionImgPath":"/missing.png","distributionImgAlign":"Center"})"));
  EXPECT_FALSE(RequestDistributionImg(L"P1", &picture, true, &centred, &error));
  // This is the text for status 404, so the error of the download is handed on to the caller.
  EXPECT_EQ(CString(L"要求された URL が見つかりません。"), error);
  EXPECT_FALSE(centred);
}

TEST_F(SchoolClient, ExbExtOutputs) {
  CString picture, strokes, colour, error;
  // Starts as true so that the check below proves the call wrote false.
  bool centred = true;
  ASSERT_TRUE(RequestExbExt(L"X1", 1, &picture, true, &centred, &strokes, &colour, &error)) << U8(error);
  EXPECT_TRUE(IsDownloadFile(picture));
  EXPECT_FALSE(centred);  // "left"
  EXPECT_TRUE(strokes.IsEmpty());  // no work sent yet
  EXPECT_EQ(CString(L"#FFFFFF"), colour);

  // Work sent as strokes comes back: ".stroke" in the reply is fetched as ".stk".
  const std::string stk("STRK\x01\x02\x03", 7);
  CString confirm;
  // The send stores strokes and colour under X1. The next requests for the same id depend on it.
  ASSERT_TRUE(SendStudentPaintData(L"X1", true, reinterpret_cast<const BYTE*>(stk.data()), stk.size(), nullptr, 0,
                                   L"#123456", &confirm, &error));
  ASSERT_TRUE(RequestExbExt(L"X1", 1, &picture, true, &centred, &strokes, &colour, &error)) << U8(error);
  EXPECT_EQ(stk, FileBytes(strokes));
  // Only the extension is exchanged; the query behind it stays. Being the last request, it also
  // shows that the strokes are fetched after the picture.
  EXPECT_EQ("/slatehouse/files/paint.stk?encId=X1", Last().target);
  EXPECT_EQ(CString(L"#123456"), colour);
  ASSERT_TRUE(RequestExbExt(L"X1", 1, &picture, false, &centred, &strokes, &colour, &error));
  // The extension is exchanged in the address as well when nothing is downloaded.
  EXPECT_EQ(base + L"slatehouse/files/paint.stk?encId=X1", strokes);
  EXPECT_EQ(base + L"slatehouse/files/distribution.png", picture);

  // Type 2 keeps a copy named as the picture beside the download.
  ASSERT_TRUE(RequestExbExt(L"X1", 2, &picture, true, &centred, &strokes, &colour, &error));
  // The returned path is that of the copy, which takes its name from the last part of the
  // picture's path.
  EXPECT_EQ(CString(tempFolder.c_str()) + L"distribution.png", picture);
  EXPECT_EQ("\x89PNG", FileBytes(picture).substr(0, 4));
  // The copy's name is not "tbl" and digits, so the test removes it itself.
  DeleteFileW(picture);
}

TEST_F(SchoolClient, ExbExtMissingNullAndMistypedKeys) {
  CString picture, strokes, colour, error;
  bool centred = true;
  // A reply that is no JSON object is treated like an object without keys and still succeeds. For
  // the colour, null counts as absent, while a number or a boolean is taken as its text: 7 gives
  // "7", true gives "true".
  struct {
    const char* reply;
    bool ok;
    bool picture, strokes;
    const wchar_t* colour;
    size_t fetches;
  } cases[] = {
      {R"({"bkColor":null})", true, false, false, L"", 0},
      {R"({})", true, false, false, L"", 0},
      {"not json at all", true, false, false, L"", 0},
      {R"(["distributionImgPath"])", true, false, false, L"", 0},
      {R"({"distributionImgPath":"","bkColor":7})", true, false, false, L"7", 0},
      {R"({"distributionImgPath":null,"studentDataPath":null,"bkColor":true})", true, false, false, L"true", 0},
      {R"({"distributionImgPath":"/slatehouse/files/distribution.png","distributionImgAlign":"center"})", true, true,
       false, L"", 1},
  };
  for (const auto& c : cases) {
    // The outputs are shared by all rows, and the requests are cleared for each so that the count
    // below belongs to one row.
    server.ClearRequests();
    server.SetFault(kPaintAction, BodyFault(c.reply));
    EXPECT_EQ(c.ok, RequestExbExt(L"X2", 1, &picture, true, &centred, &strokes, &colour, &error)) << c.reply;
    EXPECT_EQ(c.picture, !picture.IsEmpty()) << c.reply;
    EXPECT_EQ(c.strokes, !strokes.IsEmpty()) << c.reply;
    EXPECT_EQ(CString(c.colour), colour) << c.reply;
    // The post itself is the 1 and each download adds one, so the row with a picture expects 2.
    EXPECT_EQ(1 + c.fetches, Count()) << c.reply;
  }
  // An empty studentDataPath fetches the base address itself.
  server.ClearRequests();
  server.SetFault(kPaintAction, BodyFault(R"({"studentDataPath":""})"));
  EXPECT_FALSE(RequestExbExt(L"X2", 1, &picture, true, &centred, &strokes, &colour, &error));
  // This differs from the picture's path, where an empty string fetches nothing, as a row above
  // shows. Here the empty path is joined to the base address and "/" is requested.
  EXPECT_EQ("/", Last().target);
  EXPECT_EQ(CString(L"要求された URL が見つかりません。"), error);
}

TEST_F(SchoolClient, ExbExtCopyNeedsAPlainFileName) {
  CString picture, strokes, colour, error;
  bool centred = false;
  // Three names that cannot serve for the copy: one with a query behind it, a reserved device
  // name, and one with two dots in a row.
  for (const char* path : {"/slatehouse/files/distribution.png?x=1", "/files/CON", "/files/a..png"}) {
    // The download itself works (the stand-in serves the picture for the first name only).
    server.SetFault(kPaintAction, BodyFault(std::string(R"({"distributionImgPath":")") + path + "\"}"));
    if (std::string(path).find("distribution") != std::string::npos) {
      EXPECT_FALSE(RequestExbExt(L"X3", 2, &picture, true, &centred, &strokes, &colour, &error)) << path;
      // The bad-reply text, and not a status text, shows that the download went through and the
      // name was the reason.
      EXPECT_EQ(CString(kTextBadReply), error) << path;
    } else {
      // For the other two only the failure is checked, not its text.
      EXPECT_FALSE(RequestExbExt(L"X3", 2, &picture, true, &centred, &strokes, &colour, &error)) << path;
    }
  }
}

TEST_F(SchoolClient, SocialReadingTextAndMarks) {
  CString text, error;
  ASSERT_TRUE(RequestSocialReadingText(L"T1", &text, &error));
  EXPECT_EQ(W("吾輩は猫である。名前はまだ無い。\nどこで生れたかとんと見当がつかぬ。"), text);
  EXPECT_EQ(TextPart("at", "getText") + TextPart("encId", "T1") + kEnd, Last().body);
  server.SetFault(kReadingAction, BodyFault(R"({"deliveryText":""})"));
  // An empty text is refused just like a missing one.
  EXPECT_FALSE(RequestSocialReadingText(L"T1", &text, &error));
  EXPECT_EQ(CString(kTextBadReply), error);

  std::vector<CString> marks;
  // Emptied first, because the check below is about the call leaving it empty.
  error.Empty();
  ASSERT_TRUE(RequestTxmExt(L"T1", &text, &marks, &error));
  EXPECT_TRUE(marks.empty());
  EXPECT_TRUE(error.IsEmpty());  // an empty array is an array
  server.SetFault(kReadingAction, BodyFault(R"({"deliveryText":"x"})"));
  // A reply without marks is still a success, but the error text is filled in. A caller has to
  // look at the text as well as the result.
  ASSERT_TRUE(RequestTxmExt(L"T1", &text, &marks, &error));
  EXPECT_EQ(CString(kTextNoMarks), error);
  CString confirm;
  ASSERT_TRUE(SendMarks(L"T1", {L"1,5,か"}, nullptr, &confirm, &error));
  // The vector already holds an entry, which shows that marks are added behind what is there. A
  // caller wanting only the new ones has to clear it first.
  marks = {L"kept"};
  ASSERT_TRUE(RequestTxmExt(L"T1", &text, &marks, &error));
  EXPECT_EQ((std::vector<CString>{L"kept", L"1,5,か"}), marks);
  server.SetFault(kReadingAction, BodyFault(R"({"marks":["a"]})"));
  // Marks alone are not enough: without deliveryText the request fails.
  EXPECT_FALSE(RequestTxmExt(L"T1", &text, &marks, &error));
  EXPECT_EQ(CString(kTextBadReply), error);
}

TEST_F(SchoolClient, HomeworkOrders) {
  CString type, client, serverFile, correction, error;
  ASSERT_TRUE(RequestHomework(L"hw1", &type, &client, &serverFile, &correction, &error)) << U8(error);
  EXPECT_EQ(CString(L"1"), type);
  // The client path is placed below the data folder, in Windows spelling, while the server file
  // becomes a full address.
  EXPECT_EQ(CString((dataFolder + L"homework\\hw1\\worksheet.pdf").c_str()), client);
  EXPECT_EQ(base + L"slatehouse/files/worksheet.pdf", serverFile);
  EXPECT_TRUE(correction.IsEmpty());
  ASSERT_TRUE(RequestHomework(L"hwx", &type, &client, &serverFile, &correction, &error));
  EXPECT_EQ(CString(L"e"), type);
  ASSERT_TRUE(RequestHomework(L"t3a", &type, &client, &serverFile, &correction, &error));
  EXPECT_EQ(base + L"slatehouse/files/correction.png", correction);
  ASSERT_TRUE(RequestHomework(L"del", &type, &client, &serverFile, &correction, &error));
  // For this order the client path is a pattern for the data folder's whole content, not a single
  // file.
  EXPECT_EQ(CString((dataFolder + L"*.*").c_str()), client);

  // Paths that climb with ".." or name a drive are refused as a bad reply. The same path "a" gives
  // different texts for type "3", which needs a correction, and type "1".
  struct {
    const char* reply;
    const wchar_t* error;
  } refused[] = {
      {R"({"type":1,"clientHomeworkFilePath":"a"})", kTextBadReply},
      {R"({"type":"2","clientHomeworkFilePath":"/a/../../evil.exe"})", kTextBadReply},
      {R"({"type":"2","clientHomeworkFilePath":"C:/Windows/evil.exe"})", kTextBadReply},
      {R"({"type":"3","clientHomeworkFilePath":"a"})", kTextNoCorrection},
      {R"({"type":"1","clientHomeworkFilePath":"a"})", kTextBadReply},
  };
  for (const auto& c : refused) {
    server.SetFault(kHomeworkAction, BodyFault(c.reply));
    EXPECT_FALSE(RequestHomework(L"h", &type, &client, &serverFile, &correction, &error)) << c.reply;
    // The text is checked for each row because the result alone would not tell the two reasons
    // apart.
    EXPECT_EQ(CString(c.error), error) << c.reply;
  }
}

TEST_F(SchoolClient, HomeworkUploadReadsTheWholeFileFirst) {
  std::wstring path = tempFolder + L"pallv_answer_" + std::to_wstring(GetCurrentProcessId()) + L".png";
  std::string content(10000, '\0');
  // Stepping by 7 goes through all 256 byte values before it repeats, so zero bytes and line
  // breaks are in the file too. Any handling of it as text would change the body.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
  CString error;
  // The part carries the bare file name; the local folder is not sent.
  std::wstring name = path.substr(tempFolder.size());
  ASSERT_TRUE(SendHomeworkFile(L"U1", path.c_str(), false, &error)) << U8(error);
  EXPECT_EQ(TextPart("at", "sendStudentImageData") + TextPart("encId", "U1") +
                FilePart("studentData", U8(name.c_str()), content) + kEnd,
            Last().body);
  EXPECT_EQ("/slatehouse/classworkstudent/homework-async.action", Last().target);
  // The base address handed in (the worker's copy) is the one used.
  ASSERT_TRUE(SendHomeworkFile(L"U1", path.c_str(), true, &error, base + L"slatehouse/"));
  // The base handed in already ends in "slatehouse/", so the folder appears twice. With the global
  // base it would appear once.
  EXPECT_EQ("/slatehouse/slatehouse/classworkstudent/homework-async.action", Last().target);
  DeleteFileW(path.c_str());
  // The file is deleted by now. The unchanged count proves that the failure came before anything
  // was sent.
  size_t before = Count();
  EXPECT_FALSE(SendHomeworkFile(L"U1", path.c_str(), false, &error));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(before, Count());

  CString url;
  ByteBuffer body;
  // Only builds the address and the body and sends nothing. Unlike the other bodies this one has
  // no "at" part, just the id.
  BuildHomeworkEndRequest(L"U1", &url, &body);
  EXPECT_EQ(base + L"slatehouse/classworkstudent/homework-end.action", url);
  EXPECT_EQ(TextPart("encId", "U1") + kEnd, std::string(body.begin(), body.end()));
}

TEST_F(SchoolClient, StatusTextsAndTransportFailures) {
  // Statuses without a text of their own, here 302 and 418, get the general communication error.
  struct {
    int status;
    const wchar_t* text;
  } cases[] = {
      {400, L"要求の内容が不明です。"},
      {404, L"要求された URL が見つかりません。"},
      {405, L"要求された方法は、サーバーでサポートされていません。"},
      {500, L"原因不明のサーバーエラーが発生しました。"},
      {503, L"サーバー容量の限界です。"},
      {302, L"サーバーとの通信に失敗しました。"},
      {418, L"サーバーとの通信に失敗しました。"},
  };
  CString text, error;
  for (const auto& c : cases) {
    server.SetFault(kReadingAction, StatusFault(c.status));
    EXPECT_FALSE(RequestSocialReadingText(L"T", &text, &error)) << c.status;
    EXPECT_EQ(CString(c.text), error) << c.status;
    // Called directly, the function gives the same text that the failed request reported.
    HttpStatusText(&error, c.status);
    EXPECT_EQ(CString(c.text), error);
  }
  HttpStatusText(nullptr, 500);  // no text wanted: nothing written

  // A closed connection and a stopped server fail with the transport's own message.
  Fault closed;
  closed.kind = Fault::Kind::CloseNoReply;
  // -1 keeps the fault in force until ClearFaults. With a count of 1 the second try would get a
  // normal answer and the request would succeed.
  closed.remaining = -1;  // the transport tries a dropped connection once more
  server.SetFault(kReadingAction, closed);
  error.Empty();
  EXPECT_FALSE(RequestSocialReadingText(L"T", &text, &error));
  EXPECT_FALSE(error.IsEmpty());
  // The wording comes from the system and may differ, so only its presence and its greatest length
  // are checked.
  EXPECT_LE(error.GetLength(), 255);
  server.ClearFaults();
  ByteBuffer body;
  // TearDown stops the server once more after this test, so Stop has to accept a second call.
  server.Stop();
  error.Empty();
  EXPECT_FALSE(HttpGetToMemory(base + L"slatehouse/logout.jsp", &body, &error));
  EXPECT_FALSE(error.IsEmpty());
  // A null address and one that cannot be parsed are both reported as failures by the return
  // value.
  EXPECT_FALSE(HttpPostMultipart(nullptr, nullptr, 0, nullptr, &error));
  EXPECT_FALSE(HttpPostMultipart(L"not a url", nullptr, 0, nullptr, &error));
}

TEST_F(SchoolClient, EmptyAndGarbageReplies) {
  // Three empty answers, one for each of the three ways of downloading below. Once they are used
  // up the same address serves the real picture again, which the nested download relies on.
  Fault empty = BodyFault("", 3);
  server.SetFault("slatehouse/files/distribution.png", empty);
  // Filled beforehand, so that an empty result proves that old content is thrown away.
  ByteBuffer body = {1, 2, 3};
  CString error = L"before";
  // An empty body is a success when read into memory but a failure for both kinds of file.
  ASSERT_TRUE(HttpGetToMemory(base + L"slatehouse/files/distribution.png", &body, &error));
  EXPECT_TRUE(body.empty());
  std::wstring target = tempFolder + L"pallv_empty_" + std::to_wstring(GetCurrentProcessId()) + L"\\x.bin";
  EXPECT_FALSE(HttpGetToFile(base + L"slatehouse/files/distribution.png", target.c_str(), &error));
  EXPECT_EQ(CString(L"before"), error);  // an empty body leaves the text as it was
  // The failed download must not leave an empty file at its target.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(target.c_str()));
  CString path = L"unchanged";
  EXPECT_FALSE(HttpGetToTempFile(base + L"slatehouse/files/distribution.png", &path, &error));
  EXPECT_EQ(CString(L"unchanged"), path);

  // The temporary file of a failed download is gone: nothing "tbl" is left behind.
  WIN32_FIND_DATAW found;
  // The pattern takes in each matching name in the temp folder, not just those of this test. The
  // count is 0 only if earlier downloads have been deleted too.
  HANDLE find = FindFirstFileW((tempFolder + L"tbl*").c_str(), &found);
  int leftovers = 0;
  if (find != INVALID_HANDLE_VALUE) {
    // FindFirstFileW has already delivered the first match, so it is counted before the next one
    // is asked for.
    do ++leftovers;
    while (FindNextFileW(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(0, leftovers);

  server.SetFault(kReadingAction, BodyFault("\xff\xfe garbage \x00\x01"));
  CString text;
  // The reply arrived with a good status, so the error is about its content and not the transport.
  EXPECT_FALSE(RequestSocialReadingText(L"T", &text, &error));
  EXPECT_EQ(CString(kTextBadReply), error);
  // A download into a folder that does not exist yet makes the folder.
  std::wstring nested = tempFolder + L"pallv_dl_" + std::to_wstring(GetCurrentProcessId()) + L"\\a\\b\\pict.png";
  ASSERT_TRUE(HttpGetToFile(base + L"slatehouse/files/distribution.png", nested.c_str(), &error));
  EXPECT_EQ("\x89PNG", FileBytes(nested.c_str()).substr(0, 4));
  // A folder that cannot be made (below a file) fails with the temporary-file text.
  std::wstring blocked = nested + L"\\below\\x.png";
  // The path runs through pict.png as if it were a folder. As that file exists, the folder cannot
  // be created.
  EXPECT_FALSE(HttpGetToFile(base + L"slatehouse/files/distribution.png", blocked.c_str(), &error));
  EXPECT_EQ(CString(kTextTempFileFailed), error);
}

TEST(SchoolClientHttps, PostsToAnHttpsBaseAreSentSecurely) {
  // A listener that takes the first bytes of one connection and hangs up: a secure request
  // opens with a TLS handshake record (byte 0x16), a plain one with "POST".
  int port = 0;
  SOCKET listener = ListenOnLoopback(2, port);
  // Checked before the thread starts. Leaving the test while the thread is still joinable would
  // end the whole program.
  ASSERT_NE(0, port);
  std::string first;
  volatile bool stop = false;
  // Every connection (the transport may try again) is read and hung up at once.
  std::thread taker([&] {
    while (!stop) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(listener, &set);
      // 50000 microseconds: the loop looks at "stop" at least about every 50 ms, so the join below
      // does not hang in accept.
      timeval tv = {0, 50000};
      // Winsock ignores the first argument of select, so 0 will do.
      if (select(0, &set, nullptr, nullptr, &tv) != 1) continue;
      SOCKET s = accept(listener, nullptr, nullptr);
      if (s == INVALID_SOCKET) continue;
      char bytes[16] = {};
      int n = recv(s, bytes, sizeof bytes, 0);
      // Only the first connection that sends something is kept; later tries are read and dropped.
      if (n > 0 && first.empty()) first.assign(bytes, n);
      closesocket(s);
    }
  });
  CString url;
  url.Format(L"https://127.0.0.1:%d/slatehouse/classworkstudent/paintboard-async.action", port);
  ByteBuffer body;
  AppendFinalBoundary(&body);
  CString error;
  // Fails in any case, since the listener hangs up without answering the handshake. What counts is
  // the first byte it received.
  EXPECT_FALSE(HttpPostMultipart(url, body.data(), body.size(), nullptr, &error));
  EXPECT_FALSE(error.IsEmpty());
  // The order matters: the thread has to be finished before its listener is closed and before
  // "first" is read here.
  stop = true;
  taker.join();
  closesocket(listener);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(0x16, static_cast<unsigned char>(first[0]));
}

TEST_F(SchoolClient, LogoutAndStatusReport) {
  // The clock is read before and after the call, so istime has to lie between the two, however
  // slow the request is.
  std::time_t before = std::time(nullptr);
  LogoutFromServer();
  RecordedRequest logout = Last();
  EXPECT_EQ("GET", logout.method);
  // A position of 0 means that the target begins with this text. The number behind the first "="
  // is then taken as seconds.
  ASSERT_EQ(0u, logout.target.find("/slatehouse/logout.jsp?istime="));
  long long istime = std::stoll(logout.target.substr(logout.target.find('=') + 1));
  EXPECT_GE(istime, static_cast<long long>(before));
  EXPECT_LE(istime, static_cast<long long>(std::time(nullptr)));

  size_t count = Count();
  SendClientStatus();  // no client id: nothing
  EXPECT_EQ(count, Count());
  SetPowerStatusReader([](SYSTEM_POWER_STATUS* s) -> BOOL {
    *s = {};
    // On battery with the charge unknown: Windows reports 255 for that, and the report carries "-"
    // in its place.
    s->ACLineStatus = 0;
    s->BatteryLifePercent = 255;
    return TRUE;
  });
  // With an id set, the same call that sent nothing above now sends a report.
  theTabletApp.m_clientId = L"T1";
  theTabletApp.m_version = L"2.0.0.5";
  SendClientStatus();
  EXPECT_EQ("/slatehouse/login-async.action?at=updateClientInfo&clientId=T1&batteryLevel=-&pallavineVersion=win_2.0.0.5",
            Last().target);
  EXPECT_EQ("GET", Last().method);
  SetPowerStatusReader([](SYSTEM_POWER_STATUS* s) -> BOOL {
    *s = {};
    // Still on battery but with a known charge, which appears in the address as a plain number.
    s->ACLineStatus = 0;
    s->BatteryLifePercent = 57;
    return TRUE;
  });
  SendClientStatus();
  EXPECT_EQ("/slatehouse/login-async.action?at=updateClientInfo&clientId=T1&batteryLevel=57&pallavineVersion=win_2.0.0.5",
            Last().target);
}

TEST(PowerStatus, TextsPerFlag) {
  // Flag 4 asks for the charge and flag 1 for the mains state, each as text; a charge of 255
  // becomes "-". The result is the mains state whichever flag is given, or -1 if the reader fails.
  struct {
    BOOL ok;
    BYTE ac, percent;
    int flag;
    int result;
    const wchar_t* text;
  } cases[] = {
      {TRUE, 0, 57, 4, 0, L"57"},  {TRUE, 0, 255, 4, 0, L"-"},  {TRUE, 1, 100, 1, 1, L"1"},
      {TRUE, 255, 255, 1, 255, L"255"}, {TRUE, 0, 3, 1, 0, L"0"}, {FALSE, 0, 0, 4, -1, L""},
  };
  for (const auto& c : cases) {
    // A lambda can turn into a plain function pointer only if it captures nothing. Static
    // variables can be used without a capture, so they carry the row's values into the reader.
    static SYSTEM_POWER_STATUS status;
    static BOOL ok;
    status = {};
    status.ACLineStatus = c.ac;
    status.BatteryLifePercent = c.percent;
    ok = c.ok;
    SetPowerStatusReader([](SYSTEM_POWER_STATUS* s) -> BOOL {
      *s = status;
      return ok;
    });
    // Filled beforehand: the row with the failing reader expects an empty text, so the old one
    // must be wiped even then.
    CString text = L"old";
    EXPECT_EQ(c.result, GetPowerStatusText(&text, c.flag));
    EXPECT_EQ(CString(c.text), text);
  }
  // This test has no fixture, so there is no TearDown to take the reader out again.
  SetPowerStatusReader(nullptr);
}
