// Stand-in school server: a real HTTP/1.1 server on 127.0.0.1 that answers the
// teacher and student programs' requests in the exact forms they read. Tests run it
// in-process on a thread; SchoolServer.exe runs it for scripts/run.
//
// Routes are found by the end of the path, so the programs may be pointed at
// BaseUrl() or at BaseUrl() + "slatehouse/" (the usual server address), with or without a
// further base path ([Config] UR2): "/slatehouse/demologin-async.action" and
// "/demologin-async.action" both reach the session check.
//
// Sessions: a session check (demologin-async.action) or the login page with a valid login
// returns the teacher's live session, or opens a new one; the id travels in the path as
// ";jsessionid=ID" (the JSESSIONID cookie, set at login, is taken too). Sessions end after
// SetSessionTimeout() idle seconds (default 1800) or ExpireSessions(). An action that needs
// a session (classworkteacher/...) with an unknown or expired one is answered, as the school
// server does, with status 200 and the JSON error
//   {"result":"SESSION_ERROR","errMsg":"セッションが切れました。もう一度ログインしてください。"}
// and changes nothing. A refused login is a session reply without sessionId:
//   {"result":"NG","userId":0,"groupId":0}
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// One request as it arrived, for tests to check byte by byte.
struct RecordedRequest {
    std::string method;       // "POST", "GET"
    std::string target;       // the request target exactly as sent
    std::string path;         // target without ";jsessionid=..." and without "?query"
    std::string sessionPart;  // the id after ";jsessionid=", empty when none
    std::string query;        // after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
    std::string body;                                          // raw bytes
    // Decoded form fields in order (application/x-www-form-urlencoded, or the parts of
    // a multipart body by name); values are the decoded bytes (UTF-8 as sent).
    std::vector<std::pair<std::string, std::string>> fields;

    // First header / field with that name (header names case-insensitive); empty when none.
    std::string Header(const std::string& name) const;
    std::string Field(const std::string& name) const;
    bool HasField(const std::string& name) const;
};

// A fault a route answers with instead of its normal reply, until cleared. The route key of
// SetFault is a route name or a path below the web root ("slatehouse/demologin-async.action"
// and "demologin-async.action" both match that route), or "*" for every request. Status, Body,
// CloseNoReply and Silent replace the route entirely (no effect on the server's state);
// Segmented runs the route. Every request is recorded, faulted or not.
struct Fault {
    enum class Kind {
        None,
        Status,         // reply with `status` and an empty body
        Body,           // status 200 with `body` as it is (garbage, exact sizes...)
        Segmented,      // the normal reply, written in `segment`-byte pieces with `pauseMs` between
        CloseNoReply,   // read the request, then close without a byte
        Silent,         // read the request, then keep the connection open without a byte
                        // until the client closes it or the server stops
        RefuseSession,  // the route's refusal: on the session check a reply without any
                        // sessionId (login refused), on a session action the session error
        CutShort,       // the normal reply's headers (its full Content-Length) and only the
                        // first `segment` bytes of its body, then the connection closes
    };
    Kind kind = Kind::None;
    int status = 500;
    std::string body;
    int segment = 7;
    int pauseMs = 20;
    int remaining = -1;  // answer this many requests with the fault, -1 = until cleared
};

struct Account {
    std::string loginId;
    std::string password;
    std::string userCode;  // teacher code (the list's first column)
    std::string userName;  // UTF-8, may be Japanese
    int userId = 0;
    int groupId = 0;
    bool listed = true;    // appears in the teacher list of the login dialog
    bool trial = false;    // the trial account (not listed, takes the list-mode password)
};

class SchoolServer {
public:
    SchoolServer();
    ~SchoolServer();  // stops the server
    SchoolServer(const SchoolServer&) = delete;
    SchoolServer& operator=(const SchoolServer&) = delete;

    // Listens on 127.0.0.1 only; port 0 lets the system pick one. False when it cannot listen.
    bool Start(uint16_t port = 0);
    uint16_t Port() const;
    // "http://127.0.0.1:PORT/" : the server address the programs are configured with.
    std::string BaseUrl() const;
    void Stop();

    // Demo data: accounts and the teacher list from a UTF-8 text file (see demo-accounts.txt),
    // replacing the accounts held. One account a line, fields separated by tabs:
    //   loginId  password  userCode  userName  userId  groupId  list|hidden|trial
    // "list": in the teacher list, "hidden": login by name only, "trial": the trial account.
    // Lines starting with "#" and blank lines are skipped; codes and names hold no double
    // quote. False (nothing changed) when the file cannot be read or a line is bad.
    bool LoadAccounts(const std::string& path);
    bool LoadAccounts(const std::string& path, std::string* error);
    void AddAccount(const Account& account);
    // The password the login dialog's list mode sends for listed teachers and the trial account.
    // Accepted for listed teachers (by login id or teacher code) and the trial account; default
    // "1"; empty = list mode refused.
    void SetListModePassword(const std::string& password);

    // The live session of a teacher (login id or code), empty when none.
    std::string SessionId(const std::string& loginId) const;
    void SetSessionTimeout(int seconds);
    void ExpireSessions();

    // Route = the request path below the web root, e.g. "slatehouse/demologin-async.action".
    void SetFault(const std::string& route, const Fault& fault);
    void ClearFaults();

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // Whether requests are held for Requests() (default true). A server nobody asks keeps
    // none: each holds its whole body, and a lesson's sends are megabytes each.
    void SetKeepRequests(bool keep);
    // Also append every request to this file (one block per request); empty = off.
    void SetRequestLog(const std::string& path);

    // The running activity the server keeps per teacher (reported back by the session
    // check as startApp / classworkId so restores are real).
    struct Activity {
        std::string startApp;     // "", "EB", "TA", "WS", "TM"
        std::string classworkId;  // id of the running activity, "" = none
    };
    Activity RunningActivity(const std::string& loginId) const;
    void SetRunningActivity(const std::string& loginId, const Activity& activity);

    // What the students have done, as the progress requests report it (worksheet progress
    // loginNum / homeworkDistributionNum, text-delivery loginnum / listsize / idlist) until
    // the student side keeps it itself.
    struct ClassProgress {
        int loggedIn = 0;                     // students logged in
        int distributed = 0;                  // students the running worksheet reached
        std::vector<std::string> submitted;   // ids of the students who submitted
    };
    void SetClassProgress(const ClassProgress& progress);
    // Lesson folders as the school server leaves them on the share: each started picture
    // distribution, blank sheet or worksheet (requests 1, 2, 21) writes the next lesson
    // "<n>\" below pictureRoot, a text delivery (31) below textRoot: Lesson.ini (UTF-8) with
    // a demo class and an empty member folder "U%06d" per student. n is the distribution's id
    // too, as the teacher program expects. Empty roots: none.
    void SetLessonRoot(const std::string& pictureRoot, const std::string& textRoot = std::string());
    // Answers of a started questionnaire: the count per choice (choice 1 first). The
    // students logged in (ClassProgress) who gave none are the questionnaire's unanswered.
    // False when the questionnaire is unknown.
    bool SetPracticeAnswers(const std::string& practiceId, const std::vector<int>& counts);
    // A demo class of loggedIn students: every questionnaire summary request finds more
    // answers and every text-delivery progress request more submissions, until all have one.
    void SetDemoClass(int loggedIn);

    // --- lessons (routes_lesson.cpp) ---
    // The class (see demo-class.txt) that lessons list in [Member] and publish tasks to,
    // replacing the built-in six members (who have no client id). One member a line, tabs:
    //   seat  userKey  name  clientId
    // False (nothing changed) when the file cannot be read or a line is bad.
    bool LoadClass(const std::string& path, std::string* error = nullptr);
    // The share's picture folder: a picture distribution's distributionImgPath names a file
    // there, copied into the lesson as "subject.png" and shown by its tasks. Empty (default):
    // no picture is copied and tasks show none.
    void SetPictureFolder(const std::string& folder);
    // The canvas size every task is published with ("size=WxH"); it must equal the teacher
    // and blackboard PCs' [stroke] canvas.x and canvas.y. Default 933 x 546, their default.
    void SetCanvasSize(int width, int height);
    // Leads the tablet with this client id to an address (below the server root, e.g.
    // "/slatehouse/classworkstudent/practice-ready.action?clientId=T1"), which it fetches from
    // "classworkstudent/standin-next.action?clientId=" once.
    void Publish(const std::string& clientId, const std::string& address);
    // Tests: called after each lesson file is written under its temporary name and after
    // each rename (under the server lock); false stops the writing there, as a crash would.
    void SetWriteStepForTest(std::function<bool(const std::string& path)> step);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace standin
