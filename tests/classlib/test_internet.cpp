// The WinINet classes: address splitting, a POST and its reply read back from the
// stand-in school server, a request's own time limit, and a refused connection thrown as
// CInternetException.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "classlib/internet.h"
#include "standin/schoolserver/SchoolServer.h"
#include "support/loopback_port.h"

TEST(Internet, ParseUrlSplitsServerPortAndObject) {
  struct Case {
    const char* url;
    BOOL ok;
    // A scheme that is not accepted, or none at all, gives AFX_INET_SERVICE_UNK. With a good
    // scheme but a bad host or port the call fails too, yet still reports the HTTP service.
    DWORD service;
    const char* server;
    const char* object;
    INTERNET_PORT port;
  } cases[] = {
      {"http://127.0.0.1:8880/slatehouse/a.action;jsessionid=AB?x=1", TRUE, AFX_INET_SERVICE_HTTP, "127.0.0.1",
       "/slatehouse/a.action;jsessionid=AB?x=1", 8880},
      {"HTTP://school/", TRUE, AFX_INET_SERVICE_HTTP, "school", "/", 80},
      {"https://school", TRUE, AFX_INET_SERVICE_HTTPS, "school", "/", 443},
      {"http://user@school:81/p", TRUE, AFX_INET_SERVICE_HTTP, "school", "/p", 81},
      {"ftp://school/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
      {"school/path", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
      {"http://:80/", FALSE, AFX_INET_SERVICE_HTTP, "", "", 0},
      {"http://school:99999/", FALSE, AFX_INET_SERVICE_HTTP, "", "", 0},
      {"http://school:8x/", FALSE, AFX_INET_SERVICE_HTTP, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // 99 and, below, port 1 are values that no row expects, so an output left unwritten shows up
    // as a mismatch.
    DWORD service = 99;
    CString server, object;
    INTERNET_PORT port = 1;
    EXPECT_EQ(c.ok, AfxParseURL(c.url, service, server, object, port));
    EXPECT_EQ(c.service, service);
    // After a failure only the service is compared; the server, object and port in those rows are
    // placeholders.
    if (!c.ok) continue;
    EXPECT_STREQ(c.server, server.GetString());
    EXPECT_STREQ(c.object, object.GetString());
    EXPECT_EQ(c.port, port);
  }
}

TEST(Internet, PostReadsStatusAndReplyInPieces) {
  standin::SchoolServer server;
  ASSERT_TRUE(server.Start(0));
  server.AddAccount({"t01", "pw", "t01", "name", 1, 1, true});
  CInternetSession session("classlib test");
  EXPECT_TRUE(session.SetOption(INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, 600000));
  CHttpConnection* connection = session.GetHttpConnection("127.0.0.1", server.Port());
  CHttpFile* file = connection->OpenRequest("POST", "/slatehouse/login-async.action", nullptr, 1, nullptr, nullptr,
                                            INTERNET_FLAG_NO_COOKIES);
  std::string body = "at=getTeacherList";
  // The length goes along with the pointer, so exactly the 17 characters of the body are sent,
  // without the terminating zero.
  EXPECT_TRUE(file->SendRequest(CString("Content-type: application/x-www-form-urlencoded"), &body[0],
                                static_cast<DWORD>(body.size())));
  DWORD status = 0;
  EXPECT_TRUE(file->QueryInfoStatusCode(status));
  EXPECT_EQ(200u, status);
  std::string reply;
  // Smaller than the 16 characters searched for below, so the match can only be found if the
  // pieces are joined in order and without gaps.
  char piece[7];
  // Read returns the number of bytes it stored and 0 at the end. The piece has no terminator,
  // hence the append by count.
  for (UINT got; (got = file->Read(piece, sizeof piece)) > 0;) reply.append(piece, got);
  EXPECT_NE(std::string::npos, reply.find("\"userCode\":\"t01\""));
  file->Close();
  // The caller owns both objects. They go in the reverse order of their making: request,
  // connection, and at the end of the scope the session.
  delete file;
  delete connection;
  auto requests = server.Requests();
  // Asserted rather than expected, because the lines below index the first request.
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("classlib test", requests[0].Header("User-Agent"));
  EXPECT_EQ(body, requests[0].body);
}

namespace {

// Wine's ntdll exports wine_get_version and that of Windows does not. The DLL is loaded in every
// Windows process, so its handle can be asked for without loading it.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

// A server that takes the request and never answers: the request's receive limit ends the
// wait. Windows reports ERROR_INTERNET_TIMEOUT; Wine ends it as ERROR_INTERNET_CONNECTION_ABORTED,
// and under Wine only a limit set on the request itself counts (the session's send and
// receive limits do not reach its requests; Windows takes either).
TEST(Internet, ReceiveLimitOfTheRequestEndsASilentWait) {
  standin::SchoolServer server;
  ASSERT_TRUE(server.Start(0));
  standin::Fault silent;
  silent.kind = standin::Fault::Kind::Silent;
  server.SetFault("*", silent);
  CInternetSession session("classlib test");
  CHttpConnection* connection = session.GetHttpConnection("127.0.0.1", server.Port());
  CHttpFile* file = connection->OpenRequest("POST", "/slatehouse/login-async.action", nullptr, 1, nullptr, nullptr,
                                            INTERNET_FLAG_NO_COOKIES);
  // The limit is in milliseconds and has to be set before SendRequest, which does the waiting.
  EXPECT_TRUE(file->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500));
  std::string body = "at=getTeacherList";
  // Stays 0 if nothing is thrown, which matches neither of the expected codes.
  DWORD error = 0;
  const DWORD start = GetTickCount();
  try {
    file->SendRequest(CString("Content-type: application/x-www-form-urlencoded"), &body[0],
                      static_cast<DWORD>(body.size()));
  } catch (CInternetException* e) {
    error = e->m_dwError;
    // The exception arrives by pointer and is released with Delete, so the error code is copied
    // out first.
    e->Delete();
  }
  EXPECT_EQ(static_cast<DWORD>(UnderWine() ? ERROR_INTERNET_CONNECTION_ABORTED : ERROR_INTERNET_TIMEOUT), error);
  // Ten times the 500 ms limit leaves room for a slow machine. The unsigned difference stays right
  // even if the tick count wraps in between.
  EXPECT_LT(GetTickCount() - start, 5000u);
  delete file;
  delete connection;
}

TEST(Internet, RefusedConnectionThrowsWithTheSystemsText) {
  // A port that was free a moment ago and has nobody listening now.
  CInternetSession session("classlib test");
  CHttpConnection* connection =
      session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(FreeLoopbackPort()));
  CHttpFile* file = connection->OpenRequest("POST", "/x", nullptr, 1, nullptr, nullptr, INTERNET_FLAG_NO_COOKIES);
  DWORD error = 0;
  CString text;
  try {
    file->SendRequest(CString("Content-type: text/plain"));
  } catch (CInternetException* e) {
    error = e->m_dwError;
    text = e->GetErrorMessage();
    char cut[8] = {};
    // The buffer takes 8 bytes, so a longer text is cut to 7 characters plus the terminator and
    // the call still succeeds.
    EXPECT_TRUE(e->GetErrorMessage(cut, sizeof cut));
    EXPECT_EQ(7u, strlen(cut));
    e->Delete();
  }
  EXPECT_NE(0u, error);
  EXPECT_FALSE(text.IsEmpty());
  delete file;
  delete connection;
}
