#pragma once
// The main window's decisions as plain functions of addresses and states, so that they
// can be checked without a browser engine: the routes before a navigation, what a
// completed navigation means, the ready page's status reports, the server's requests
// to an open screen, the on-screen keyboard and the browser's shortcut keys. No
// Windows headers; wide texts are UTF-16.
#include <map>
#include <string>

namespace browser_rules {

extern const wchar_t kStudentPrefix[];  // "/slatehouse/classworkstudent/"

// Command ids of the four routes, the bookmark and the forced send.
enum : unsigned {
  kIdBookmark = 32771,
  kIdOpenPaintboard = 32774,
  kIdOpenSocialReading = 32775,
  kIdOpenSocialReadingConfirm = 32776,
  kIdOpenHomework = 32777,
  kIdForceSend = 32781,
};

struct PageRoute {
  const wchar_t* pageName;
  unsigned command;
  int screenMode;
};
extern const PageRoute kRoutes[4];

// What BeforeNavigate2 of an address (whose object is the path with its query) does.
struct BeforeNavigateDecision {
  bool studentPage = false;   // under the student prefix: the screen mode goes to 0 first
  const PageRoute* route = nullptr;  // matched route: its mode, its command posted
  std::wstring argument;      // the route's argument
  bool closePage = false;     // "window.close.html" outside the student pages
};
BeforeNavigateDecision DecideBeforeNavigate(const std::wstring& address, const std::wstring& object);

// What NavigateComplete2 of an address means.
struct AfterNavigateDecision {
  enum Kind { None, RedirectToConfirm, ReadyPage, ProcRelation, PaintboardConfirm } kind = None;
  std::wstring baseUrl;       // the address up to the "/" that begins the matched path
  bool hasClientId = false;   // the ready page names a client id
  std::wstring clientId;      // everything after "clientId=" to the end of the object
  std::wstring procQuery;     // the object from its first "?" (proc-relation)
};
AfterNavigateDecision DecideAfterNavigate(const std::wstring& address, const std::wstring& object,
                                          const std::wstring& lastUrl);

// The ready page on a tablet whose AC line status is acLineStatus (-1: unreadable).
struct ReadyPageDecision {
  bool clearClientId = false;  // not on battery: no reports
  bool sendNow = false;        // on battery: report with the id known so far
  bool takeClientId = false;   // and start reports with the page's id...
  int timerSeconds = 0;        // ...every so many seconds
};
ReadyPageDecision DecideReadyPage(int acLineStatus, int sendStatusTime);

// The screen a proc-relation query asks to send at once: 1 paintboard, 2 text marking, 0 none.
int ProcRelationTarget(const std::wstring& query);

// Browser shortcut keys: swallowed while Alt is held, and key-downs while Ctrl is held.
bool SwallowKey(unsigned message, bool altDown, bool ctrlDown);

// The on-screen keyboard command.
struct KeyboardState {
  unsigned major = 0, minor = 0;  // Windows version
  std::wstring exe, windowClass;  // configured program (empty: the built-in choice)
  bool closeConfigured = false;   // [config] KeyAppClose
  bool found = false;             // a top-level window of the class exists
  bool minimized = false;
  bool disabled = false;
  int left = 0, width = 0;        // the window's left edge and width
};
enum class KeyboardAction { Nothing, Restore, Close, Minimize, Start };
// Fills an empty program and class with the built-in choice for the Windows version.
void ChooseBuiltInKeyboard(unsigned major, unsigned minor, std::wstring* exe, std::wstring* windowClass);
KeyboardAction DecideKeyboard(const KeyboardState& state);

// Which screen a capture takes for a screen mode: 1 paintboard, 2 text marking, 0 the main window.
int CaptureScreenFor(int screenMode);

// The program's own download files: "tbl" followed by one or more decimal digits.
bool IsDownloadFileName(const std::wstring& name);

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);
size_t FindNoCase(const std::wstring& text, const std::wstring& sub);

}  // namespace browser_rules
