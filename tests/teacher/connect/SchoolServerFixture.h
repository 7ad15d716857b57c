#pragma once
// The stand-in school server on 127.0.0.1 for tests of the teacher program's server
// client: started on a port the system picks, with demo teachers, the application
// pointed at it, and the program's boxes answered and recorded.
#include <windows.h>

#include <string>
#include <vector>

#include "classlib/sync.h"
#include "standin/schoolserver/SchoolServer.h"
#include "teacher/app/appTavLumora.h"
#include "teacher/app/log.h"

// The list gives each teacher by login code and name. UTF-8 names of the demo teachers (the tests are compiled in code page 932).
#define UTF8_SATO_HANAKO "\xE4\xBD\x90\xE8\x97\xA4 \xE8\x8A\xB1\xE5\xAD\x90"
#define UTF8_YAMADA_TARO "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E"

class SchoolServerFixture {
 public:
  SchoolServerFixture() {
    Boxes().clear();
    Answer() = IDOK;
    g_appBoxHook = &SchoolServerFixture::Box;
    m_started = server.Start(0);
    server.SetListModePassword("1");
    server.AddAccount({"t01", "pass&1", "t01", UTF8_SATO_HANAKO, 255, 3, true});
    server.AddAccount({"t02", "pw2", "t02", UTF8_YAMADA_TARO, 256, 4, true});
    server.AddAccount({"trialuserMentors7342", "1", "TRIAL", "trial", 300, 9, false});
    const std::string root = server.BaseUrl() + "slatehouse/";
    theApp.m_serverUrl = root.c_str();
    theApp.m_serverBaseUrl = root.c_str();
    ResetState();
  }
  ~SchoolServerFixture() {
    server.Stop();
    g_appBoxHook = nullptr;
    ResetState();
  }
  SchoolServerFixture(const SchoolServerFixture&) = delete;
  SchoolServerFixture& operator=(const SchoolServerFixture&) = delete;

  bool Started() const { return m_started; }

  // Logged out, nothing running, no blackboard PC.
  static void ResetState() {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_sessionId.Empty();
    theApp.m_loginId.Empty();
    theApp.m_password.Empty();
    theApp.m_paintboardId.Empty();
    theApp.m_practiceId.Empty();
    theApp.m_homeworkId.Empty();
    theApp.m_socialReadingId.Empty();
    theApp.m_distributedFile.Empty();
    theApp.m_comment.Empty();
    theApp.m_activity = 0;
    theApp.m_activityNumber = 0;
    theApp.m_userId = 0;
    theApp.m_groupId = 0;
    theApp.m_textMode = 0;
    theApp.m_paintMode = 0;
    theApp.m_strokeFlag = false;
    theApp.m_worksheetFlag = false;
    theApp.m_peerHost.Empty();
    theApp.m_peerPort.Empty();
  }

  // Logs the teacher in with the session check; the check's requests are forgotten.
  bool LogIn(const char* loginId = "t01", const char* password = "pass&1") {
    {
      CSingleLock lock(&theApp.m_stateLock, TRUE);
      theApp.m_loginId = loginId;
      theApp.m_password = password;
    }
    int result = theApp.ServerRequest(0);
    server.ClearRequests();
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    return result == 1 && theApp.m_sessionId.GetLength() >= 2;
  }

  // The boxes the program showed (texts), and the button the next ones answer with.
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static int& Answer() {
    static int answer = IDOK;
    return answer;
  }

  standin::SchoolServer server;

 private:
  static int Box(const char* text, unsigned) {
    Boxes().push_back(text);
    return Answer();
  }
  bool m_started = false;
};
