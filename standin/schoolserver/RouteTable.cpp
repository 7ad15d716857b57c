/*
 * Resolves request paths to handlers by comparing path ends on whole segments. RegisterAllRoutes
 * fills the table through the functions that RouteFeatures.inc expands to; Match then picks from
 * it, and RouteKeyMatches applies the same segment test to fault keys. Add must be finished before
 * a pointer from Match is kept, since growing the vector moves the routes.
 */
#include "standin/schoolserver/RouteTable.h"

#include "standin/schoolserver/JsonText.h"

namespace standin {

namespace {

std::string_view BelowRoot(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return path;
}

// `full` is `tail` or ends with "/" + `tail`.
bool EndsAtSegment(std::string_view full, std::string_view tail) {
    if (tail.empty() || full.size() < tail.size()) return false;
    if (full.substr(full.size() - tail.size()) != tail) return false;
    // The character before the tail must be a slash: "a/x.action" ends in "x.action", but
    // "ax.action" does not.
    return full.size() == tail.size() || full[full.size() - tail.size() - 1] == '/';
}

}  // namespace

void RouteTable::Add(std::string name, Access access, RouteHandler handle, RouteHandler refuse) {
    m_routes.push_back(Route{std::move(name), access, std::move(handle), std::move(refuse)});
}

const Route* RouteTable::Match(std::string_view path) const {
    path = BelowRoot(path);
    const Route* best = nullptr;
    // The strict size comparison lets the earlier registration win when two names are equally
    // long.
    for (const Route& r : m_routes)
        if (EndsAtSegment(path, r.name) && (!best || r.name.size() > best->name.size())) best = &r;
    return best;
}

bool RouteKeyMatches(std::string_view key, std::string_view path) {
    if (key == "*") return true;
    key = BelowRoot(key);
    path = BelowRoot(path);
    return EndsAtSegment(path, key) || EndsAtSegment(key, path);
}

RouteReply RefusedSessionReply(RouteRequest&) {
    RouteReply reply;
    reply.body = JsonText()
                     .Str("result", "SESSION_ERROR")
                     .Str("errMsg", "セッションが切れました。もう一度ログインしてください。")
                     .Text();
    return reply;
}

void RegisterAllRoutes(RouteTable& table) {
#define STANDIN_ROUTE_FEATURE(name) Register##name##Routes(table);
#include "standin/schoolserver/RouteFeatures.inc"
#undef STANDIN_ROUTE_FEATURE
}

}  // namespace standin
