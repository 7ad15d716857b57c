/*
 * Decides what the main window should do from plain values, and leaves the doing to the caller.
 * Addresses go through DecideBeforeNavigate and, once loaded, DecideAfterNavigate, whose results
 * feed further choices such as the ready page's reports or a forced send. Path comparisons share
 * one helper that folds only the letters A to Z. Nothing is stored between calls, so facts such as
 * the last address must be passed in.
 */
#include "student/app/MainBrowserRules.h"

#include "student/app/ServerReplies.h"

namespace browser_rules {

const wchar_t kStudentPrefix[] = L"/slatehouse/classworkstudent/";

// The order does not matter, since no page name is the beginning of another: "social-reading." and
// "social-reading-" part at the last character.
const PageRoute kRoutes[4] = {
    {L"paintboard.action", kIdOpenPaintboard, 1},
    {L"social-reading.action", kIdOpenSocialReading, 2},
    {L"social-reading-confirm.action", kIdOpenSocialReadingConfirm, 3},
    {L"homework.action", kIdOpenHomework, 4},
};

namespace {

wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

const wchar_t kReadyPage[] = L"/slatehouse/classworkstudent/practice-ready.action";
const wchar_t kProcRelation[] = L"/slatehouse/pallavine-proc-relation.action";
const wchar_t kPaintboardConfirm[] = L"/slatehouse/classworkstudent/paintboard-confirm.action";
const wchar_t kConfirmPage[] = L"/slatehouse/classworkstudent/social-reading-confirm.action";

// The + 1 keeps the slash that begins the path, so "host/slatehouse/..." gives "host/". An address
// without the path gives an empty base.
std::wstring BaseFor(const std::wstring& address, const std::wstring& path) {
  size_t at = FindNoCase(address, path);
  return at == std::wstring::npos ? std::wstring() : address.substr(0, at + 1);
}

}  // namespace

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

// An empty sub is found at 0. The size test first also keeps the loop's bounds simple.
size_t FindNoCase(const std::wstring& text, const std::wstring& sub) {
  if (sub.size() > text.size()) return std::wstring::npos;
  for (size_t i = 0; i + sub.size() <= text.size(); ++i)
    if (StartsWithNoCase(text.substr(i, sub.size()), sub)) return i;
  return std::wstring::npos;
}

BeforeNavigateDecision DecideBeforeNavigate(const std::wstring& address, const std::wstring& object) {
  BeforeNavigateDecision d;
  if (StartsWithNoCase(object, kStudentPrefix)) {
    d.studentPage = true;
    // What follows the prefix is compared with the page names, so text after a name, such as a
    // query, does not stop a match.
    std::wstring rest = object.substr(std::char_traits<wchar_t>::length(kStudentPrefix));
    for (const PageRoute& route : kRoutes) {
      std::wstring name = route.pageName;
      if (!StartsWithNoCase(rest, name)) continue;
      d.route = &route;
      // The confirm route passes on the full address; the others pass only what follows the page
      // name, for example "?encid=5".
      d.argument = route.command == kIdOpenSocialReadingConfirm ? address : rest.substr(name.size());
      break;
    }
  } else if (object.find(L"window.close.html") != std::wstring::npos) {
    d.closePage = true;
  }
  return d;
}

AfterNavigateDecision DecideAfterNavigate(const std::wstring& address, const std::wstring& object,
                                          const std::wstring& lastUrl) {
  AfterNavigateDecision d;
  // When the address equals lastUrl the confirm page gives None, so loading the same address again
  // asks for no second redirect.
  if (address != lastUrl && StartsWithNoCase(object, kConfirmPage)) {
    d.kind = AfterNavigateDecision::RedirectToConfirm;
    d.baseUrl = BaseFor(address, kConfirmPage);
  } else if (StartsWithNoCase(object, kReadyPage)) {
    d.kind = AfterNavigateDecision::ReadyPage;
    d.baseUrl = BaseFor(address, kReadyPage);
    size_t at = object.find(L"clientId=", 1);
    if (at != std::wstring::npos) {
      // Set even when nothing follows the "=", so an empty id differs from a missing one.
      d.hasClientId = true;
      d.clientId = object.substr(at + 9);
    }
  } else if (StartsWithNoCase(object, kProcRelation)) {
    d.kind = AfterNavigateDecision::ProcRelation;
    d.baseUrl = BaseFor(address, kProcRelation);
    size_t q = object.find(L'?');
    if (q != std::wstring::npos) d.procQuery = object.substr(q);
  } else if (StartsWithNoCase(object, kPaintboardConfirm)) {
    d.kind = AfterNavigateDecision::PaintboardConfirm;
    d.baseUrl = BaseFor(address, kPaintboardConfirm);
  }
  return d;
}

ReadyPageDecision DecideReadyPage(int acLineStatus, int sendStatusTime) {
  ReadyPageDecision d;
  // Every value but 0 ends here, the unreadable -1 included.
  if (acLineStatus != 0) {
    d.clearClientId = true;
    return d;
  }
  d.sendNow = true;
  // The shortest repeat is 5 seconds; with 4 or less there is one report now and no timer.
  if (sendStatusTime > 4) {
    d.takeClientId = true;
    d.timerSeconds = sendStatusTime;
  }
  return d;
}

// Both values must be present and match in exact case: app "eb" with proc "send2force" gives 1.
int ProcRelationTarget(const std::wstring& query) {
  std::map<std::wstring, std::wstring> values;
  replies::ParseQueryString(query, &values);
  auto app = values.find(L"app");
  auto proc = values.find(L"proc");
  if (app == values.end() || proc == values.end() || app->second.empty() || proc->second.empty()) return 0;
  if (proc->second != L"send2force") return 0;
  if (app->second == L"eb") return 1;
  if (app->second == L"tm") return 2;
  return 0;
}

// With Alt the whole range 0x0100 to 0x0109 is swallowed; with Ctrl alone a key-up (0x0101) still
// passes.
bool SwallowKey(unsigned message, bool altDown, bool ctrlDown) {
  const unsigned kKeyDown = 0x0100, kKeyFirst = 0x0100, kKeyLast = 0x0109;
  if (message < kKeyFirst || message > kKeyLast) return false;
  return altDown || (message == kKeyDown && ctrlDown);
}

void ChooseBuiltInKeyboard(unsigned major, unsigned minor, std::wstring* exe, std::wstring* windowClass) {
  // A configured program leaves both strings alone, even if its window class is empty.
  if (!exe->empty()) return;
  if (major == 6 && minor >= 1) {
    *exe = L"TabTip.exe";
    *windowClass = L"IPTip_Main_Window";
  } else {
    *exe = L"osk.exe";
    *windowClass = L"OSKMainClass";
  }
}

KeyboardAction DecideKeyboard(const KeyboardState& s) {
  if (s.major < 6) return KeyboardAction::Nothing;
  // For any program but TabTip.exe, a minimized window is restored before closeConfigured is
  // considered.
  if (s.found && s.exe != L"TabTip.exe") {
    if (s.minimized) return KeyboardAction::Restore;
    return s.closeConfigured ? KeyboardAction::Close : KeyboardAction::Minimize;
  }
  if (s.found && s.major == 6) {
    // On 6.1 the position tells whether the panel shows: with width 400, left -399 still has a
    // column on screen and closes it, while -400 is fully off and starts it.
    if (s.minor == 1 && s.left > -s.width) return KeyboardAction::Close;
    // From 6.2 on, the window's disabled state stands for hidden instead of its position.
    if (s.minor >= 2 && !s.disabled) return KeyboardAction::Close;
  }
  return KeyboardAction::Start;
}

int CaptureScreenFor(int screenMode) {
  if (screenMode == 1) return 1;
  if (screenMode == 2 || screenMode == 3) return 2;
  return 0;
}

// Matches exact case and needs at least one digit: "tbl7" passes, "tbl" and "TBL7" do not.
bool IsDownloadFileName(const std::wstring& name) {
  if (name.size() < 4 || name.compare(0, 3, L"tbl") != 0) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (name[i] < L'0' || name[i] > L'9') return false;
  return true;
}

}  // namespace browser_rules
