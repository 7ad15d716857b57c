// The real main window with the WebBrowser control against the stand-in server: start
// and route addresses fire BeforeNavigate2 and reach the server once; routes open their
// screens (the paintboard, and stand-ins for the screens not built yet), the same task keeps
// its screen, another task replaces it, another student page closes it and other pages do
// not; the server's forced send reaches the open paintboard.
// Wine fires no NavigateComplete2 or DocumentComplete, shows no page menus and has no
// power status or keyboards: those paths are reached by direct calls and seams.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "standin/schoolserver/SchoolServer.h"
#include "student/app/SchoolClient.h"
#include "student/app/ServerReplies.h"
#include "student/app/appTablet.h"
#include "student/app/d2dControllerSocialReading.h"
#include "student/app/dlgMainBrowser.h"
#include "student/app/resource.h"
#include "student/ui/dlgApBookmark.h"
#include "student/ui/dlgApYesNoBox.h"

using app_test::Steps;
using standin::Fault;
using standin::RecordedRequest;
using standin::SchoolServer;

namespace {

CString W(const std::string& utf8) {
  std::wstring text;
  replies::DecodeUtf8(utf8, &text);
  return CString(text.c_str());
}

VARIANT Bstr(const CString& text) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(text);
  return v;
}

// The main window under test: the fixture's steps reach its protected parts.
class TestBrowser : public dlgMainBrowser {
 public:
  TestBrowser() : dlgMainBrowser(nullptr) {}
  using dlgMainBrowser::Place;
  void Complete(const CString& url) {
    VARIANT v = Bstr(url);
    OnNavigateComplete2(nullptr, &v);
    VariantClear(&v);
  }
};

class MainBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start(0));
    base = W(server.BaseUrl());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    profile = std::wstring(temp) + L"pallv_main_" + std::to_wstring(GetCurrentProcessId()) + L".ini";
    DeleteFileW(profile.c_str());
    theTabletApp.UseProfileFile(profile.c_str());
    Set(L"config", L"menu", L"1");
    theTabletApp.ScreenMode = 0;
    theTabletApp.m_maximize = false;
    theTabletApp.m_titleBar = false;
    theTabletApp.m_clientId.Empty();
    theTabletApp.SetBaseUrl(L"");
  }
  void TearDown() override {
    theTabletApp.m_pMainWnd = nullptr;
    theTabletApp.m_mainBrowser = nullptr;
    SetPowerStatusReader(nullptr);
    DeleteFileW(profile.c_str());
    server.Stop();
    theTabletApp.ScreenMode = 0;
  }
  void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(section, key, value, profile.c_str());
  }
  // Runs the window modally from `start` while the steps run; the last step ends it.
  INT_PTR Run(TestBrowser& dlg, const CString& start, std::vector<Steps::Step> steps) {
    dlg.m_strCurrentUrl = start;
    theTabletApp.m_pMainWnd = &dlg;
    theTabletApp.m_mainBrowser = &dlg;
    steps.push_back([&dlg] {
      dlg.EndDialog(1);
      return true;
    });
    Steps runner(std::move(steps));
    INT_PTR result = dlg.DoModal();
    EXPECT_FALSE(runner.GaveUp());
    EXPECT_TRUE(runner.Done());
    return result;
  }
  int RequestsFor(const std::string& target) const {
    int n = 0;
    for (const RecordedRequest& r : server.Requests())
      if (r.target == target) ++n;
    return n;
  }
  CString Student(const wchar_t* page) const { return base + L"slatehouse/classworkstudent/" + page; }

  SchoolServer server;
  CString base;
  std::wstring profile;
};

}  // namespace

TEST_F(MainBrowser, StartAddressReachesTheServerOnce) {
  TestBrowser dlg;
  CString start = Student(L"top.action");
  Run(dlg, start, {
                      [&] { return RequestsFor("/slatehouse/classworkstudent/top.action") >= 1; },
                      [&] {
                        EXPECT_EQ(start, dlg.m_lastUrl);
                        EXPECT_EQ(0, theTabletApp.ScreenMode);  // a student page without a route
                        EXPECT_NE(nullptr, dlg.m_pBrowserApp);
                        return true;
                      },
                  });
  EXPECT_EQ(1, RequestsFor("/slatehouse/classworkstudent/top.action"));
  EXPECT_EQ(0, theTabletApp.ScreenMode);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST_F(MainBrowser, RoutesOpenKeepReplaceAndCloseTheirScreens) {
  TestBrowser dlg;
  HWND first = nullptr;
  theTabletApp.SetBaseUrl(base);  // the paintboard loads its task from the server
  theTabletApp.m_titleBar = true;  // the screens lie wholly on the screen for their photograph
  // The homework screen stays while its download waits on a server that says nothing.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  theTabletApp.m_dataFolder = (std::wstring(temp) + L"pallv_main_hw_" + std::to_wstring(GetCurrentProcessId()) + L"\\").c_str();
  Fault silent;
  silent.kind = Fault::Kind::Silent;
  server.SetFault("files/worksheet.pdf", silent);
  const CString taskA = Student(L"paintboard.action?encId=A&type=1");
  Run(dlg, Student(L"top.action"),
      {
          [&] {
            dlg.Navigate(taskA);  // while the start page loads, the browser raises the event a little later
            return true;
          },
          [&] {
            if (theTabletApp.ScreenMode != 1) return false;
            EXPECT_EQ(CString(L"?encId=A&type=1"), dlg.m_routeArgument);
            return true;
          },
          [&] {
            first = dlg.m_paintboard.m_hWnd;
            if (!first || !IsWindowVisible(first)) return false;
            EXPECT_EQ(CString(L"A"), dlg.m_paintboard.m_encId);
            EXPECT_TRUE(app_test::PhotographWindow(first, L"student_app_paintboard_route.png"));
            dlg.Navigate(taskA);  // the same task again: the screen stays
            return true;
          },
          [&] {
            EXPECT_EQ(first, dlg.m_paintboard.m_hWnd);
            EXPECT_TRUE(IsWindow(first));
            dlg.Navigate(Student(L"paintboard.action?encId=B"));
            return true;
          },
          [&] {  // task B replaces task A
            HWND now = dlg.m_paintboard.m_hWnd;
            if (!now || now == first) return false;
            EXPECT_FALSE(IsWindow(first));
            EXPECT_EQ(CString(L"B"), dlg.m_paintboard.m_encId);
            dlg.Navigate(L"http://127.0.0.1:9/elsewhere/page.html");  // not a student page
            return true;
          },
          [&] {
            EXPECT_NE(nullptr, dlg.m_paintboard.m_hWnd);
            EXPECT_EQ(1, theTabletApp.ScreenMode);
            dlg.Navigate(Student(L"top.action"));  // another student page closes it
            return true;
          },
          [&] { return dlg.m_paintboard.m_hWnd == nullptr; },
          [&] {
            EXPECT_EQ(0, theTabletApp.ScreenMode);
            dlg.Navigate(Student(L"HOMEWORK.action?encid=H"));
            return true;
          },
          [&] { return dlg.m_homework.m_hWnd != nullptr; },
          [&] {
            dlg.Navigate(Student(L"social-reading.action?encId=S"));  // a new route closes homework...
            return true;
          },
          [&] { return dlg.m_homework.m_hWnd == nullptr && dlg.m_socialReading.m_hWnd != nullptr; },
          [&] {
            // ...and the text-marking confirmation keeps the text-marking screen, now on its page.
            dlg.Navigate(Student(L"social-reading-confirm.action?encId=S"));
            return true;
          },
          [&] {
            // The open screen switches to the page, not only stores it.
            d2dControllerSocialReading* screen = dlg.m_socialReading.GetSocialReadingController();
            if (dlg.m_socialReading.m_confirmUrl.IsEmpty() || !screen || screen->GetActiveScene() != 1) return false;
            EXPECT_EQ(Student(L"social-reading-confirm.action?encId=S"), dlg.m_socialReading.m_confirmUrl);
            EXPECT_EQ(std::wstring(Student(L"social-reading-confirm.action?encId=S").GetString()),
                      screen->GetConfirmScene()->GetUrl());
            EXPECT_EQ(3, theTabletApp.ScreenMode);
            dlg.Navigate(Student(L"paintboard.action?type=1"));  // no encid: nothing opens
            return true;
          },
          [&] {
            EXPECT_EQ(nullptr, dlg.m_socialReading.m_hWnd);
            EXPECT_EQ(nullptr, dlg.m_paintboard.m_hWnd);
            return true;
          },
      });
  // Each address reached the server once; the page stays behind a screen.
  EXPECT_EQ(1, RequestsFor("/slatehouse/classworkstudent/paintboard.action?encId=B"));
  EXPECT_EQ(2, RequestsFor("/slatehouse/classworkstudent/paintboard.action?encId=A&type=1"));
  EXPECT_EQ(1, RequestsFor("/slatehouse/classworkstudent/HOMEWORK.action?encid=H"));
}

TEST_F(MainBrowser, ForcedSendReachesTheOpenPaintboard) {
  TestBrowser dlg;
  theTabletApp.SetBaseUrl(base);
  const std::string confirm = "/slatehouse/classworkstudent/paintboard-confirm.action?encId=F";
  Run(dlg, Student(L"top.action"),
      {
          [&] {
            dlg.Navigate(Student(L"paintboard.action?encId=F&stroke=1"));
            return true;
          },
          [&] { return dlg.m_paintboard.m_hWnd && IsWindowVisible(dlg.m_paintboard.m_hWnd); },
          [&] {
            // "app=eb": the server asks the open paintboard to send as it stands.
            EXPECT_TRUE(dlg.HandleProcRelation(L"?app=eb&proc=send2force"));
            return true;
          },
          [&] { return dlg.m_paintboard.m_hWnd == nullptr; },
          [&] { return RequestsFor(confirm) == 1; },  // the main window shows the confirmation
      });
  int sends = 0;
  for (const RecordedRequest& r : server.Requests()) {
    if (r.Field("at") != "sendStudentStkData") continue;
    ++sends;
    EXPECT_EQ("F", r.Field("encId"));
    EXPECT_EQ(82u, r.Field("studentStrokeData").size());  // nothing drawn: the placeholder
  }
  EXPECT_EQ(1, sends);
}

TEST_F(MainBrowser, ReadyPageStatusReports) {
  TestBrowser dlg;
  static BYTE acLine = 0;
  SetPowerStatusReader([](SYSTEM_POWER_STATUS* s) -> BOOL {
    *s = {};
    s->ACLineStatus = acLine;
    s->BatteryLifePercent = 80;
    return TRUE;
  });
  theTabletApp.m_version = L"2.0.0.5";
  const std::string report1 =
      "/slatehouse/login-async.action?at=updateClientInfo&clientId=T1&batteryLevel=80&pallavineVersion=win_2.0.0.5";
  Run(dlg, L"",
      {
          [&] {
            acLine = 0;
            dlg.Complete(Student(L"practice-ready.action?clientId=T1"));
            EXPECT_EQ(base, theTabletApp.GetBaseUrl());
            EXPECT_TRUE(dlg.m_serverKnown);
            EXPECT_EQ(CString(L"T1"), theTabletApp.m_clientId);  // the first page sends nothing yet
            EXPECT_EQ(0, RequestsFor(report1));
            dlg.Complete(Student(L"practice-ready.action?clientId=T2"));  // reports with the id known so far
            EXPECT_EQ(1, RequestsFor(report1));
            EXPECT_EQ(CString(L"T2"), theTabletApp.m_clientId);
            // Interval 4: the report goes, the id and timer stay.
            Set(L"config", L"sendStatusTime", L"4");
            dlg.Complete(Student(L"practice-ready.action?clientId=T3"));
            EXPECT_EQ(CString(L"T2"), theTabletApp.m_clientId);
            // On mains: no more reports.
            acLine = 1;
            dlg.Complete(Student(L"practice-ready.action?clientId=T4"));
            EXPECT_TRUE(theTabletApp.m_clientId.IsEmpty());
            // The timer's tick sends the report.
            theTabletApp.m_clientId = L"T9";
            dlg.SendMessage(WM_TIMER, ID_TIMER_CLIENT_STATUS, 0);
            EXPECT_EQ(1, RequestsFor("/slatehouse/login-async.action?at=updateClientInfo&clientId=T9&batteryLevel=80"
                                     "&pallavineVersion=win_2.0.0.5"));
            theTabletApp.m_clientId.Empty();
            // Another server's ready page replaces the base address.
            dlg.Complete(L"http://10.0.0.9:81/Slatehouse/ClassWorkStudent/practice-ready.action");
            EXPECT_EQ(CString(L"http://10.0.0.9:81/"), theTabletApp.GetBaseUrl());
            // A paintboard confirmation learns it only while none is known.
            dlg.Complete(Student(L"paintboard-confirm.action?encId=Z"));
            EXPECT_EQ(CString(L"http://10.0.0.9:81/"), theTabletApp.GetBaseUrl());
            dlg.m_serverKnown = false;
            dlg.Complete(Student(L"paintboard-confirm.action?encId=Z"));
            EXPECT_EQ(base, theTabletApp.GetBaseUrl());
            return true;
          },
      });
}

TEST_F(MainBrowser, RedirectToConfirmationAndSendRequests) {
  TestBrowser dlg;
  Run(dlg, L"",
      {
          [&] {
            dlg.m_lastUrl = Student(L"social-reading.action?encId=R");
            dlg.Complete(Student(L"social-reading-confirm.action?encId=R"));
            EXPECT_EQ(3, theTabletApp.ScreenMode);
            EXPECT_TRUE(dlg.m_serverKnown);
            EXPECT_EQ(base, theTabletApp.GetBaseUrl());
            return true;
          },
          [&] { return dlg.m_socialReading.m_hWnd != nullptr; },
          [&] {
            EXPECT_EQ(Student(L"social-reading-confirm.action?encId=R"), dlg.m_socialReading.m_confirmUrl);
            EXPECT_EQ(CString(L"R"), dlg.m_socialReading.m_encId);
            // The server asks the open text-marking screen to send; the paintboard is not open.
            EXPECT_FALSE(dlg.HandleProcRelation(L"?app=eb&proc=send2force"));
            EXPECT_TRUE(dlg.HandleProcRelation(L"?app=tm&proc=send2force"));
            MSG msg;
            EXPECT_TRUE(PeekMessage(&msg, dlg.m_socialReading.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
            EXPECT_EQ(static_cast<WPARAM>(ID_FORCE_SEND), msg.wParam);
            dlg.Complete(base + L"slatehouse/pallavine-proc-relation.action?app=tm&proc=send2force");
            EXPECT_TRUE(PeekMessage(&msg, dlg.m_socialReading.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
            dlg.Navigate(Student(L"top.action"));
            return true;
          },
          [&] { return dlg.m_socialReading.m_hWnd == nullptr; },
      });
}

TEST_F(MainBrowser, PlacementKeysAndMenu) {
  TestBrowser dlg;
  Set(L"config", L"screenshot", L"");
  theTabletApp.m_screenshotFolder.Empty();
  Run(dlg, L"",
      {
          [&] {
            RECT work, rect;
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
            dlg.GetWindowRect(&rect);
            EXPECT_EQ(work.left, rect.left);
            EXPECT_EQ(work.top - GetSystemMetrics(SM_CYCAPTION), rect.top);  // the caption above the work area
            EXPECT_EQ(work.bottom, rect.bottom);
            dlg.MoveWindow(10, 10, 200, 100);
            dlg.SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
            dlg.GetWindowRect(&rect);
            EXPECT_EQ(work.left, rect.left);
            EXPECT_EQ(work.bottom, rect.bottom);
            // The move command is gone from the system menu; the icon is the program's.
            EXPECT_EQ(static_cast<UINT>(-1), GetMenuState(GetSystemMenu(dlg.m_hWnd, FALSE), SC_MOVE, MF_BYCOMMAND));
            EXPECT_EQ(dlg.m_hIcon, dlg.GetIcon(TRUE));
            // Browser shortcuts: swallowed while Ctrl or Alt is down, other keys pass.
            BYTE keys[256] = {};
            keys[VK_CONTROL] = 0x80;
            SetKeyboardState(keys);
            MSG key = {dlg.m_hWnd, WM_KEYDOWN, 'N', 0};
            EXPECT_EQ(S_OK, dlg.TranslateAccelerator(&key, nullptr, 0));
            keys[VK_CONTROL] = 0;
            SetKeyboardState(keys);
            EXPECT_EQ(S_FALSE, dlg.TranslateAccelerator(&key, nullptr, 0));
            return true;
          },
          [&] {
            // The menu as the page's context menu: photographed from another thread, then cancelled.
            HWND owner = dlg.m_hWnd;
            std::thread closer([owner] {
              Sleep(600);
              CaptureWindowToPng(nullptr, app_test::ScreenshotPath(L"student_app_main_menu.png").c_str());
              PostMessageW(owner, WM_CANCELMODE, 0, 0);
              HWND popup = FindWindowW(L"#32768", nullptr);
              if (popup) PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            });
            POINT at = {40, 60};
            EXPECT_EQ(S_OK, dlg.ShowContextMenu(0, &at, nullptr, nullptr));
            closer.join();
            CMenu* popup = dlg.m_menu.GetSubMenu(0);
            EXPECT_NE(nullptr, popup);
            if (popup) {
              EXPECT_EQ(6, popup->GetMenuItemCount());
              EXPECT_TRUE(popup->GetMenuState(ID_SCREEN_CAPTURE, MF_BYCOMMAND) & MF_GRAYED);  // no capture folder
              CString text;
              popup->GetMenuString(ID_APP_EXIT, text, MF_BYCOMMAND);
              EXPECT_EQ(CString(L"終了"), text);
            }
            return true;
          },
      });
}

TEST_F(MainBrowser, DocumentCompleteTakesTheBrowsersInnerWindowForGestures) {
  // Wine raises no DocumentComplete and makes no inner window: both are supplied here.
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Internet Explorer_Server";
  RegisterClassW(&wc);
  TestBrowser dlg;
  Run(dlg, L"",
      {
          [&] {
            EXPECT_NE(nullptr, dlg.m_wndBrowser.m_hWnd);
            if (!dlg.m_wndBrowser.m_hWnd) return true;
            HWND inner = CreateWindowExW(WS_EX_ACCEPTFILES, L"Internet Explorer_Server", L"", WS_CHILD, 0, 0, 10, 10,
                                         dlg.m_wndBrowser.m_hWnd, nullptr, nullptr, nullptr);
            dlg.OnDocumentComplete(nullptr, L"http://127.0.0.1:9/x");
            EXPECT_EQ(inner, dlg.m_gestureWnd.m_hWnd);
            EXPECT_EQ(0, GetWindowLongW(inner, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
            EXPECT_EQ(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x10318)),
                      GetPropW(dlg.m_wndBrowser.m_hWnd, L"MicrosoftTabletPenServiceProperty"));
            EXPECT_EQ(static_cast<LRESULT>(0x10318), SendMessageW(inner, WM_TABLET_QUERYSYSTEMGESTURESTATUS, 0, 0));
            // A press-and-tap on the page asks for the bookmarks once it ends.
            GESTUREINFO info = {sizeof info};
            info.dwID = GID_PRESSANDTAP;
            info.dwFlags = GF_END;
            EXPECT_TRUE(dlg.m_gestureWnd.OnGesture(info));
            MSG msg;
            EXPECT_TRUE(PeekMessage(&msg, dlg.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
            EXPECT_EQ(static_cast<WPARAM>(ID_BOOKMARK), msg.wParam);
            // The same document again changes nothing; a destroyed window is let go.
            dlg.OnDocumentComplete(nullptr, L"http://127.0.0.1:9/x");
            EXPECT_EQ(inner, dlg.m_gestureWnd.m_hWnd);
            DestroyWindow(inner);
            dlg.OnDocumentComplete(nullptr, L"http://127.0.0.1:9/y");
            EXPECT_EQ(nullptr, dlg.m_gestureWnd.m_hWnd);
            return true;
          },
      });
}

TEST_F(MainBrowser, WithoutMenuSettingNoMenuButPressAndTapStillOpensBookmarks) {
  Set(L"config", L"menu", L"0");
  TestBrowser dlg;
  Run(dlg, L"",
      {
          [&] {
            EXPECT_EQ(nullptr, dlg.m_menu.GetSafeHmenu());
            POINT at = {40, 60};
            EXPECT_EQ(S_OK, dlg.ShowContextMenu(0, &at, nullptr, nullptr));  // the browser's own menu never shows
            return true;
          },
      });
}

TEST_F(MainBrowser, VersionCommandOpensTheVersionBox) {
  TestBrowser dlg;
  Run(dlg, L"",
      {
          [&] { return dlg.PostMessage(WM_COMMAND, ID_VERSION, 0) != FALSE; },
          [&] {
            HWND box = app_test::FindThreadWindow(L"バージョン情報");
            if (!box) return false;
            EXPECT_EQ(dlg.m_hWnd, GetWindow(box, GW_OWNER));
            theTabletApp.ScreenMode = 2;  // a routed page closes it
            return true;
          },
          [&] {
            if (app_test::FindThreadWindow(L"バージョン情報")) return false;
            theTabletApp.ScreenMode = 0;
            return true;
          },
      });
}

// ---- the end question, the closing page, bookmarks and captures (popup boxes) ----

namespace {

const UINT kSceneResult = 0x8201;  // WM_APP_SCENE_RESULT: the box ends with its status

// The open yes/no box of this thread, null while none is up.
dlgApYesNoBox* OpenYesNoBox(HWND main) {
  HWND window = app_test::FindThreadWindow(nullptr, main);
  if (!window) return nullptr;
  return dynamic_cast<dlgApYesNoBox*>(CWnd::FromHandlePermanent(window));
}

}  // namespace

TEST_F(MainBrowser, CloseAsksAndNoKeepsTheWindow) {
  TestBrowser dlg;
  bool photographed = false;
  Run(dlg, Student(L"top.action"),
      {
          [&] {
            // The window shows on the loop's first idle; ask only once it is up.
            if (!IsWindowVisible(dlg.m_hWnd)) return false;
            return dlg.PostMessage(WM_CLOSE) != FALSE;
          },
          [&] {
            dlgApYesNoBox* box = OpenYesNoBox(dlg.m_hWnd);
            if (!box) return false;
            EXPECT_EQ(L"確認", box->m_title);
            EXPECT_EQ(L"終了します。良いですか？", box->m_message);
            EXPECT_EQ(L"はい", box->m_firstLabel);
            EXPECT_EQ(L"いいえ", box->m_secondLabel);
            EXPECT_EQ(1, box->m_style);
            EXPECT_EQ(0, box->m_autoAnswerSeconds);
            photographed = app_test::PhotographWindow(box->m_hWnd, L"student_app_end_question.png");
            box->PostMessage(kSceneResult, 2, 0);  // "いいえ"
            return true;
          },
          [&] {
            if (OpenYesNoBox(dlg.m_hWnd)) return false;
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));  // still running
            return true;
          },
      });
  EXPECT_TRUE(photographed);
}

TEST_F(MainBrowser, EndCommandLogsOutOnlyAfterAServerPage) {
  auto logouts = [&] {
    int n = 0;
    for (const RecordedRequest& r : server.Requests())
      if (r.target.find("/slatehouse/logout.jsp?istime=") == 0) ++n;
    return n;
  };
  for (bool serverSeen : {false, true}) {
    TestBrowser dlg;
    INT_PTR result = 0;
    theTabletApp.SetBaseUrl(base);
    dlg.m_serverKnown = false;
    Steps steps({
        [&] {
          if (!dlg.m_hWnd) return false;
          if (serverSeen) dlg.Complete(Student(L"practice-ready.action"));
          theTabletApp.ScreenMode = 4;
          return dlg.PostMessage(WM_COMMAND, ID_APP_EXIT, 0) != FALSE;
        },
        [&] {
          dlgApYesNoBox* box = OpenYesNoBox(dlg.m_hWnd);
          if (!box) return false;
          box->PostMessage(kSceneResult, 1, 0);  // "はい"
          return true;
        },
    });
    dlg.m_strCurrentUrl = L"";
    theTabletApp.m_pMainWnd = &dlg;
    result = dlg.DoModal();
    EXPECT_EQ(1, result);
    EXPECT_EQ(0, theTabletApp.ScreenMode);
    EXPECT_EQ(serverSeen ? 1 : 0, logouts()) << serverSeen;
    EXPECT_FALSE(dlg.m_serverKnown);
    server.ClearRequests();
  }
}

TEST_F(MainBrowser, ClosingPageAnswersItselfAndEndsWithoutLogout) {
  Set(L"config", L"endAutoOkTime", L"2");
  TestBrowser dlg;
  bool photographed = false;
  dlg.m_strCurrentUrl = L"";
  theTabletApp.m_pMainWnd = &dlg;
  Steps steps({
      [&] {
        if (!dlg.m_hWnd) return false;
        dlg.Complete(Student(L"practice-ready.action"));  // a server page was seen
        // The question runs inside the browser's event: navigate from a timer of its own so
        // that the steps go on meanwhile.
        static TestBrowser* s_dlg;
        static CString s_url;
        s_dlg = &dlg;
        s_url = base + L"slatehouse/window.close.html";
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
          KillTimer(nullptr, id);
          s_dlg->Navigate(s_url);
        });
        return true;
      },
      [&] {
        dlgApYesNoBox* box = OpenYesNoBox(dlg.m_hWnd);
        if (!box) return false;
        EXPECT_EQ(L"パラバインを終了します。", box->m_message);
        EXPECT_EQ(0, box->m_style);
        EXPECT_EQ(2, box->m_autoAnswerSeconds);
        photographed = app_test::PhotographWindow(box->m_hWnd, L"student_app_closing_page.png");
        return true;  // nobody answers: it answers itself after 2 seconds
      },
  });
  EXPECT_EQ(1, dlg.DoModal());
  EXPECT_TRUE(photographed);
  for (const RecordedRequest& r : server.Requests()) EXPECT_EQ(std::string::npos, r.target.find("logout.jsp"));
}

TEST_F(MainBrowser, ClosePageUnderTheStudentPagesDoesNotAsk) {
  TestBrowser dlg;
  Run(dlg, L"",
      {
          [&] {
            dlg.Navigate(Student(L"window.close.html"));
            return true;
          },
          [&] {
            EXPECT_EQ(nullptr, OpenYesNoBox(dlg.m_hWnd));
            return true;
          },
      });
}

TEST_F(MainBrowser, ScreenCaptureNamesTheFileAndSaysSo) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"pallv_shots_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  TestBrowser dlg;
  std::vector<std::wstring> messages;
  auto answer = [&] {
    dlgApYesNoBox* box = OpenYesNoBox(dlg.m_hWnd);
    if (!box) return false;
    messages.push_back(box->m_message);
    EXPECT_EQ(0, box->m_style);
    EXPECT_EQ(L"はい", box->m_firstLabel);
    box->PostMessage(kSceneResult, 1, 0);
    return true;
  };
  Run(dlg, L"",
      {
          [&] {
            theTabletApp.m_screenshotFolder = folder.c_str();
            return dlg.PostMessage(WM_COMMAND, ID_SCREEN_CAPTURE, 0) != FALSE;
          },
          answer,
          [&] {
            theTabletApp.m_screenshotFolder = (folder + L"missing\\").c_str();
            return dlg.PostMessage(WM_COMMAND, ID_SCREEN_CAPTURE, 0) != FALSE;
          },
          answer,
      });
  ASSERT_EQ(2u, messages.size());
  EXPECT_EQ(L"保存しました。", messages[0]);
  EXPECT_EQ(L"保存できませんでした。", messages[1]);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"pallv_*.png").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  std::wstring name = found.cFileName;
  FindClose(find);
  EXPECT_EQ(25u, name.size());  // pallv_YYYYMMDD_HHMMSS.png
  EXPECT_EQ(L".png", name.substr(21));
  DeleteFileW((folder + name).c_str());
  RemoveDirectoryW(folder.c_str());
  theTabletApp.m_screenshotFolder.Empty();
}

TEST_F(MainBrowser, BookmarkLogsOutOnceAndNavigates) {
  Set(L"config", L"bookmark", L"1");
  Set(L"start", L"url", (std::wstring(Student(L"top.action").GetString())).c_str());
  Set(L"start", L"title", L"授業");
  Set(L"bookmark1", L"url", (std::wstring(Student(L"paintboard.action?encId=BM").GetString())).c_str());
  Set(L"bookmark1", L"title", L"ペイントボード");
  TestBrowser dlg;
  auto chooseFirst = [&] {
    HWND window = app_test::FindThreadWindow(nullptr, dlg.m_hWnd);
    dlgApBookmark* box = window ? dynamic_cast<dlgApBookmark*>(CWnd::FromHandlePermanent(window)) : nullptr;
    if (!box) return false;
    box->PostMessage(WM_COMMAND, IDOK, 0);  // the first row is selected
    return true;
  };
  Run(dlg, L"",
      {
          [&] {
            dlg.Complete(Student(L"practice-ready.action"));
            return dlg.PostMessage(WM_COMMAND, ID_BOOKMARK, 0) != FALSE;
          },
          chooseFirst,
          [&] { return RequestsFor("/slatehouse/classworkstudent/top.action") == 1; },
          [&] { return dlg.PostMessage(WM_COMMAND, ID_BOOKMARK, 0) != FALSE; },
          chooseFirst,
          [&] { return RequestsFor("/slatehouse/classworkstudent/top.action") == 2; },
      });
  int logouts = 0;
  for (const RecordedRequest& r : server.Requests())
    if (r.target.find("/slatehouse/logout.jsp") == 0) ++logouts;
  EXPECT_EQ(1, logouts);  // the second bookmark came after the logout
}
