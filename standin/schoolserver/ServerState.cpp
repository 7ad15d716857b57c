/*
 * Reads the accounts text and keeps the sessions and running activities that requests look up. A
 * login goes through CheckLogin to OpenSession, and later requests turn the session id back into
 * an account with SessionAccount. A session stores the loginId and not a pointer, so each lookup
 * uses the accounts as they are now. The account pointers returned point into the accounts vector
 * and must not be kept across a change to it. Nothing here locks; the caller does.
 */
#include "standin/schoolserver/ServerState.h"

#include <cstdio>

namespace standin {

namespace {

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> cols;
    size_t pos = 0;
    for (;;) {
        size_t tab = line.find('\t', pos);
        // Empty columns are kept: a tab at the end of a line adds one more, so seven good columns
        // with a trailing tab count as eight and the line is refused.
        cols.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
        if (tab == std::string_view::npos) return cols;
        pos = tab + 1;
    }
}

bool ParseInt(std::string_view text, int* out) {
    // Nine digits are at most 999999999, which fits an int, so the loop needs no overflow check.
    // Signs and spaces are refused, and *out is then left as it was.
    if (text.empty() || text.size() > 9) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return true;
}

// Codes and names reach the teacher program through a byte scan that stops at a double
// quote, so they may hold none (nor control characters).
bool PlainText(std::string_view text) {
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so as control
    // characters, where char is signed.
    for (char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

bool ParseAccounts(std::string_view text, std::vector<Account>* accounts, std::string* error) {
    std::vector<Account> result;
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first loginId or
    // hide a leading "#".
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Skipped lines count too, so the number in an error is the line an editor shows.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string_view> cols = SplitTabs(line);
        Account a;
        // The column count is tested first because the rest index into cols. The userName may be
        // empty, and the password is not held to the plain text rule.
        bool ok = cols.size() == 7 && !cols[0].empty() && !cols[1].empty() && !cols[2].empty() &&
                  PlainText(cols[0]) && PlainText(cols[2]) && PlainText(cols[3]) &&
                  ParseInt(cols[4], &a.userId) && ParseInt(cols[5], &a.groupId);
        if (ok) {
            if (cols[6] == "list") {
                a.listed = true;
            } else if (cols[6] == "hidden") {
                a.listed = false;
            } else if (cols[6] == "trial") {
                a.listed = false;
                // A trial account stays out of the list, yet logs in by userCode and list-mode
                // password as a listed one does.
                a.trial = true;
            } else {
                ok = false;
            }
        }
        if (!ok) {
            if (error) *error = "line " + std::to_string(lineNo) +
                                ": expected loginId, password, userCode, userName, userId, groupId, "
                                "list|hidden|trial separated by tabs";
            return false;
        }
        a.loginId.assign(cols[0]);
        a.password.assign(cols[1]);
        a.userCode.assign(cols[2]);
        a.userName.assign(cols[3]);
        result.push_back(std::move(a));
    }
    *accounts = std::move(result);
    return true;
}

ServerState::ServerState() : m_random(std::random_device{}()) {}

const Account* ServerState::FindAccount(std::string_view loginId) const {
    if (loginId.empty()) return nullptr;
    for (const Account& a : accounts)
        if (a.loginId == loginId) return &a;
    // Runs only after no loginId matched, so a loginId equal to another account's userCode names
    // its own account.
    for (const Account& a : accounts)
        if ((a.listed || a.trial) && a.userCode == loginId) return &a;
    return nullptr;
}

const Account* ServerState::CheckLogin(std::string_view loginId, std::string_view password) const {
    const Account* a = FindAccount(loginId);
    if (!a || password.empty()) return nullptr;
    if (password == a->password) return a;
    if ((a->listed || a->trial) && password == listModePassword) return a;
    return nullptr;
}

std::string ServerState::OpenSession(const Account& account) {
    const Clock::time_point now = Clock::now();
    // Erases expired sessions on the way and stops at the account's live one, so a second login
    // shares the first one's id. Any expired sessions after that point wait for a later call.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (!Alive(it->second, now)) {
            it = m_sessions.erase(it);
        } else if (it->second.loginId == account.loginId) {
            it->second.lastUse = now;
            return it->first;
        } else {
            ++it;
        }
    }
    // Upper-case hex of 128 random bits, as servlet containers make them.
    char id[33];
    uint64_t a = m_random(), b = m_random();
    // The zero padding keeps every id at 32 digits, which with the final null fills the 33 bytes.
    std::snprintf(id, sizeof id, "%016llX%016llX", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    m_sessions[id] = Session{account.loginId, now};
    return id;
}

const Account* ServerState::SessionAccount(std::string_view sessionId) {
    auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end()) return nullptr;
    const Clock::time_point now = Clock::now();
    // An expired session is erased when it is next used. Exactly sessionTimeout of idling still
    // counts as alive.
    if (!Alive(it->second, now)) {
        m_sessions.erase(it);
        return nullptr;
    }
    it->second.lastUse = now;
    // Null also when the session lives but its account is no longer in accounts.
    return FindAccount(it->second.loginId);
}

// Only looks: unlike SessionAccount it neither restarts the idle time nor erases what has expired.
std::string ServerState::LiveSessionOf(const std::string& loginId) const {
    const Clock::time_point now = Clock::now();
    for (const auto& s : m_sessions)
        if (s.second.loginId == loginId && Alive(s.second, now)) return s.first;
    return std::string();
}

std::string ServerState::NewEncId() {
    char id[18];
    std::snprintf(id, sizeof id, "L%016llX", static_cast<unsigned long long>(m_random()));
    return id;
}

// Returns a copy and adds no entry for an unknown teacher, whereas RunningActivity creates one.
SchoolServer::Activity ServerState::RunningActivityOf(const std::string& loginId) const {
    auto it = m_running.find(loginId);
    return it == m_running.end() ? SchoolServer::Activity() : it->second;
}

void ServerState::EndActivity(const std::string& loginId, std::string_view classworkId) {
    auto it = m_running.find(loginId);
    // The id must match, so a late end of an older classwork leaves a newer one running. The entry
    // is reset in place, which keeps references from RunningActivity valid.
    if (it != m_running.end() && it->second.classworkId == classworkId) it->second = SchoolServer::Activity();
}

}  // namespace standin
