// The stand-in's routes: each feature file (routes_teacher.cpp, ...) registers its handlers
// into one table. Adding a feature is one line in RouteFeatures.inc plus its file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/schoolserver/HttpParse.h"
#include "standin/schoolserver/ServerState.h"

namespace standin {

constexpr const char* kJsonType = "application/json;charset=UTF-8";
constexpr const char* kHtmlType = "text/html;charset=UTF-8";

struct RouteReply {
    int status = 200;
    std::string contentType = kJsonType;
    std::string body;
    FieldList headers;  // extra header lines (Set-Cookie, ...)
};

struct RouteRequest {
    const RecordedRequest& request;
    ServerState& state;
    const Account* teacher;  // the session's account for session routes, else null

    std::string Field(const std::string& name) const { return request.Field(name); }
};

using RouteHandler = std::function<RouteReply(RouteRequest&)>;

enum class Access {
    Open,     // no session needed (login pages, teacher list)
    Session,  // a live session in ";jsessionid=" (or the JSESSIONID cookie) is needed
};

struct Route {
    std::string name;  // path below the application root, e.g. "classworkteacher/x.action"
    Access access = Access::Open;
    RouteHandler handle;
    // The reply when the session is unknown or expired, and for the RefuseSession fault;
    // null = the standard refusal (RefusedSessionReply).
    RouteHandler refuse;
};

class RouteTable {
public:
    void Add(std::string name, Access access, RouteHandler handle, RouteHandler refuse = nullptr);
    // The route a request path names: the path below the web root equals the route's name,
    // or ends with "/" and the name (so "/slatehouse/x.action", "/x.action" and a path with a
    // further base such as "/slatehouse/ur2/x.action" all reach "x.action"). The longest name
    // wins. Null when none.
    const Route* Match(std::string_view path) const;
    const std::vector<Route>& Routes() const { return m_routes; }

private:
    std::vector<Route> m_routes;
};

// The school server's answer to an action that needs a session when the session is unknown
// or expired: status 200 with a JSON error whose "errMsg" the teacher program shows (and
// then logs the teacher out), and no ids.
RouteReply RefusedSessionReply(RouteRequest& req);

// Every feature's registration, from RouteFeatures.inc.
#define STANDIN_ROUTE_FEATURE(name) void Register##name##Routes(RouteTable& table);
#include "standin/schoolserver/RouteFeatures.inc"
#undef STANDIN_ROUTE_FEATURE
void RegisterAllRoutes(RouteTable& table);

// Whether a fault key (a route name, or a path below the web root, or "*") applies to a
// request path: either is the other with a "/"-separated prefix.
bool RouteKeyMatches(std::string_view key, std::string_view path);

}  // namespace standin
