// The stand-in school server's page script, as the demo program runs it: its pages ask the
// stand-in each second where the tablet goes next ("classworkstudent/standin-next.action" with
// the start address's clientId) and go there, but only to an address on their own server.
// Plain functions of the addresses, so they are tested without a browser.
#pragma once

#include <cwctype>
#include <string>

namespace ready_page {

inline bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  return true;
}

// "scheme://host[:port]" in lower case; empty when the address is not http or https.
inline std::wstring Origin(const std::wstring& url) {
  size_t start;
  if (StartsWithNoCase(url, L"http://")) start = 7;
  else if (StartsWithNoCase(url, L"https://")) start = 8;
  else return std::wstring();
  const size_t end = url.find_first_of(L"/?#", start);
  std::wstring origin = url.substr(0, end == std::wstring::npos ? url.size() : end);
  if (origin.size() == start) return std::wstring();
  for (wchar_t& c : origin) c = static_cast<wchar_t>(std::towlower(c));
  return origin;
}

inline bool SameServer(const std::wstring& a, const std::wstring& b) {
  const std::wstring origin = Origin(a);
  return !origin.empty() && origin == Origin(b);
}

// The address the script asks: the start address (a ready page with "clientId=") with the
// page name replaced; empty when the start address is no such page.
inline std::wstring PollAddress(const std::wstring& startUrl) {
  static const std::wstring kPage = L"classworkstudent/practice-ready.action";
  std::wstring lower = startUrl;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  const size_t page = lower.find(kPage);
  const size_t key = startUrl.find(L"clientId=");
  if (Origin(startUrl).empty() || page == std::wstring::npos || key == std::wstring::npos || key < page) return {};
  const size_t from = key + 9;
  const size_t to = startUrl.find_first_of(L"&#", from);
  const std::wstring clientId = startUrl.substr(from, to == std::wstring::npos ? std::wstring::npos : to - from);
  if (clientId.empty()) return {};
  return startUrl.substr(0, page) + L"classworkstudent/standin-next.action?clientId=" + clientId;
}

// Where a reply leads: a path from the server root ("/slatehouse/...") on the start address's
// server, or a whole address on that same server. Empty for no address or another server.
inline std::wstring NavigationTarget(const std::wstring& startUrl, std::wstring reply) {
  while (!reply.empty() && std::iswspace(reply.back())) reply.pop_back();
  while (!reply.empty() && std::iswspace(reply.front())) reply.erase(0, 1);
  if (reply.empty()) return {};
  if (reply[0] == L'/') {
    if (reply.size() > 1 && (reply[1] == L'/' || reply[1] == L'\\')) return {};
    const std::wstring origin = Origin(startUrl);
    return origin.empty() ? std::wstring() : origin + reply;
  }
  return SameServer(startUrl, reply) ? reply : std::wstring();
}

}  // namespace ready_page
