// The main window's decisions as tables of cases: routes before a navigation, what a
// completed navigation means, the ready page, the server's send requests, the
// keyboard, shortcut keys, the capture's window and the download-file names.
#include <gtest/gtest.h>

#include <string>

#include "student/app/MainBrowserRules.h"
#include "student/app/ServerReplies.h"

using namespace browser_rules;

namespace {
// gtest messages are written to a narrow stream, so wide text is turned into UTF-8 before it is
// put behind "<<".
std::string U8(const std::wstring& text) { return replies::EncodeUtf8(text); }
// The object as the class library's URL splitter gives it: from the path's "/" on.
std::wstring ObjectOf(const std::wstring& url) {
  size_t scheme = url.find(L"://");
  size_t slash = url.find(L'/', scheme + 3);
  // An address that ends after the host has no path, and the splitter's object is then "/".
  return slash == std::wstring::npos ? L"/" : url.substr(slash);
}
}  // namespace

TEST(MainBrowserRules, RoutesBeforeNavigation) {
  const std::wstring s = L"http://h:8080/slatehouse/classworkstudent/";
  // One row per address. The argument column is what follows the action's name, in the address's
  // own spelling ("?encid=C" stays as it is), except for the confirm page, which hands on the
  // whole address. A row without a route holds mode 0 only as filler.
  struct {
    std::wstring url;
    bool student;
    unsigned command;  // 0: no route
    int mode;
    std::wstring argument;
    bool closePage;
  } cases[] = {
      {s + L"paintboard.action?encId=A&type=1", true, kIdOpenPaintboard, 1, L"?encId=A&type=1", false},
      {s + L"paintboard.action/x?encId=A", true, kIdOpenPaintboard, 1, L"/x?encId=A", false},
      {s + L"social-reading.action?encId=B", true, kIdOpenSocialReading, 2, L"?encId=B", false},
      {s + L"social-reading-confirm.action?encId=B", true, kIdOpenSocialReadingConfirm, 3,
       s + L"social-reading-confirm.action?encId=B", false},
      {L"http://h/SLATEHOUSE/ClassWorkStudent/HOMEWORK.ACTION?encid=C", true, kIdOpenHomework, 4, L"?encid=C", false},
      {s + L"practice-ready.action?clientId=T1", true, 0, 0, L"", false},
      {s + L"window.close.html", true, 0, 0, L"", false},  // student pages never ask to close
      {L"http://h/slatehouse/window.close.html", false, 0, 0, L"", true},
      {L"http://h/x/Window.Close.html", false, 0, 0, L"", false},  // the closing page's name is case-sensitive
      {L"http://h/slatehouse/classworkstudentX/paintboard.action", false, 0, 0, L"", false},
      {L"http://h/slatehouse/top.action", false, 0, 0, L"", false},
  };
  for (const auto& c : cases) {
    BeforeNavigateDecision d = DecideBeforeNavigate(c.url, ObjectOf(c.url));
    EXPECT_EQ(c.student, d.studentPage) << U8(c.url);
    // A route that was not found is a null pointer and is compared as command 0. The mode below is
    // read only behind the same test.
    EXPECT_EQ(c.command, d.route ? d.route->command : 0u) << U8(c.url);
    if (d.route) {
      EXPECT_EQ(c.mode, d.route->screenMode) << U8(c.url);
    }
    EXPECT_EQ(c.argument, d.argument) << U8(c.url);
    EXPECT_EQ(c.closePage, d.closePage) << U8(c.url);
  }
}

TEST(MainBrowserRules, AfterNavigation) {
  using K = AfterNavigateDecision;
  const std::wstring s = L"http://h:8080/slatehouse/";
  // "last" is the address requested last. The confirm page redirects only when it differs from
  // "url", that is, when the server led there by itself.
  struct {
    std::wstring url, last;
    K::Kind kind;
    std::wstring base;
    // Kept apart from the id because "clientId=" with nothing behind it counts as given, while a
    // page without the key does not. The id is all the text after the "=", so "clientId=T2&z=9"
    // gives "T2&z=9".
    bool hasClientId;
    std::wstring clientId, procQuery;
  } cases[] = {
      {s + L"classworkstudent/social-reading-confirm.action?encId=1", s + L"classworkstudent/x.action",
       K::RedirectToConfirm, L"http://h:8080/", false, L"", L""},
      // Reached as requested: no redirect (the route already acted).
      {s + L"classworkstudent/social-reading-confirm.action?encId=1", s + L"classworkstudent/social-reading-confirm.action?encId=1",
       K::None, L"", false, L"", L""},
      {s + L"classworkstudent/practice-ready.action?clientId=T1", L"", K::ReadyPage, L"http://h:8080/", true, L"T1", L""},
      {s + L"classworkstudent/practice-ready.action?a=1&clientId=T2&z=9", L"", K::ReadyPage, L"http://h:8080/", true,
       L"T2&z=9", L""},
      {s + L"classworkstudent/practice-ready.action", L"", K::ReadyPage, L"http://h:8080/", false, L"", L""},
      {L"https://H/Slatehouse/ClassWorkStudent/Practice-Ready.action?clientId=", L"", K::ReadyPage, L"https://H/", true,
       L"", L""},
      {s + L"pallavine-proc-relation.action?app=eb&proc=send2force", L"", K::ProcRelation, L"http://h:8080/", false, L"",
       L"?app=eb&proc=send2force"},
      {s + L"classworkstudent/paintboard-confirm.action?x", L"", K::PaintboardConfirm, L"http://h:8080/", false, L"", L""},
      {s + L"classworkstudent/paintboard.action?x", L"", K::None, L"", false, L"", L""},
      {L"http://h/other/practice-ready.action?clientId=T", L"", K::None, L"", false, L"", L""},
  };
  for (const auto& c : cases) {
    AfterNavigateDecision d = DecideAfterNavigate(c.url, ObjectOf(c.url), c.last);
    EXPECT_EQ(c.kind, d.kind) << U8(c.url);
    EXPECT_EQ(c.base, d.baseUrl) << U8(c.url);
    EXPECT_EQ(c.hasClientId, d.hasClientId) << U8(c.url);
    EXPECT_EQ(c.clientId, d.clientId) << U8(c.url);
    EXPECT_EQ(c.procQuery, d.procQuery) << U8(c.url);
  }
}

TEST(MainBrowserRules, ReadyPageReports) {
  // Only ac 0 sends and keeps the id; 1, 255 and -1 all clear it. The timer needs an interval of
  // at least 5: with 5 the id is taken and the timer set, with 4 the report goes out once and no
  // timer follows.
  struct {
    int ac, interval;
    bool clear, send, take;
    int seconds;
  } cases[] = {
      {0, 60, false, true, true, 60}, {0, 5, false, true, true, 5}, {0, 4, false, true, false, 0},
      {0, 0, false, true, false, 0},  {1, 60, true, false, false, 0}, {255, 60, true, false, false, 0},
      {-1, 60, true, false, false, 0},
  };
  for (const auto& c : cases) {
    ReadyPageDecision d = DecideReadyPage(c.ac, c.interval);
    EXPECT_EQ(c.clear, d.clearClientId) << c.ac << " " << c.interval;
    EXPECT_EQ(c.send, d.sendNow) << c.ac << " " << c.interval;
    EXPECT_EQ(c.take, d.takeClientId) << c.ac << " " << c.interval;
    EXPECT_EQ(c.seconds, d.timerSeconds) << c.ac << " " << c.interval;
  }
}

TEST(MainBrowserRules, ProcRelationTargets) {
  // Key names match in either case ("?APP=tm" gives 2) but the values must match exactly ("EB" and
  // "Send2force" give 0). The leading "?" is required.
  struct {
    const wchar_t* query;
    int target;
  } cases[] = {
      {L"?app=eb&proc=send2force", 1}, {L"?APP=tm&Proc=send2force", 2}, {L"?app=EB&proc=send2force", 0},
      {L"?app=eb&proc=Send2force", 0}, {L"?app=eb", 0},                 {L"?app=&proc=send2force", 0},
      {L"app=eb&proc=send2force", 0},  {L"?app=xx&proc=send2force", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.target, ProcRelationTarget(c.query)) << U8(c.query);
}

TEST(MainBrowserRules, ShortcutKeys) {
  // The Windows message numbers of key down, key up, character, system key down and left button
  // down.
  const unsigned down = 0x0100, up = 0x0101, chr = 0x0102, sysdown = 0x0104, mouse = 0x0201;
  struct {
    unsigned message;
    bool alt, ctrl, swallowed;
  } cases[] = {
      {down, false, false, false}, {down, false, true, true},   {up, false, true, false}, {chr, false, true, false},
      {sysdown, true, false, true}, {up, true, false, true},    {chr, true, false, true}, {mouse, true, true, false},
  };
  // With Alt down each of the key messages tried is swallowed, with Ctrl only the key-down. The
  // mouse message passes even with both held. The number is printed in hex so that it reads like
  // the constants above.
  for (const auto& c : cases) EXPECT_EQ(c.swallowed, SwallowKey(c.message, c.alt, c.ctrl)) << std::hex << c.message;
}

TEST(MainBrowserRules, OnScreenKeyboard) {
  std::wstring exe, cls;
  // 6.1 is the version number of Windows 7, and 6.0 that of Vista.
  ChooseBuiltInKeyboard(6, 1, &exe, &cls);
  EXPECT_EQ(L"TabTip.exe", exe);
  EXPECT_EQ(L"IPTip_Main_Window", cls);
  // Only the program name is emptied, yet the class name is replaced too: an empty program name is
  // what makes the function fill in both.
  exe.clear();
  ChooseBuiltInKeyboard(6, 0, &exe, &cls);
  EXPECT_EQ(L"osk.exe", exe);
  EXPECT_EQ(L"OSKMainClass", cls);
  exe.clear();
  ChooseBuiltInKeyboard(10, 0, &exe, &cls);
  EXPECT_EQ(L"osk.exe", exe);
  // A program name that is already set wins over the built-in choice, even on 6.1 where TabTip.exe
  // would be picked.
  exe = L"my.exe";
  cls = L"MyKbd";
  ChooseBuiltInKeyboard(6, 1, &exe, &cls);
  EXPECT_EQ(L"my.exe", exe);

  using A = KeyboardAction;
  // Builds a state with a window 500 wide. The flags and the left edge keep their defaults until a
  // case sets them.
  auto state = [](unsigned major, unsigned minor, const wchar_t* exe, bool found) {
    KeyboardState s;
    s.major = major;
    s.minor = minor;
    s.exe = exe;
    s.found = found;
    s.width = 500;
    return s;
  };
  KeyboardState s = state(5, 1, L"osk.exe", true);
  EXPECT_EQ(A::Nothing, DecideKeyboard(s));
  s = state(6, 1, L"osk.exe", false);
  EXPECT_EQ(A::Start, DecideKeyboard(s));
  s = state(6, 1, L"osk.exe", true);
  EXPECT_EQ(A::Minimize, DecideKeyboard(s));
  // The next cases build on the same state, so closeConfigured is still set when minimized is
  // added. Restore therefore shows that a minimized window is brought back before closing is
  // considered.
  s.closeConfigured = true;
  EXPECT_EQ(A::Close, DecideKeyboard(s));
  s.minimized = true;
  EXPECT_EQ(A::Restore, DecideKeyboard(s));
  s = state(6, 1, L"TabTip.exe", true);
  s.left = 0;
  EXPECT_EQ(A::Close, DecideKeyboard(s));  // panel on screen
  // With a width of 500 the right edge lands at 0, so nothing of the panel is left on the screen.
  // On 6.1 the position decides whether TabTip counts as open.
  s.left = -500;
  EXPECT_EQ(A::Start, DecideKeyboard(s));  // parked off screen: show it
  // On 6.2 the disabled flag decides instead: an enabled panel is closed, a disabled one is
  // started.
  s = state(6, 2, L"TabTip.exe", true);
  EXPECT_EQ(A::Close, DecideKeyboard(s));
  s.disabled = true;
  EXPECT_EQ(A::Start, DecideKeyboard(s));
  s = state(6, 1, L"tabtip.exe", true);  // exact name only
  EXPECT_EQ(A::Minimize, DecideKeyboard(s));
}

TEST(MainBrowserRules, CaptureWindowAndDownloadNames) {
  EXPECT_EQ(0, CaptureScreenFor(0));
  EXPECT_EQ(1, CaptureScreenFor(1));
  EXPECT_EQ(2, CaptureScreenFor(2));
  // 2 and 3 share one screen, and numbers outside 1 to 3 give 0.
  EXPECT_EQ(2, CaptureScreenFor(3));
  EXPECT_EQ(0, CaptureScreenFor(4));
  EXPECT_EQ(0, CaptureScreenFor(9));
  // A name is ours only if it is lower-case "tbl" and then one or more digits up to the end, with
  // no extension and nothing in front.
  struct {
    const wchar_t* name;
    bool ours;
  } names[] = {{L"tbl1", true},     {L"tbl0123456789", true}, {L"tbl", false}, {L"tblx", false},
               {L"tbl12a", false},  {L"tbl12.tmp", false},    {L"TBL12", false}, {L"atbl12", false}};
  for (const auto& n : names) EXPECT_EQ(n.ours, IsDownloadFileName(n.name)) << U8(n.name);
}
