// The stand-in's network layer on Winsock: one thread accepts, each connection gets a thread
// of its own (a slow or faulty reply never holds up another request), and every wait polls
// the stop flag so Stop() returns within a fraction of a second.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <thread>

#include "standin/schoolserver/SchoolServer.h"
#include "standin/schoolserver/ServerCore.h"

namespace standin {

namespace {

// Longest single wait before the accept and connection loops look at the stop flag again, so it
// bounds how late an idle thread notices Stop().
constexpr int kPollMs = 100;
constexpr int kIdleCloseMs = 30000;    // a kept-alive connection idle this long is closed
constexpr size_t kMaxConnections = 128;

// Waits until the socket is readable, the stop flag is set or `ms` have passed.
bool WaitReadable(SOCKET s, int ms) {
    // A connection closed by the peer also counts as readable; the following recv then returns 0
    // and ends the caller's loop. The first argument of select is ignored by Winsock.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) > 0;
}

// Sends everything or returns false. send may take fewer bytes than offered, so the loop advances
// by what was really accepted. The cap keeps the cast to int in range: 150000 bytes go out as
// 65536, 65536 and 18928 when each call takes all it is given.
bool SendAll(SOCKET s, const char* data, size_t size) {
    while (size > 0) {
        int n = send(s, data, static_cast<int>(size > 65536 ? 65536 : size), 0);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

struct SchoolServer::Impl {
    ServerCore core;
    SOCKET listenSocket = INVALID_SOCKET;
    uint16_t port = 0;
    bool wsaStarted = false;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;

    struct Connection {
        std::thread thread;
        // Owned by both the list entry and the thread's lambda, so the flag stays valid for
        // whichever of them lives longer.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex connectionMutex;
    std::list<Connection> connections;

    void AcceptLoop();
    void Serve(SOCKET s);
    void ReapConnections(bool all);
    bool Write(SOCKET s, const ReplyPlan& plan);
    void HoldSilent(SOCKET s);
};

// Joins the threads that have finished, or every thread when `all` is true. With `all`, the stop
// flag must already be set, or the join waits for as long as a client keeps its connection going.
void SchoolServer::Impl::ReapConnections(bool all) {
    std::list<Connection> finished;
    {
        std::lock_guard<std::mutex> lock(connectionMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if (all || it->done->load()) {
                // Splicing moves the node itself, and the post-increment steps the iterator on
                // before the node leaves the list.
                finished.splice(finished.end(), connections, it++);
            } else {
                ++it;
            }
        }
    }
    // Joining happens after the lock is released, so a slow thread does not keep the list locked.
    for (Connection& c : finished)
        if (c.thread.joinable()) c.thread.join();
}

void SchoolServer::Impl::AcceptLoop() {
    while (!stopping.load()) {
        if (!WaitReadable(listenSocket, kPollMs)) continue;
        SOCKET s = accept(listenSocket, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        // Finished threads are collected here, when a new connection arrives, so they free their
        // places before the limit is checked. It has to come before the lock below, because
        // ReapConnections takes the same non-recursive mutex.
        ReapConnections(false);
        std::lock_guard<std::mutex> lock(connectionMutex);
        if (connections.size() >= kMaxConnections) {
            ReplyPlan busy = ServerCore::ParseError(503);
            SendAll(s, busy.bytes.data(), busy.bytes.size());
            closesocket(s);
            continue;
        }
        // A client that stops reading must not hold a connection thread (and Stop) for long.
        DWORD sendTimeoutMs = 10000;
        // Winsock reads this option as a DWORD of milliseconds. A send blocked for longer fails,
        // SendAll returns false, and Serve leaves its loop and closes the socket.
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs), sizeof sendTimeoutMs);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // From here the new thread owns the socket and Serve closes it. The flag is set only after
        // Serve returns, so a reaper that sees it true has next to nothing left to wait for in
        // join.
        connections.push_back(Connection{std::thread([this, s, done] {
                                             Serve(s);
                                             done->store(true);
                                         }),
                                         done});
    }
}

// Returns whether the connection can still be used. False makes Serve close it, either because
// sending failed or stopped, or because the reply was cut on purpose.
bool SchoolServer::Impl::Write(SOCKET s, const ReplyPlan& plan) {
    if (plan.cutBodyAt >= 0) {
        // A body that stops early: the headers promise more than comes.
        const size_t head = plan.bytes.find("\r\n\r\n");
        // The cut counts body bytes, so the header block and its blank line are added: headers of
        // 120 bytes including the separator and a cut at 5 send 125 bytes. A cut beyond the body
        // is clamped to the full reply below.
        size_t n = head == std::string::npos ? plan.bytes.size() : head + 4 + static_cast<size_t>(plan.cutBodyAt);
        if (n > plan.bytes.size()) n = plan.bytes.size();
        SendAll(s, plan.bytes.data(), n);
        return false;
    }
    if (plan.segment <= 0) return SendAll(s, plan.bytes.data(), plan.bytes.size());
    // With 20 bytes and a segment of 7 the pieces are 7, 7 and 6, with a pause before the second
    // and third.
    for (size_t pos = 0; pos < plan.bytes.size(); pos += static_cast<size_t>(plan.segment)) {
        if (pos > 0 && plan.pauseMs > 0) {
            // Sleeps in slices of at most 10 ms so that a long pause does not delay Stop().
            for (int left = plan.pauseMs; left > 0 && !stopping.load(); left -= 10) Sleep(left < 10 ? left : 10);
        }
        if (stopping.load()) return false;
        size_t n = plan.bytes.size() - pos;
        if (n > static_cast<size_t>(plan.segment)) n = static_cast<size_t>(plan.segment);
        if (!SendAll(s, plan.bytes.data() + pos, n)) return false;
    }
    return true;
}

// A server that took the request and hangs: no byte back, no idle close; what the client
// still sends is read and dropped. Ends when the client closes or the server stops.
void SchoolServer::Impl::HoldSilent(SOCKET s) {
    char drop[4096];
    while (!stopping.load()) {
        if (!WaitReadable(s, kPollMs)) continue;
        if (recv(s, drop, sizeof drop, 0) <= 0) return;
    }
}

// Runs one connection from first byte to close. Each round first tries to parse what is buffered
// and reads more only when the request is incomplete, so a request split over several reads is put
// together and several requests sent at once are answered in order.
void SchoolServer::Impl::Serve(SOCKET s) {
    std::string buffer;
    bool continueSent = false;
    int idleMs = 0;
    char chunk[16384];
    while (!stopping.load()) {
        ParsedRequest request;
        ParseResult parsed = ParseRequest(buffer.data(), buffer.size(), &request);
        if (parsed.status == ParseResult::Status::Error) {
            ReplyPlan plan = ServerCore::ParseError(parsed.errorStatus);
            Write(s, plan);
            break;
        }
        if (parsed.status == ParseResult::Status::Complete) {
            // Only the parsed request is removed; bytes after it already belong to the next one
            // and are parsed in the next round without a read.
            buffer.erase(0, parsed.consumed);
            continueSent = false;
            ReplyPlan plan = core.Handle(request);
            if (plan.closeWithoutReply) break;
            if (plan.holdSilent) {
                HoldSilent(s);
                break;
            }
            if (!Write(s, plan) || !plan.keepAlive) break;
            idleMs = 0;
            continue;
        }
        // A client that sent "Expect: 100-continue" may hold its body back until this interim
        // reply. The flag keeps it to one per request, although the same incomplete request is
        // parsed again after every read.
        if (parsed.expectContinue && !continueSent) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!SendAll(s, kContinue, sizeof kContinue - 1)) break;
            continueSent = true;
        }
        if (!WaitReadable(s, kPollMs)) {
            // Idle time is counted in poll steps, 300 empty waits of 100 ms making the 30 seconds.
            // Any received bytes reset it, and a half-received request is subject to the same
            // limit.
            idleMs += kPollMs;
            if (idleMs >= kIdleCloseMs) break;
            continue;
        }
        int n = recv(s, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        idleMs = 0;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    shutdown(s, SD_BOTH);
    closesocket(s);
}

SchoolServer::SchoolServer() : m_impl(new Impl) {}

SchoolServer::~SchoolServer() { Stop(); }

// Stopping first makes a second Start a restart: the old threads are joined and the old port
// released before anything new is opened.
bool SchoolServer::Start(uint16_t port) {
    Stop();
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    m_impl->wsaStarted = true;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        Stop();
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    int len = sizeof addr;
    // With port 0 the system chooses the port at bind, so getsockname is needed to learn the
    // number that Port() and BaseUrl() report.
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The socket is not yet stored in listenSocket, so Stop() would not close it.
        closesocket(s);
        Stop();
        return false;
    }
    m_impl->listenSocket = s;
    m_impl->port = ntohs(addr.sin_port);
    // Stop() left the flag set; it must be cleared before the thread starts, or AcceptLoop would
    // return at once.
    m_impl->stopping.store(false);
    m_impl->acceptThread = std::thread([this] { m_impl->AcceptLoop(); });
    return true;
}

uint16_t SchoolServer::Port() const { return m_impl->port; }

std::string SchoolServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_impl->port) + "/"; }

// The order matters: once the accept thread is joined no connection can be added, so the reap
// after it catches them all. The listening socket is closed when nobody waits on it any more, and
// WSACleanup comes last. Each step checks whether there is something to undo, so repeated calls
// and calls after a half-finished Start work.
void SchoolServer::Stop() {
    m_impl->stopping.store(true);
    if (m_impl->acceptThread.joinable()) m_impl->acceptThread.join();
    m_impl->ReapConnections(true);
    if (m_impl->listenSocket != INVALID_SOCKET) {
        closesocket(m_impl->listenSocket);
        m_impl->listenSocket = INVALID_SOCKET;
    }
    m_impl->port = 0;
    if (m_impl->wsaStarted) {
        WSACleanup();
        m_impl->wsaStarted = false;
    }
}

bool SchoolServer::LoadAccounts(const std::string& path) { return LoadAccounts(path, nullptr); }

bool SchoolServer::LoadAccounts(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Reading and parsing go into a local list without the lock, so requests are not held up by
    // the file and a bad line leaves the current accounts in place.
    std::vector<Account> accounts;
    if (!ParseAccounts(text.str(), &accounts, error)) return false;
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.accounts = std::move(accounts);
    return true;
}

void SchoolServer::AddAccount(const Account& account) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.accounts.push_back(account);
}

void SchoolServer::SetListModePassword(const std::string& password) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.listModePassword = password;
}

std::string SchoolServer::SessionId(const std::string& loginId) const {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    const Account* a = m_impl->core.state.FindAccount(loginId);
    // The lookup goes through the account's own login id, because the caller may have passed a
    // teacher code.
    return a ? m_impl->core.state.LiveSessionOf(a->loginId) : std::string();
}

void SchoolServer::SetSessionTimeout(int seconds) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.sessionTimeout = std::chrono::seconds(seconds < 0 ? 0 : seconds);
}

void SchoolServer::ExpireSessions() {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.ExpireSessions();
}

// Holds at most one fault per key, compared as an exact string, so "x.action" and
// "slatehouse/x.action" are separate entries. Setting a key again removes the old entry and
// appends the new one at the end.
void SchoolServer::SetFault(const std::string& route, const Fault& fault) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    auto& faults = m_impl->core.faults;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->first == route) {
            faults.erase(it);
            break;
        }
    }
    // Kind None or a remaining count of 0 therefore only removes the fault; -1 passes as
    // unlimited.
    if (fault.kind != Fault::Kind::None && fault.remaining != 0) faults.emplace_back(route, fault);
}

void SchoolServer::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.faults.clear();
}

std::vector<RecordedRequest> SchoolServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    // Returns a copy made under the lock, so the caller can go through it while further requests
    // are being recorded.
    return m_impl->core.requests;
}

void SchoolServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.requests.clear();
}

void SchoolServer::SetKeepRequests(bool keep) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.keepRequests = keep;
    if (!keep) m_impl->core.requests.clear();
}

bool SchoolServer::LoadClass(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ClassMember> members;
    if (!ParseClass(text.str(), &members, error)) return false;
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.classMembers = std::move(members);
    return true;
}

void SchoolServer::SetPictureFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.pictureFolder = folder;
}

void SchoolServer::SetCanvasSize(int width, int height) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.canvasWidth = width;
    m_impl->core.state.canvasHeight = height;
}

void SchoolServer::Publish(const std::string& clientId, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    // Addresses for one client id are appended in call order; an empty client id is ignored.
    if (!clientId.empty()) m_impl->core.state.published[clientId].push_back(address);
}

// The step is called with the server lock held, so it must not call SchoolServer methods that take
// core.mutex, or it deadlocks.
void SchoolServer::SetWriteStepForTest(std::function<bool(const std::string& path)> step) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.writeStep = std::move(step);
}

void SchoolServer::SetRequestLog(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.requestLogPath = path;
}

SchoolServer::Activity SchoolServer::RunningActivity(const std::string& loginId) const {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    const Account* a = m_impl->core.state.FindAccount(loginId);
    // An id without an account is used as the key itself. SetRunningActivity falls back in the
    // same way, so both reach the same entry even before accounts are loaded.
    return m_impl->core.state.RunningActivityOf(a ? a->loginId : loginId);
}

void SchoolServer::SetRunningActivity(const std::string& loginId, const Activity& activity) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    const Account* a = m_impl->core.state.FindAccount(loginId);
    m_impl->core.state.RunningActivity(a ? a->loginId : loginId) = activity;
}

void SchoolServer::SetClassProgress(const ClassProgress& progress) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.progress = progress;
}

void SchoolServer::SetLessonRoot(const std::string& pictureRoot, const std::string& textRoot) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    m_impl->core.state.lessonRoot = pictureRoot;
    m_impl->core.state.textLessonRoot = textRoot;
}

bool SchoolServer::SetPracticeAnswers(const std::string& practiceId, const std::vector<int>& counts) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    auto it = m_impl->core.state.practices.find(practiceId);
    if (it == m_impl->core.state.practices.end()) return false;
    it->second.counts = counts;
    return true;
}

void SchoolServer::SetDemoClass(int loggedIn) {
    std::lock_guard<std::mutex> lock(m_impl->core.mutex);
    ServerState& s = m_impl->core.state;
    // Starts from empty progress, so submissions from an earlier class do not count towards this
    // one.
    s.progress = ClassProgress{};
    s.progress.loggedIn = loggedIn > 0 ? loggedIn : 0;
    // About eight requests from nobody to everybody.
    s.demoClassStep = loggedIn > 0 ? (loggedIn + 7) / 8 : 0;
}

}  // namespace standin
