// The stand-in's request handling without the network: records the request, applies a
// fault or runs the route under the state lock, and says what to write back. The Winsock
// layer (SchoolServer.cpp) only moves bytes.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/RouteTable.h"
#include "standin/schoolserver/ServerState.h"

namespace standin {

struct ReplyPlan {
    bool closeWithoutReply = false;
    bool holdSilent = false;  // answer nothing and keep the connection until the client closes it
    std::string bytes;   // the whole reply (status line, headers, body)
    int segment = 0;     // > 0: write in pieces of this many bytes ...
    int pauseMs = 0;     // ... with this pause between them
    long long cutBodyAt = -1;  // >= 0: only this many body bytes are written, then the close
    bool keepAlive = true;
};

class ServerCore {
public:
    ServerCore();

    ReplyPlan Handle(const ParsedRequest& request);
    // The answer to a request that could not be parsed (status 400, 413, 431, 501, ...).
    static ReplyPlan ParseError(int status);

    // Everything below is shared with the connection threads: callers hold `mutex`.
    std::mutex mutex;
    ServerState state;
    RouteTable routes;
    std::vector<std::pair<std::string, Fault>> faults;  // in the order they were set
    std::vector<RecordedRequest> requests;
    bool keepRequests = true;  // false: requests are only logged, never held
    std::string requestLogPath;

private:
    void Record(const RecordedRequest& r);
    // The fault for this path (and counts it used); Kind::None when none.
    Fault TakeFault(const std::string& path);
    long long m_recorded = 0;
};

// The request-log block of one request. Passwords, session ids and cookies are masked: the
// file is for people reading what the programs sent, and is kept on disk.
std::string FormatRequestLogBlock(const RecordedRequest& r, long long number);

}  // namespace standin
