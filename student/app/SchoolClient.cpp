/*
 * Carries the student program's traffic with the school server over WinINet. Each action request
 * starts a multipart body, adds its parts, posts it through PostAction and picks values out of the
 * JSON reply; pictures and strokes named there are then fetched with the GET functions. Low-level
 * helpers throw InternetError, and the public transfer functions turn it into false and an error
 * text. Addresses are built on the application object's base address, read anew for each request.
 */
#include "student/app/SchoolClient.h"

#include <shlobj.h>
#include <wininet.h>

#include <ctime>
#include <cwchar>
#include <exception>
#include <string>

#include "classlib/app.h"
#include "classlib/html.h"
#include "student/app/AtomicFile.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"

// The header, each part and the closing line are all formatted from this one constant, because the
// server splits the body by it. Delimiter lines put two more hyphens in front.
const wchar_t MultipartBoundary[] = L"-201207tabletclient";
const wchar_t kTextBadReply[] = L"サーバから正しいデータを取得できませんでした。";
const wchar_t kTextTempFileFailed[] = L"一時ファイルの作成に失敗しました。";
const wchar_t kTextNoCorrection[] = L"添削データが用意されていません。";
const wchar_t kTextNoMarks[] = L"マーク情報はありません。";

namespace {

const DWORD kContext = 1;
const wchar_t kPaintboardAction[] = L"slatehouse/classworkstudent/paintboard-async.action";
const wchar_t kSocialReadingAction[] = L"slatehouse/classworkstudent/social-reading-async.action";
const wchar_t kHomeworkAction[] = L"slatehouse/classworkstudent/homework-async.action";
const wchar_t kHomeworkEndAction[] = L"slatehouse/classworkstudent/homework-end.action";

// Null means the system's own reader; GetPowerStatusText makes that choice on each call.
PowerStatusReader g_powerStatus = nullptr;

// A failed transport call, carried to the operation's one catch as the class library's
// internet exceptions are.
struct InternetError {
  DWORD code;
};

// WinINet's own codes have their texts in wininet.dll, the rest in the system's table. A code
// found in neither gets the general communication failure text, so the result is not empty.
CString InternetErrorText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             ::GetModuleHandleW(L"wininet.dll"), code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  CString message;
  if (n && text) message = CString(text, static_cast<int>(n));
  if (text) ::LocalFree(text);
  // System messages end in a line break, which would show in a message box.
  message.TrimRight();
  if (message.IsEmpty()) HttpStatusText(&message, 0);
  return message.Left(255);
}

// One handle of the transport, closed on every path.
class NetHandle {
 public:
  explicit NetHandle(HINTERNET handle = nullptr) : m_handle(handle) {}
  ~NetHandle() {
    if (m_handle) ::InternetCloseHandle(m_handle);
  }
  // Not copyable, since two owners would close the same handle twice.
  NetHandle(const NetHandle&) = delete;
  NetHandle& operator=(const NetHandle&) = delete;
  HINTERNET Get() const { return m_handle; }
  void Reset(HINTERNET handle) {
    if (m_handle) ::InternetCloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HINTERNET m_handle;
};

// Reads the last error at once, before another call can change it. Wrapping each opening call lets
// callers go on without a null check.
HINTERNET Check(HINTERNET handle) {
  if (!handle) throw InternetError{::GetLastError()};
  return handle;
}

// One session per request: the application's name as agent, the system's proxy
// settings, the time-outs of the student program.
HINTERNET OpenSession() {
  // The handle is unowned until the caller puts it into a NetHandle, so nothing that throws may
  // come between here and the return.
  HINTERNET session = Check(::InternetOpenW(AfxGetAppName(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  DWORD connect = 120000, send = 150000, receive = 150000;
  ::InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
  ::InternetSetOptionW(session, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send);
  ::InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
  ::InternetSetOptionW(session, INTERNET_OPTION_DATA_SEND_TIMEOUT, &send, sizeof send);
  ::InternetSetOptionW(session, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &receive, sizeof receive);
  return session;
}

DWORD QueryStatus(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  // 0 is no HTTP status, so an unreadable one fails the callers' test for 200 and ends as the
  // general failure text.
  if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
  return status;
}

// The reply's Content-Length, -1 when it has none.
long long QueryContentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  // Asked for as text, not as a 32-bit number, so lengths above 4 GB survive.
  if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text, &end, 10);
  // end equals text when no digit was read; that and a negative number count as no length.
  return end != text && value >= 0 ? value : -1;
}

// A GET of the transport, opened and answered 200; another status goes to the error text
// and leaves the handle empty.
bool OpenGet(LPCTSTR url, NetHandle* session, NetHandle* request, CString* error) {
  // The session must exist before the request opened from it. Callers declare the session handle
  // first, so the request is closed first when both go out of scope.
  session->Reset(OpenSession());
  // The flags keep the local cache out of both reading and writing, so each call gets the server's
  // present answer.
  request->Reset(Check(::InternetOpenUrlW(
      session->Get(), url, nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_BINARY, kContext)));
  const DWORD status = QueryStatus(request->Get());
  if (status != 200) {
    HttpStatusText(error, status);
    return false;
  }
  return true;
}

void ReadAll(HINTERNET request, ByteBuffer* out, DWORD block) {
  std::vector<BYTE> chunk(block);
  for (;;) {
    DWORD read = 0;
    // A successful read of 0 bytes marks the end of the body, while a failed call throws. Bytes
    // read before the failure stay in the buffer.
    if (!::InternetReadFile(request, chunk.data(), block, &read)) throw InternetError{::GetLastError()};
    if (read == 0) break;
    out->insert(out->end(), chunk.begin(), chunk.begin() + read);
  }
}

void AppendUtf8(ByteBuffer* buffer, const CString& text) {
  std::string bytes = replies::EncodeUtf8(std::wstring(text.GetString()));
  buffer->insert(buffer->end(), bytes.begin(), bytes.end());
}

// Joined straight in front of paths such as "slatehouse/logout.jsp", so its text has to end with a
// slash.
CString Base() { return theTabletApp.GetBaseUrl(); }

CString Decode(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return CString(text.c_str(), static_cast<int>(text.size()));
}

// "at" and "encId" first, as every student action expects.
ByteBuffer StartBody(LPCTSTR at, LPCTSTR encId) {
  // The body is left open: more parts may follow, and the closing boundary must be added before it
  // is sent.
  ByteBuffer body;
  AppendTextPart(&body, _T("at"), at);
  AppendTextPart(&body, _T("encId"), encId);
  return body;
}

// Closes the caller's body in place, so all parts must be in it beforehand and the same buffer
// cannot be posted a second time.
bool PostAction(LPCTSTR action, ByteBuffer* body, ByteBuffer* reply, CString* error) {
  AppendFinalBoundary(body);
  CString url = Base() + action;
  return HttpPostMultipart(url, body->data(), body->size(), reply, error);
}

bool FindKey(const ByteBuffer& reply, LPCTSTR key, CString* out) {
  // The search takes the key with its quotation marks. An empty value gives false, just like a
  // missing key.
  CString quoted;
  quoted.Format(_T("\"%s\""), key);
  return FindJsonString(reply.data(), reply.size(), quoted, out);
}

BOOL SystemPowerStatus(SYSTEM_POWER_STATUS* status) { return ::GetSystemPowerStatus(status); }

CString MultipartHeader() {
  CString header;
  header.Format(_T("Content-Type: multipart/form-data; charset=utf-8; boundary=%s\r\n"), MultipartBoundary);
  return header;
}

// A POST request of the transport, opened and not yet sent; false (error text set) when the
// address cannot be read.
bool OpenPost(LPCTSTR url, NetHandle* session, NetHandle* connection, NetHandle* request, CString* error) {
  DWORD service = 0;
  CString server, object;
  INTERNET_PORT port = 0;
  if (!AfxParseURL(url, service, server, object, port)) {
    HttpStatusText(error, 0);
    return false;
  }
  // Session, connection and request are opened in this order because each comes from the one
  // before. Callers declare the handles in the same order, so they are closed in reverse.
  session->Reset(OpenSession());
  connection->Reset(
      Check(::InternetConnectW(session->Get(), server, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, kContext)));
  // An https base address posts as securely as it reads.
  DWORD flags = INTERNET_FLAG_EXISTING_CONNECT;
  if (service == AFX_INET_SERVICE_HTTPS) flags |= INTERNET_FLAG_SECURE;
  request->Reset(
      Check(::HttpOpenRequestW(connection->Get(), L"POST", object, nullptr, nullptr, nullptr, flags, kContext)));
  return true;
}

// Ends with the blank line that separates headers from content, so the file's bytes must follow
// directly, and then a line break.
void AppendFilePartHeader(ByteBuffer* part, LPCTSTR name, LPCTSTR fileName) {
  CString header;
  header.Format(_T("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\nContent-Type: ")
                _T("application/octet-stream; charset=ISO-8859-1\r\nContent-Transfer-Encoding: binary\r\n\r\n"),
                MultipartBoundary, name, fileName);
  AppendUtf8(part, header);
}

}  // namespace

// Callers that don't want a text pass null, as the logout and status calls do.
void SetErrorText(CString* error, const CString& text) {
  if (error) *error = text;
}

// Status 0 is used throughout for failures without an HTTP status; it falls to the default text,
// as do unlisted codes.
void HttpStatusText(CString* error, DWORD status) {
  switch (status) {
    case 400: SetErrorText(error, _T("要求の内容が不明です。")); break;
    case 404: SetErrorText(error, _T("要求された URL が見つかりません。")); break;
    case 405: SetErrorText(error, _T("要求された方法は、サーバーでサポートされていません。")); break;
    case 500: SetErrorText(error, _T("原因不明のサーバーエラーが発生しました。")); break;
    case 503: SetErrorText(error, _T("サーバー容量の限界です。")); break;
    default: SetErrorText(error, _T("サーバーとの通信に失敗しました。")); break;
  }
}

bool HttpGetToMemory(LPCTSTR url, ByteBuffer* out, CString* error) {
  if (!url) {
    HttpStatusText(error, 0);
    return false;
  }
  try {
    NetHandle session, request;
    if (!OpenGet(url, &session, &request, error)) return false;
    // Cleared only after a 200, so a refused request leaves the old contents. The buffer is
    // meaningful only when the function returns true.
    out->clear();
    ReadAll(request.Get(), out, 8192);
    // A connection that closes early can end with a successful empty read.
    const long long expected = QueryContentLength(request.Get());
    // With a stated length of 1000 and 600 bytes received, the reply is refused. Without a length
    // there is nothing to compare, and what came is accepted.
    if (expected >= 0 && static_cast<long long>(out->size()) < expected) {
      out->clear();
      HttpStatusText(error, 0);
      return false;
    }
    return true;
  } catch (const InternetError& e) {
    SetErrorText(error, InternetErrorText(e.code));
  } catch (const std::exception& e) {
    SetErrorText(error, CString(e.what()));
  }
  return false;
}

bool HttpGetToFile(LPCTSTR url, LPCTSTR path, CString* error, const TransferProgress& progress) {
  if (!url || !path) {
    HttpStatusText(error, 0);
    return false;
  }
  try {
    NetHandle session, request;
    if (!OpenGet(url, &session, &request, error)) return false;
    CString folder(path);
    int slash = folder.ReverseFind(_T('\\'));
    // A path without a folder part, or with its only backslash in front, needs no folder made.
    if (slash > 0) {
      folder = folder.Left(slash);
      int result = ::SHCreateDirectoryExW(nullptr, folder, nullptr);
      DWORD attributes = ::GetFileAttributesW(folder);
      bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      // "Already exists" may name a file in the way: only a real folder will do.
      if (result != ERROR_SUCCESS && !isFolder) {
        SetErrorText(error, kTextTempFileFailed);
        return false;
      }
    }
    const long long expected = QueryContentLength(request.Get());
    // A total of 0 tells the progress callback that the size is unknown.
    const uint64_t total = expected > 0 ? static_cast<uint64_t>(expected) : 0;
    // The write callback can only answer true or false, so it leaves its reason and error code
    // here for the code after it.
    enum class Failure { None, Network, Empty, Short, Disk } failure = Failure::None;
    DWORD code = 0;
    std::vector<BYTE> block(64 * 1024);
    const bool ok = WriteFileAtomically(std::wstring(path), [&](const AtomicFileWrite& write) {
      uint64_t done = 0;
      for (;;) {
        DWORD read = 0;
        if (!::InternetReadFile(request.Get(), block.data(), static_cast<DWORD>(block.size()), &read)) {
          code = ::GetLastError();
          failure = Failure::Network;
          return false;
        }
        if (read == 0) break;
        if (!write(block.data(), read)) {
          code = ::GetLastError();
          failure = Failure::Disk;
          return false;
        }
        done += read;
        if (progress) progress(done, total);
      }
      // An empty body or one cut short replaces nothing.
      if (expected >= 0 && done < static_cast<uint64_t>(expected)) {
        failure = Failure::Short;
        return false;
      }
      if (done == 0) {
        failure = Failure::Empty;
        return false;
      }
      return true;
    });
    if (ok) return true;
    if (failure == Failure::Empty) return false;  // nothing to say: the error text stays
    // No recorded reason means the transfer itself did not fail, so the error comes from the file
    // writing around it.
    if (failure == Failure::None) code = ::GetLastError();
    if (failure == Failure::Short)
      HttpStatusText(error, 0);
    else
      SetErrorText(error, InternetErrorText(code));
    return false;
  } catch (const InternetError& e) {
    SetErrorText(error, InternetErrorText(e.code));
  } catch (const std::exception& e) {
    SetErrorText(error, CString(e.what()));
  }
  return false;
}

// *outPath is set only after a complete download; on failure the temporary file is deleted. On
// success the file is left to the caller.
bool HttpGetToTempFile(LPCTSTR url, CString* outPath, CString* error) {
  LPCTSTR temp = theTabletApp.MakeTempPath(_T("tbl"), nullptr, 0);
  if (!temp) {
    SetErrorText(error, kTextTempFileFailed);
    return false;
  }
  CString path(temp);
  if (!HttpGetToFile(url, path, error)) {
    ::DeleteFileW(path);
    return false;
  }
  *outPath = path;
  return true;
}

// A null address fails without touching the error text. With a null reply only the status counts
// and the body is not read.
bool HttpPostMultipart(LPCTSTR url, const BYTE* body, size_t length, ByteBuffer* reply, CString* error) {
  if (!url) return false;
  DWORD status = 0;
  try {
    NetHandle session, connection, request;
    if (!OpenPost(url, &session, &connection, &request, error)) return false;
    const CString header = MultipartHeader();
    // Sends header and body in one call, so the whole body must already be in memory;
    // SendHomeworkFile streams large files instead. The cast is needed because the API takes a
    // non-const pointer.
    if (!::HttpSendRequestW(request.Get(), header, static_cast<DWORD>(header.GetLength()),
                            const_cast<BYTE*>(body), static_cast<DWORD>(length)))
      throw InternetError{::GetLastError()};
    status = QueryStatus(request.Get());
    if (status != 200) {
      HttpStatusText(error, status);
      return false;
    }
    if (reply) {
      reply->clear();
      ReadAll(request.Get(), reply, 1024);
    }
    return true;
  } catch (const InternetError& e) {
    SetErrorText(error, InternetErrorText(e.code));
  } catch (const std::exception& e) {
    SetErrorText(error, CString(e.what()));
  }
  return false;
}

// A null value is sent as a part with empty content, not left out.
void AppendTextPart(ByteBuffer* part, LPCTSTR name, LPCTSTR value) {
  CString text;
  text.Format(_T("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\nContent-Type: text/plain; ")
              _T("charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n%s\r\n"),
              MultipartBoundary, name, value ? value : _T(""));
  AppendUtf8(part, text);
}

void AppendFilePart(ByteBuffer* part, LPCTSTR name, LPCTSTR fileName, const BYTE* bytes, size_t length) {
  AppendFilePartHeader(part, name, fileName);
  // Null bytes still produce the part, with its name and no content.
  if (bytes) part->insert(part->end(), bytes, bytes + length);
  // This line break belongs to the delimiter that follows, not to the file, so the server does not
  // count it as content.
  part->push_back('\r');
  part->push_back('\n');
}

void AppendFinalBoundary(ByteBuffer* part) {
  CString text;
  text.Format(_T("--%s--\r\n"), MultipartBoundary);
  AppendUtf8(part, text);
}

bool FindJsonString(const BYTE* reply, size_t length, LPCTSTR quotedKey, CString* out) {
  out->Empty();
  std::string value;
  if (!replies::FindJsonString(reply, length, replies::EncodeUtf8(quotedKey), &value)) return false;
  *out = Decode(value);
  return !out->IsEmpty();
}

// Adds to the vector without clearing it, so a caller that reuses one must empty it first.
bool ParseMarksArray(const BYTE* reply, size_t length, std::vector<CString>* marks) {
  std::vector<std::string> texts;
  if (!replies::ParseMarksArray(reply, length, &texts)) return false;
  for (const std::string& text : texts) marks->push_back(Decode(text));
  return true;
}

bool Utf8ToString(const char* utf8, CString* out) {
  out->Empty();
  if (!utf8) return false;
  *out = Decode(utf8);
  return true;
}

CString TrimLeadingSlash(const CString& text) {
  return CString(replies::TrimLeadingSlash(std::wstring(text.GetString())).c_str());
}

// A reply without a picture is still a success and leaves *picture empty. Otherwise *picture is a
// temporary file when download is set, or the full address when it is not.
bool RequestDistributionImg(LPCTSTR encId, CString* picture, bool download, bool* centred, CString* error) {
  picture->Empty();
  if (centred) *centred = false;
  ByteBuffer body = StartBody(_T("getDistributionImg"), encId), reply;
  if (!PostAction(kPaintboardAction, &body, &reply, error)) return false;
  CString path, align;
  if (FindKey(reply, _T("distributionImgPath"), &path)) {
    CString address = Base() + TrimLeadingSlash(path);
    if (download) {
      if (!HttpGetToTempFile(address, picture, error)) return false;
    } else {
      *picture = address;
    }
  }
  // Exactly "center" counts; a missing or different value gives false.
  if (centred) *centred = FindKey(reply, _T("distributionImgAlign"), &align) && align == _T("center");
  return true;
}

bool SendStudentPaintData(LPCTSTR encId, bool stroke, const BYTE* data, size_t length, const BYTE* background,
                          size_t backgroundLength, LPCTSTR colourText, CString* confirmUrl, CString* error) {
  // The stroke flag must pick the action here and the part name below together, so that the two
  // agree.
  ByteBuffer body = StartBody(stroke ? _T("sendStudentStkData") : _T("sendStudentPaintData"), encId), reply;
  if (stroke)
    AppendFilePart(&body, _T("studentStrokeData"), _T("paint.stroke"), data, length);
  else
    AppendFilePart(&body, _T("studentPaintData"), _T("paint.png"), data, length);
  // Colour and background are optional, and their parts are left out when there is nothing to
  // send.
  if (colourText && *colourText) AppendTextPart(&body, _T("bkColor"), colourText);
  if (backgroundLength > 0) AppendFilePart(&body, _T("studentBgImage"), _T("pictimg.png"), background, backgroundLength);
  if (!PostAction(kPaintboardAction, &body, &reply, error)) return false;
  CString uri;
  if (!FindKey(reply, _T("confirmUri"), &uri)) {
    SetErrorText(error, kTextBadReply);
    return false;
  }
  // The server names the confirmation page relative to the classworkstudent folder, so that folder
  // is put in front: "check.action" becomes the base address plus
  // "slatehouse/classworkstudent/check.action".
  confirmUrl->Format(_T("%sslatehouse/classworkstudent/%s"), Base().GetString(), TrimLeadingSlash(uri).GetString());
  return true;
}

bool RequestExbExt(LPCTSTR encId, int taskType, CString* picture, bool download, bool* centred, CString* strokeFile,
                   CString* colourText, CString* error) {
  // Emptied up front, so what the reply lacks stays empty. The picture may already be set when the
  // stroke download fails, so the outputs count only when the function returns true.
  picture->Empty();
  strokeFile->Empty();
  colourText->Empty();
  if (centred) *centred = false;
  ByteBuffer body = StartBody(_T("getExbExt"), encId), reply;
  if (!PostAction(kPaintboardAction, &body, &reply, error)) return false;
  replies::JsonObjectReader reader(reply.data(), reply.size());
  std::string text;
  const CString base = Base();
  if (reader.Text("distributionImgPath", &text)) {
    CString value = Decode(text);
    CString address = base + TrimLeadingSlash(value);
    // An empty path means no picture; without this test the base address itself would be
    // downloaded.
    if (!value.IsEmpty()) {
      if (download) {
        CString temp;
        if (!HttpGetToTempFile(address, &temp, error)) return false;
        if (taskType == 2) {
          // The copy keeps the picture's own name beside the download; a name that is not a
          // plain file name could place it anywhere.
          std::wstring name = replies::LastPathComponent(std::wstring(address.GetString()));
          if (!replies::IsPlainFileName(name)) {
            SetErrorText(error, kTextBadReply);
            return false;
          }
          // Keeps the temporary file's folder and swaps the name: a download "C:\t\tbl1.tmp" of
          // "a.png" is copied to "C:\t\a.png". An earlier copy of that name is overwritten.
          CString copy = temp.Left(temp.ReverseFind(_T('\\')) + 1) + name.c_str();
          ::CopyFileW(temp, copy, FALSE);
          *picture = copy;
        } else {
          *picture = temp;
        }
      } else {
        *picture = address;
      }
    }
  }
  if (centred) *centred = reader.Text("distributionImgAlign", &text) && text == "center";
  if (reader.Text("studentDataPath", &text)) {
    // The reply names a ".stroke" file, but the address requested ends in ".stk": "work/a.stroke"
    // is fetched as "work/a.stk".
    CString value = CString(replies::ReplaceAll(std::wstring(Decode(text).GetString()), L".stroke", L".stk").c_str());
    CString address = base + TrimLeadingSlash(value);
    if (download) {
      if (!HttpGetToTempFile(address, strokeFile, error)) return false;
    } else {
      *strokeFile = address;
    }
  }
  if (reader.Text("bkColor", &text)) *colourText = Decode(text);
  return true;
}

bool RequestSocialReadingText(LPCTSTR encId, CString* text, CString* error) {
  ByteBuffer body = StartBody(_T("getText"), encId), reply;
  if (!PostAction(kSocialReadingAction, &body, &reply, error)) return false;
  // The text is required: a missing or empty one makes the whole request fail.
  if (!FindKey(reply, _T("deliveryText"), text)) {
    SetErrorText(error, kTextBadReply);
    return false;
  }
  return true;
}

bool RequestTxmExt(LPCTSTR encId, CString* text, std::vector<CString>* marks, CString* error) {
  ByteBuffer body = StartBody(_T("getTxmExt"), encId), reply;
  if (!PostAction(kSocialReadingAction, &body, &reply, error)) return false;
  if (!FindKey(reply, _T("deliveryText"), text)) {
    SetErrorText(error, kTextBadReply);
    return false;
  }
  // Missing marks do not fail the request, as the text has already arrived. The error text can
  // therefore be set although the function returns true, so check the result first.
  if (!ParseMarksArray(reply.data(), reply.size(), marks)) SetErrorText(error, kTextNoMarks);
  return true;
}

bool SendMarks(LPCTSTR encId, const std::vector<CString>& marks, LPCTSTR comment, CString* confirmUrl,
               CString* error) {
  ByteBuffer body = StartBody(_T("sendMark"), encId), reply;
  // Every mark becomes a part of the same name, in the vector's order; an empty vector sends none.
  for (const CString& mark : marks) AppendTextPart(&body, _T("marks"), mark);
  // Null leaves the comment out, while an empty comment is still sent as an empty part.
  if (comment) AppendTextPart(&body, _T("userText"), comment);
  if (!PostAction(kSocialReadingAction, &body, &reply, error)) return false;
  CString uri;
  if (!FindKey(reply, _T("confirmUri"), &uri)) {
    SetErrorText(error, kTextBadReply);
    return false;
  }
  confirmUrl->Format(_T("%sslatehouse/classworkstudent/%s"), Base().GetString(), TrimLeadingSlash(uri).GetString());
  return true;
}

bool RequestHomework(LPCTSTR encId, CString* type, CString* clientPath, CString* serverFile, CString* correctionFile,
                     CString* error) {
  ByteBuffer body = StartBody(_T("getHomework"), encId), reply;
  if (!PostAction(kHomeworkAction, &body, &reply, error)) return false;
  replies::HomeworkOrder order;
  // The reader gets the data folder and base address because the order it fills holds a client
  // path and server files. The four outputs are copied before the result is judged, so they are
  // set even when it is a failure.
  replies::HomeworkResult result =
      replies::ReadHomeworkReply(reply.data(), reply.size(), std::wstring(theTabletApp.m_dataFolder.GetString()),
                                 std::wstring(Base().GetString()), &order);
  *type = order.type.c_str();
  *clientPath = order.clientPath.c_str();
  *serverFile = order.serverFile.c_str();
  *correctionFile = order.correctionFile.c_str();
  if (result == replies::HomeworkResult::NoCorrection) {
    SetErrorText(error, kTextNoCorrection);
    return false;
  }
  if (result != replies::HomeworkResult::Ok) {
    SetErrorText(error, kTextBadReply);
    return false;
  }
  return true;
}

// Streams the file in blocks so its size does not decide the memory used. The order is fixed:
// measure the file, announce the total, send head, file and tail, end the request, then read the
// status.
bool SendHomeworkFile(LPCTSTR encId, LPCTSTR path, bool stroke, CString* error, LPCTSTR base,
                      const TransferProgress& progress) {
  try {
    // Sharing for reading only keeps others from opening the file to write during the transfer, so
    // the size measured below stays true. A file already open for writing is refused here.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      SetErrorText(error, InternetErrorText(::GetLastError()));
      return false;
    }
    // Closes the file on every way out, including the throws below.
    struct FileCloser {
      HANDLE h;
      ~FileCloser() { ::CloseHandle(h); }
    } closer{file};
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(file, &size)) {
      SetErrorText(error, InternetErrorText(::GetLastError()));
      return false;
    }
    // The part around the file's bytes; only these small pieces are held.
    CString name(path);
    // Only the name after the last backslash is sent, not the student's folders. Without a
    // backslash, ReverseFind gives -1 and the whole text is kept.
    name = name.Mid(name.ReverseFind(_T('\\')) + 1);
    ByteBuffer head = StartBody(stroke ? _T("sendStudentStrokeData") : _T("sendStudentImageData"), encId);
    AppendFilePartHeader(&head, _T("studentData"), name);
    // Starts with the line break that ends the file part; the closing boundary follows it.
    ByteBuffer tail = {'\r', '\n'};
    AppendFinalBoundary(&tail);
    const uint64_t fileBytes = static_cast<uint64_t>(size.QuadPart);
    const uint64_t total = head.size() + fileBytes + tail.size();
    // The total is announced in a 32-bit field, so a larger body would be declared with a wrong
    // length. Head and tail count as well, not just the file.
    if (total > 0xFFFFFFFFull) {
      SetErrorText(error, InternetErrorText(ERROR_FILE_TOO_LARGE));
      return false;
    }
    // A given base replaces the application's address and must likewise end with a slash.
    const CString url = (base ? CString(base) : Base()) + kHomeworkAction;
    NetHandle session, connection, request;
    if (!OpenPost(url, &session, &connection, &request, error)) return false;
    const CString header = MultipartHeader();
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof buffers;
    buffers.lpcszHeader = header;
    buffers.dwHeadersLength = static_cast<DWORD>(header.GetLength());
    // Announces the body's full length before the first byte, so exactly head, file and tail must
    // follow.
    buffers.dwBufferTotal = static_cast<DWORD>(total);
    if (!::HttpSendRequestExW(request.Get(), &buffers, nullptr, 0, kContext)) throw InternetError{::GetLastError()};
    // InternetWriteFile may take fewer bytes than offered, so the rest is offered again. A success
    // with 0 bytes written would repeat forever and is treated as a failure.
    auto send = [&](const BYTE* bytes, size_t length) {
      while (length > 0) {
        DWORD written = 0;
        if (!::InternetWriteFile(request.Get(), bytes, static_cast<DWORD>(length), &written) || written == 0)
          throw InternetError{::GetLastError()};
        bytes += written;
        length -= written;
      }
    };
    send(head.data(), head.size());
    std::vector<BYTE> block(64 * 1024);
    uint64_t sent = 0;
    while (sent < fileBytes) {
      // Never asks for more than the measured size: a file of 150000 bytes is read as 65536, 65536
      // and 18928. Bytes beyond that would break the announced total.
      const DWORD want = static_cast<DWORD>(fileBytes - sent < block.size() ? fileBytes - sent : block.size());
      DWORD read = 0;
      const BOOL readOk = ::ReadFile(file, block.data(), want, &read, nullptr);
      // A successful read of 0 bytes means the file ended before its measured size; it is reported
      // as an end-of-file error.
      if (!readOk || read == 0) {
        // The request is dropped unfinished: the server never sees a whole body.
        const DWORD code = readOk ? ERROR_HANDLE_EOF : ::GetLastError();
        SetErrorText(error, InternetErrorText(code));
        return false;
      }
      send(block.data(), read);
      sent += read;
      // Counts the file's bytes alone, so the last call reports sent equal to fileBytes. An empty
      // file skips the loop and gives no progress call.
      if (progress) progress(sent, fileBytes);
    }
    send(tail.data(), tail.size());
    // Must come after the last write and before the status query, since it completes the request
    // and lets the reply be read.
    if (!::HttpEndRequestW(request.Get(), nullptr, 0, kContext)) throw InternetError{::GetLastError()};
    const DWORD status = QueryStatus(request.Get());
    if (status != 200) {
      HttpStatusText(error, status);
      return false;
    }
    return true;
  } catch (const InternetError& e) {
    SetErrorText(error, InternetErrorText(e.code));
  } catch (const std::exception& e) {
    SetErrorText(error, CString(e.what()));
  } catch (...) {
    // The progress callback is the caller's code and may throw other types; they end here as a
    // general failure.
    HttpStatusText(error, 0);
  }
  return false;
}

// Only builds the address and the body, already closed, and leaves the sending to the caller.
// Unlike the other actions this one has no "at" part.
void BuildHomeworkEndRequest(LPCTSTR encId, CString* url, ByteBuffer* body) {
  *url = Base() + kHomeworkEndAction;
  body->clear();
  AppendTextPart(body, _T("encId"), encId);
  AppendFinalBoundary(body);
}

void LogoutFromServer() {
  CString url;
  // The current time in seconds makes the address differ from one logout to the next.
  url.Format(_T("%sslatehouse/logout.jsp?istime=%ld"), Base().GetString(), static_cast<long>(std::time(nullptr)));
  CString path;
  // The reply's content is not used, and the null error keeps a failed logout silent.
  HttpGetToTempFile(url, &path, nullptr);
}

void SendClientStatus() {
  // Without a client id the server could not tell whose status this is, so nothing is sent.
  if (theTabletApp.m_clientId.IsEmpty()) return;
  CString battery;
  // Flag 4 asks for the battery level. If the power status cannot be read, the text stays empty
  // and the address carries an empty level.
  GetPowerStatusText(&battery, 4);
  CString url;
  url.Format(_T("%sslatehouse/login-async.action?at=updateClientInfo&clientId=%s&batteryLevel=%s&pallavineVersion=win_%s"),
             Base().GetString(), theTabletApp.m_clientId.GetString(), battery.GetString(),
             theTabletApp.m_version.GetString());
  CString path;
  HttpGetToTempFile(url, &path, nullptr);
}

// The flag selects only the text: 1 gives the mains state, 4 the battery percentage, another value
// leaves it empty. The result is the mains state for every flag, or -1 when the status cannot be
// read.
int GetPowerStatusText(CString* out, int flag) {
  out->Empty();
  SYSTEM_POWER_STATUS status = {};
  if (!(g_powerStatus ? g_powerStatus : SystemPowerStatus)(&status)) return -1;
  if (flag == 1) {
    out->Format(_T("%d"), status.ACLineStatus);
  } else if (flag == 4) {
    // Windows reports 255 for an unknown level, for instance on a machine without a battery; a
    // dash is shown instead of a false percentage.
    if (status.BatteryLifePercent == 255)
      *out = _T("-");
    else
      out->Format(_T("%d"), status.BatteryLifePercent);
  }
  return status.ACLineStatus;
}

// Null brings the system's reader back.
void SetPowerStatusReader(PowerStatusReader reader) { g_powerStatus = reader; }
