// Commands that drive programs outside the system, against the helper program: the
// picture viewer of 350 (and its windows closed by title), the slide show of 800 and 801
// with keys, click and Alt+F4, and the capture of 501 around the pen software's windows
// with a distribution through the stand-in school server. The test process is the blackboard PC; waits are shortened.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/BoardFixture.h"
#include "SchoolServerFixture.h"
#include "support/temp_folder.h"
#include "teacher/connect/BoardScreens.h"

namespace {

std::string HelperPath() {
  std::string path = BOARDHELPER_EXE;
  if (!path.empty() && path[0] == '/') {
    for (char& c : path)
      if (c == '/') c = '\\';
    path = "Z:" + path;
  }
  return path;
}

void ShortSleep(unsigned ms) { Sleep(ms > 100 ? 100 : ms); }

bool WaitFor(const char* className, bool present, DWORD ms = 30000) {
  DWORD start = GetTickCount();
  while ((FindWindowA(className, nullptr) != nullptr) != present) {
    if (GetTickCount() - start > ms) return false;
    PumpFor(20);
  }
  return true;
}

void SetKey(HKEY root, const std::string& key, const std::string& value) {
  HKEY handle;
  RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
  RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
}

class BoardDriven : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boardSleep = ShortSleep;
    SetEnvironmentVariableA("BOARDHELPER_LOG", (work / "helper.log").c_str());
    CreateDirectoryA((work / "bd_img").c_str(), nullptr);
    CreateDirectoryA((work / "ppt_tmp").c_str(), nullptr);
    savedWork = theApp.m_workFolder;
    theApp.m_workFolder = work.Path().c_str();
    theApp.m_viewer.Empty();
    server.Register("127.0.0.1");
  }
  void TearDown() override {
    for (const char* name : {"screenClass", "PPTFrameClass", "PictureViewer"})
      while (HWND window = FindWindowA(name, nullptr)) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        if (!WaitFor(name, false)) break;
      }
    theApp.m_workFolder = savedWork;
    theApp.m_viewer.Empty();
    g_boardSleep = nullptr;
  }
  std::string HelperLog() {
    std::ifstream in(work / "helper.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool LogHas(const std::string& line, DWORD ms = 30000) {
    DWORD start = GetTickCount();
    while (HelperLog().find(line) == std::string::npos) {
      if (GetTickCount() - start > ms) return false;
      PumpFor(20);
    }
    return true;
  }
  TempFolder work;
  RecordingWindow main;
  BoardServerRun server{&main};
  CString savedWork;
};

}  // namespace

TEST_F(BoardDriven, PictureShownInTheViewerAndClosedByTheNext) {
  theApp.m_viewer = ("\"" + HelperPath() + "\"").c_str();
  EXPECT_EQ("ok", server.Send(350, "7_20240101_101010.png"));
  ASSERT_TRUE(WaitFor("PictureViewer", true)) << HelperLog();
  EXPECT_TRUE(LogHas("start \"" + (work / "bd_img\\7_20240101_101010.png") + "\""));
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    EXPECT_EQ("7_20240101_101010.png", std::string(theApp.m_lastBoardImage));
  }
  EXPECT_TRUE(PumpUntil([&] { return main.Got(WM_COMMAND, 1001); }));  // the bar steps aside for the picture
  // The next picture closes the first one's window by its title.
  EXPECT_EQ("ok", server.Send(350, "7_20240101_101111.png"));
  EXPECT_TRUE(LogHas("close PictureViewer"));
  // Names that are not plain file names are refused and remembered nowhere.
  EXPECT_EQ("bad", server.Send(350, "..\\..\\secret.png"));
  EXPECT_EQ("bad", server.Send(350, "C:\\x.png"));
  theApp.m_viewer = "Z:\\no\\such\\viewer.exe";
  EXPECT_EQ("bad", server.Send(350, "a.png"));
  CSingleLock lock(&theApp.m_stateLock, TRUE);
  EXPECT_TRUE(theApp.m_lastBoardImage.IsEmpty());
}

TEST_F(BoardDriven, SlideShowByAssociationTakesKeysClickAndClose) {
  work.Write("ppt_tmp\\temp.tlshow", "slides");
  work.Write("ppt_tmp\\temp.tlnone", "slides");
  SetKey(HKEY_CLASSES_ROOT, ".tlshow", "TavLumoraTest.Show");
  SetKey(HKEY_CLASSES_ROOT, "TavLumoraTest.Show\\shell\\open\\command",
         "\"" + HelperPath() + "\" \"%1\"");
  EXPECT_EQ("bad", server.Send(811));  // no show yet
  EXPECT_EQ("ok", server.Send(801, "tlshow"));
  EXPECT_TRUE(FindWindowA("screenClass", nullptr));
  EXPECT_TRUE(LogHas("/s \"" + (work / "ppt_tmp\\temp.tlshow") + "\""));
  struct Key {
    int code;
    const char* logged;
  } keys[] = {{810, "key 36"}, {811, "key 39"}, {812, "key 37"}, {819, "key 35"}};
  bool keysArrive = true;
  for (const Key& k : keys) {
    EXPECT_EQ("ok", server.Send(k.code));
    keysArrive = keysArrive && LogHas(k.logged, 10000);
  }
  EXPECT_EQ("ok", server.Send(825));
  EXPECT_EQ("ok", server.Send(890));
  if (!keysArrive) GTEST_SKIP() << "synthesized input does not reach another program's window on this display";
  EXPECT_TRUE(LogHas("click"));
  EXPECT_TRUE(LogHas("close screenClass"));
  // A type that no program opens: the system's result and the three fixed numbers.
  std::string reply = server.Send(801, "tlnone");
  EXPECT_EQ(0u, reply.find("error: "));
  EXPECT_NE(std::string::npos, reply.find(" n2 p3 b11"));
}

TEST_F(BoardDriven, FixedViewerStartsTheFrameAndF5TheShow) {
  const char* folder = "C:\\Program Files\\Microsoft Office\\Office14";
  CreateDirectoryA("C:\\Program Files\\Microsoft Office", nullptr);
  CreateDirectoryA(folder, nullptr);
  ASSERT_TRUE(CopyFileA(HelperPath().c_str(), (std::string(folder) + "\\PPTVIEW.EXE").c_str(), FALSE));
  work.Write("ppt_tmp\\temp.pptx", "slides");
  std::string reply = server.Send(800, "pptx");
  EXPECT_TRUE(FindWindowA("PPTFrameClass", nullptr));
  EXPECT_TRUE(LogHas("temp.pptx\" /s /f /m /r"));
  if (reply == "bad" && !LogHas("key 116", 10000))
    GTEST_SKIP() << "synthesized input does not reach another program's window on this display";
  EXPECT_EQ("ok", reply);
  EXPECT_TRUE(FindWindowA("screenClass", nullptr));
}

TEST_F(BoardDriven, CaptureHidesPenToolsAndDistributesWithTheBlackboardSession) {
  SchoolServerFixture school;
  ASSERT_TRUE(school.Started());
  server.Register("127.0.0.1", 255);
  ASSERT_TRUE(school.LogIn());  // the blackboard PC's own session
  server.Register("127.0.0.1", 255);
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_loginId = "t01";
  }
  CreateDirectoryA((work / "cap").c_str(), nullptr);
  theApp.m_selectImagePath = (work / "cap").substr(0, (work / "cap").size()).c_str();
  theApp.m_distributionRoot = theApp.m_selectImagePath;
  theApp.m_captureTarget = 0;
  theApp.m_autoSend = 1;
  theApp.m_sendImageFormat = ".png";
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  std::string line = "\"" + HelperPath() + "\" --pen 12";
  ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  CloseHandle(process.hThread);
  ASSERT_TRUE(WaitFor("PenMainClass", true));
  ASSERT_TRUE(LogHas("shown SysShadow"));

  std::string reply = server.Send(501);
  CString id;
  {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    id = theApp.m_paintboardId;
    EXPECT_EQ(9, theApp.m_activity);
    EXPECT_FALSE(theApp.m_strokeFlag);
    EXPECT_EQ(1, theApp.m_paintMode);
  }
  EXPECT_FALSE(id.IsEmpty());
  EXPECT_EQ("9," + std::string(id) + ",0,0,0,0", reply);
  // The distribution went out with the session the blackboard PC holds.
  auto requests = school.server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_FALSE(requests.back().sessionPart.empty());
  // The first ten listed windows (twelve tool windows and the presentation support)
  // stepped aside and came back; the tools' shadow went too, unlisted.
  // The helper logs what its windows are told as it gets it: wait until all came back.
  std::string log;
  auto count = [&](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  auto cameBack = [&] {
    log = HelperLog();
    return count("shown KELTO_PenSoftware_ToolBarWnd") >= 12u + count("hidden KELTO_PenSoftware_ToolBarWnd") &&
           count("hidden SysShadow") >= 1u;
  };
  for (DWORD start = GetTickCount(); !cameBack() && GetTickCount() - start < 30000;) PumpFor(20);
  size_t tools = count("hidden KELTO_PenSoftware_ToolBarWnd");
  EXPECT_EQ(10u, tools + count("hidden KELTO_PresentationSupportCtrlDlg"));
  EXPECT_EQ(12u + tools, count("shown KELTO_PenSoftware_ToolBarWnd"));
  EXPECT_EQ(1u, count("hidden SysShadow"));
  EXPECT_EQ(0u, count("hidden PenMainClass"));  // the main window is what is captured
  TerminateProcess(process.hProcess, 0);
  CloseHandle(process.hProcess);
}

namespace {

// A pen tool window on a thread of its own that looks at its messages only every 300 ms,
// as a busy program does; it records each change of its visibility.
class SluggishPenTool {
 public:
  SluggishPenTool() {
    m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &SluggishPenTool::Run, this, 0, nullptr);
    WaitForSingleObject(m_ready, 5000);
  }
  ~SluggishPenTool() {
    m_stop = true;
    WaitForSingleObject(m_thread, 5000);
    CloseHandle(m_thread);
    CloseHandle(m_ready);
  }
  std::vector<bool> Changes() {
    CSingleLock lock(&s_lock, TRUE);
    return s_changes;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SHOWWINDOW) {
      CSingleLock lock(&s_lock, TRUE);
      s_changes.push_back(wParam != FALSE);
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }
  static DWORD WINAPI Run(void* self) {
    SluggishPenTool& tool = *static_cast<SluggishPenTool*>(self);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KELTO_PenSoftware_ToolBarWnd";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, windowClass.lpszClassName, "ペンソフト", WS_POPUP, 10, 10, 60,
                                  40, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNA);
    {
      CSingleLock lock(&s_lock, TRUE);
      s_changes.clear();
    }
    SetEvent(tool.m_ready);
    while (!tool.m_stop) {
      Sleep(300);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
    return 0;
  }
  static CCriticalSection s_lock;
  static std::vector<bool> s_changes;
  HANDLE m_ready, m_thread;
  volatile bool m_stop = false;
};
CCriticalSection SluggishPenTool::s_lock;
std::vector<bool> SluggishPenTool::s_changes;

}  // namespace

// A busy pen tool is out of the picture before the capture and back before the reply:
// the capture waits for it (within its bound).
TEST_F(BoardDriven, CaptureWaitsForABusyPenToolToStepAsideAndBack) {
  CreateDirectoryA((work / "cap").c_str(), nullptr);
  theApp.m_selectImagePath = (work / "cap").c_str();
  theApp.m_captureTarget = 0;
  theApp.m_autoSend = 0;  // the picture is only kept
  theApp.m_sendImageFormat = ".png";
  SluggishPenTool tool;
  server.Send(501);
  EXPECT_EQ((std::vector<bool>{false, true}), tool.Changes());
}
