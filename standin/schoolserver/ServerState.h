// What the stand-in school server keeps between requests: accounts, sessions, each
// teacher's running activity and the activities' own records. Plain C++; the route files
// read and change it while the server holds its lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/LessonRules.h"
#include "standin/schoolserver/SchoolServer.h"

namespace standin {

// Accounts text (see demo-accounts.txt): one account a line, tab-separated
//   loginId  password  userCode  userName  userId  groupId  kind
// kind "list" (in the teacher list), "hidden" (login by name only) or "trial". Blank lines
// and lines starting with "#" are skipped. False (and `error` says the line) on a bad line;
// nothing is taken from a text with a bad line.
bool ParseAccounts(std::string_view text, std::vector<Account>* accounts, std::string* error);

struct Practice {
    std::string teacher;           // loginId of the teacher who started it
    std::vector<int> counts;       // answers per choice (choice 1 first)
    bool running = true;
};

// What a student sent for one task (by encId), offered back by getExbExt and getTxmExt.
struct StudentWork {
    FieldList paint;              // the last paintboard send, part by part
    std::vector<std::string> marks;
    std::string comment;
    FieldList homework;           // the last homework upload
};

// One member's task of a started picture distribution.
struct LessonTask {
    std::string paintboardId;
    int userKey = 0;
    std::string clientId;
    std::string address;  // as published, below the server root
};

// A started picture distribution as the lesson side keeps it.
struct PictureLesson {
    std::string folder;        // the lesson folder with a trailing backslash; empty = none written
    std::string picture;       // the distributed picture's bytes; empty = a task without picture
    bool centred = false;
    bool stroke = false;
    std::vector<ClassMember> members;
    std::map<int, std::string> encIds;  // user key -> encId
    std::set<int> sent;                 // user keys with a work
    int nextArrival = 1;
};

struct SocialReading {
    std::string teacher;
    int status = 1;  // 1 marking, 3 sharing, 0 finished
    std::string shareOption;
};

class ServerState {
public:
    using Clock = std::chrono::steady_clock;

    ServerState();

    std::vector<Account> accounts;
    std::string listModePassword = "1";
    std::chrono::seconds sessionTimeout{1800};
    SchoolServer::ClassProgress progress;
    // Demo class (SchoolServer.exe --demo-class N): each summary or text-delivery progress
    // request finds this many more answers or submissions, until everybody has one; 0 = off.
    int demoClassStep = 0;

    // The account a login id names: its loginId, or for listed and trial accounts also its
    // userCode (the list mode sends the code). Null when none.
    const Account* FindAccount(std::string_view loginId) const;
    // The account when the password is its own, or the list-mode password for a listed or
    // trial account; null otherwise (an empty password never matches).
    const Account* CheckLogin(std::string_view loginId, std::string_view password) const;

    // The teacher's live session (its idle time restarts), or a new one when none is alive.
    std::string OpenSession(const Account& account);
    // The account of a live session (its idle time restarts); null when unknown or expired.
    const Account* SessionAccount(std::string_view sessionId);
    std::string LiveSessionOf(const std::string& loginId) const;
    void ExpireSessions() { m_sessions.clear(); }

    SchoolServer::Activity& RunningActivity(const std::string& loginId) { return m_running[loginId]; }
    SchoolServer::Activity RunningActivityOf(const std::string& loginId) const;
    // Clears the teacher's running activity when it is the given one.
    void EndActivity(const std::string& loginId, std::string_view classworkId);

    // Ids of every kind of activity; none is issued twice. A distribution that writes a lesson
    // takes the lesson's number (NewLessonId), since the teacher program takes a lesson folder
    // for the running activity's only when its number is the activity's id; the others take
    // the counter's next.
    std::string NewClassworkId() {
        while (m_issuedIds.count(m_nextClassworkId)) ++m_nextClassworkId;
        m_issuedIds.insert(m_nextClassworkId);
        return std::to_string(m_nextClassworkId++);
    }
    // The number of the next lesson below root (one above the largest numbered folder there,
    // or above an id already issued), or the counter's next when root is empty.
    std::string NewLessonId(const std::string& root);

    std::map<std::string, Practice> practices;
    std::map<std::string, SocialReading> socialReadings;
    // Fields of each picture distribution and worksheet distribution as started (for the
    // student side and for tests).
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> paintboards;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> homeworks;

    // Lesson folders: where a started distribution writes its lesson "<n>\" (picture and
    // worksheet distributions in lessonRoot, text deliveries in textLessonRoot); empty = none.
    std::string lessonRoot;
    std::string textLessonRoot;
    // Writes the lesson "<id>" below root for the teacher (LessonWriter.cpp): the member
    // folders of the class, "subject.png" when a picture is given, "Lesson.ini" (its [Class]
    // stroke 1 for a stroke lesson) last.
    // The lesson folder with a trailing backslash; empty when none was written.
    std::string WriteLesson(const std::string& root, const std::string& id, const Account& teacher,
                            const std::string& subjectPng = std::string(), bool stroke = false);
    // Writes a file whole or not at all: the bytes go under a name the board never reads
    // ("<path>.part"), then are renamed to path, which must not exist yet. False when stopped
    // or failed (LessonWriter.cpp).
    bool PutFile(const std::string& path, const std::string& bytes);

    // The lesson side (routes_lesson.cpp).
    std::vector<ClassMember> classMembers = BuiltInClass();
    std::string pictureFolder;  // where distributionImgPath names a file; empty = no picture copied
    int canvasWidth = 933;      // the size every task is published with
    int canvasHeight = 546;
    std::map<std::string, StudentWork> studentWork;       // by encId
    std::map<std::string, PictureLesson> pictureLessons;  // by paintboardId
    std::map<std::string, LessonTask> lessonTasks;        // by encId
    std::map<std::string, std::deque<std::string>> published;  // client id -> addresses not yet handed out
    // Called (under the server lock) after each file is written under its temporary name and
    // after each rename; false stops the writing there, as a crash would. Tests only.
    std::function<bool(const std::string& path)> writeStep;
    // A task id no request can guess: "L" and 16 random hexadecimal digits.
    std::string NewEncId();

private:
    struct Session {
        std::string loginId;
        Clock::time_point lastUse;
    };
    bool Alive(const Session& s, Clock::time_point now) const { return now - s.lastUse <= sessionTimeout; }

    std::map<std::string, Session, std::less<>> m_sessions;
    std::map<std::string, SchoolServer::Activity> m_running;
    long long m_nextClassworkId = 101;
    std::set<long long> m_issuedIds;
    std::mt19937_64 m_random;
};

}  // namespace standin
