/*
 * Turns one parsed request into a plan of what to write back. Handle records the request, takes at
 * most one fault for its path, then either answers from that fault or runs the matching route and
 * lets the fault shape the reply. From recording to the finished plan it holds one mutex, so route
 * handlers may change the shared state freely but must not lock that mutex again. ParseError uses
 * no shared state and needs no lock.
 */
#include "standin/schoolserver/ServerCore.h"

#include <cstdio>

namespace standin {

namespace {

std::string MaskSession(std::string target) {
    size_t s = target.find(";jsessionid=");
    // The marker is 12 characters long, so s + 12 is where the id starts. "/a;jsessionid=AB12?x=1"
    // becomes "/a;jsessionid=****?x=1": the query after the id stays readable.
    if (s == std::string::npos) return target;
    size_t start = s + 12;
    size_t end = target.find_first_of(";?", start);
    if (end == std::string::npos) end = target.size();
    return target.replace(start, end - start, "****");
}

bool SecretHeader(const std::string& name) {
    return EqualsNoCase(name, "Cookie") || EqualsNoCase(name, "Set-Cookie") ||
           EqualsNoCase(name, "Authorization");
}

bool SecretField(const std::string& name) {
    return EqualsNoCase(name, "password") || EqualsNoCase(name, "pwd");
}

std::string SessionCookie(const RecordedRequest& r) {
    std::string cookies = r.Header("Cookie");
    size_t pos = 0;
    while (pos < cookies.size()) {
        size_t end = cookies.find(';', pos);
        if (end == std::string::npos) end = cookies.size();
        std::string item = cookies.substr(pos, end - pos);
        size_t lead = item.find_first_not_of(' ');
        if (lead != std::string::npos) item.erase(0, lead);
        // The spaces after a semicolon must be gone before this prefix test. From "a=1;
        // JSESSIONID=F0" the second item gives "F0", since the prefix takes 11 characters; the
        // first match wins.
        if (StartsWithNoCase(item, "JSESSIONID=")) return item.substr(11);
        pos = end + 1;
    }
    return std::string();
}

ReplyPlan Plan(const RouteReply& reply, bool keepAlive) {
    ReplyPlan plan;
    plan.keepAlive = keepAlive;
    plan.bytes = BuildReply(reply.status, reply.contentType, reply.body, reply.headers, keepAlive);
    return plan;
}

}  // namespace

std::string FormatRequestLogBlock(const RecordedRequest& r, long long number) {
    std::string out = "--- request " + std::to_string(number) + " ---\n";
    out += r.method + " " + MaskSession(r.target) + "\n";
    for (const auto& h : r.headers) out += h.first + ": " + (SecretHeader(h.first) ? "****" : h.second) + "\n";
    out += "body: " + std::to_string(r.body.size()) + " bytes\n";
    for (const auto& f : r.fields) {
        std::string value = SecretField(f.first) ? std::string("****") : f.second;
        // A field of 5000 bytes is logged as its first 200 and "... (5000 bytes)". The mask is too
        // short to be cut, so a secret's length does not show.
        if (value.size() > 200) value = value.substr(0, 200) + "... (" + std::to_string(f.second.size()) + " bytes)";
        out += "  " + f.first + " = " + value + "\n";
    }
    return out;
}

ServerCore::ServerCore() { RegisterAllRoutes(routes); }

ReplyPlan ServerCore::ParseError(int status) {
    RouteReply reply;
    reply.status = status;
    reply.contentType = kHtmlType;
    reply.body = std::string("<html><body>") + ReasonPhrase(status) + "</body></html>";
    // Closes the connection: after a request that could not be parsed, nobody knows where the next
    // one would begin.
    return Plan(reply, false);
}

void ServerCore::Record(const RecordedRequest& r) {
    if (keepRequests) requests.push_back(r);
    // Counts requests that are not kept too, and before the log is written, so the first block is
    // number 1.
    ++m_recorded;
    if (requestLogPath.empty()) return;
    if (FILE* f = std::fopen(requestLogPath.c_str(), "ab")) {
        std::string block = FormatRequestLogBlock(r, m_recorded);
        std::fwrite(block.data(), 1, block.size(), f);
        std::fclose(f);
    }
}

Fault ServerCore::TakeFault(const std::string& path) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        // The first match in the order set wins; a later fault for the same path waits until the
        // earlier one is used up.
        if (it->second.kind == Fault::Kind::None || !RouteKeyMatches(it->first, path)) continue;
        Fault f = it->second;
        // A fault set with remaining 2 serves two requests and is then erased; one set with 0 or
        // less is never counted down and stays. The copy above is needed because erasing
        // invalidates the iterator.
        if (it->second.remaining > 0 && --it->second.remaining == 0) faults.erase(it);
        return f;
    }
    return Fault();
}

ReplyPlan ServerCore::Handle(const ParsedRequest& request) {
    RecordedRequest record = MakeRecord(request);
    const bool keepAlive = request.keepAlive;
    std::lock_guard<std::mutex> lock(mutex);
    Record(record);

    const Fault fault = TakeFault(record.path);
    switch (fault.kind) {
    case Fault::Kind::CloseNoReply: {
        ReplyPlan plan;
        plan.closeWithoutReply = true;
        plan.keepAlive = false;
        return plan;
    }
    case Fault::Kind::Silent: {
        ReplyPlan plan;
        plan.holdSilent = true;
        plan.keepAlive = false;
        return plan;
    }
    case Fault::Kind::Status: {
        RouteReply reply;
        reply.status = fault.status;
        reply.contentType.clear();
        return Plan(reply, keepAlive);
    }
    case Fault::Kind::Body: {
        RouteReply reply;
        reply.body = fault.body;
        return Plan(reply, keepAlive);
    }
    // RefuseSession, Segmented and CutShort come through here, as they still need a route's reply.
    default:
        break;
    }

    const Route* route = routes.Match(record.path);
    RouteReply reply;
    if (!route) {
        reply.status = 404;
        reply.contentType = kHtmlType;
        reply.body = "<html><body>Not Found</body></html>";
    } else {
        RouteRequest req{record, state, nullptr};
        // This fault refuses even a route that is open to everybody. The teacher is then null, so
        // a refuse handler cannot count on one.
        bool refused = fault.kind == Fault::Kind::RefuseSession;
        if (!refused && route->access == Access::Session) {
            // An id in the address goes before the cookie: if it has expired, the request is
            // refused even when the cookie names a live session.
            std::string id = record.sessionPart.empty() ? SessionCookie(record) : record.sessionPart;
            req.teacher = state.SessionAccount(id);
            refused = req.teacher == nullptr;
        }
        if (refused)
            reply = route->refuse ? route->refuse(req) : RefusedSessionReply(req);
        else
            reply = route->handle(req);
    }
    ReplyPlan plan = Plan(reply, keepAlive);
    if (fault.kind == Fault::Kind::Segmented) {
        // At least 1, because a segment of 0 in the plan means writing the reply in one go.
        plan.segment = fault.segment > 0 ? fault.segment : 1;
        plan.pauseMs = fault.pauseMs > 0 ? fault.pauseMs : 0;
    }
    if (fault.kind == Fault::Kind::CutShort) {
        // Here segment counts body bytes: 10 lets ten through, 0 sends the headers alone. The
        // plan's default of -1 would mean no cut.
        plan.cutBodyAt = fault.segment > 0 ? fault.segment : 0;
        plan.keepAlive = false;
    }
    return plan;
}

}  // namespace standin
