// The two-PC harness: a program started through the agent runs in the other Wine
// session (its windows unseen here), gets the environment the order gives, answers
// messages, is photographed, ends on WM_CLOSE or by the agent's kill.
#include <gtest/gtest.h>

#include "support/pc_agent.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Expects an absolute Unix path and relies on Wine mapping drive Z: to the root: "/a/b" becomes
// "Z:\a\b".
std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// A file that does not exist yet reads as an empty string, so WaitForText can poll before the
// program creates its log. Binary mode keeps the PNG bytes unchanged.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitForText(const std::string& path, const std::string& text, DWORD ms) {
  // The unsigned difference stays right when the tick count wraps to zero. The text is looked for
  // before the time is checked, so the file is read at least once.
  for (DWORD start = GetTickCount(); ReadAll(path).find(text) == std::string::npos; Sleep(100))
    if (GetTickCount() - start > ms) return false;
  return true;
}

class TwoPcHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp and the test body does not run; TearDown still does, and pid 0
    // keeps it from asking the agent.
    if (!agent.Connect()) GTEST_SKIP() << "runs only through tests/e2e/two_pc.sh (no PC_AGENT_PORT)";
    out = WindowsPath(std::string(TWO_PC_BUILD_ROOT) + "/e2e");
    CreateDirectoryA(out.c_str(), nullptr);
    log = out + "\\agent-probe.log";
    // A log left by an earlier run would already hold "start" and satisfy WaitForText at once.
    DeleteFileA(log.c_str());
  }
  void TearDown() override {
    // Ends the probe when a failed ASSERT left the test early.
    if (pid && agent.Alive(pid)) agent.Kill(pid);
  }
  PcAgent agent;
  DWORD pid = 0;
  std::string out, log;
};

TEST_F(TwoPcHarness, ProgramRunsInTheOtherSessionAndFollowsOrders) {
  pid = agent.Start(out, "\"" + WindowsPath(BOARDHELPER_EXE) + "\" --class TwoPcProbe",
                    {"BOARDHELPER_LOG=" + log});
  ASSERT_NE(pid, 0u);
  uint64_t window = agent.WaitFind("TwoPcProbe", nullptr, pid, 30000);
  ASSERT_NE(window, 0u) << "the probe's window did not appear in the other session";
  EXPECT_EQ(FindWindowA("TwoPcProbe", nullptr), nullptr) << "the other PC's window is seen in this session";
  EXPECT_TRUE(WaitForText(log, "start", 10000)) << "the order's environment did not reach the program";

  // Listing, messages and a photograph.
  bool listed = false;
  for (const PcAgent::Window& w : agent.Windows(pid)) listed |= w.hwnd == window && w.cls == "TwoPcProbe";
  EXPECT_TRUE(listed);
  EXPECT_TRUE(agent.SetText(window, "二台目の画面"));
  // The length is in bytes, not characters: six characters of three UTF-8 bytes each give 18.
  EXPECT_EQ(agent.Send(window, WM_GETTEXTLENGTH), static_cast<long long>(strlen("二台目の画面")));
  EXPECT_TRUE(agent.Raise(window));
  const std::string shot = out + "\\agent-probe.png";
  // With the old picture gone, the signature check below can only pass on a new one.
  DeleteFileA(shot.c_str());
  ASSERT_TRUE(agent.Shot(shot, window));
  EXPECT_EQ(ReadAll(shot).substr(0, 4), "\x89PNG");
  EXPECT_TRUE(agent.Shot(out + "\\agent-screen.png"));

  ASSERT_TRUE(agent.Post(window, WM_CLOSE));
  DWORD code = 99;
  ASSERT_TRUE(agent.WaitExit(pid, 30000, &code)) << "the probe did not end on WM_CLOSE";
  EXPECT_FALSE(agent.Alive(pid));
}

TEST_F(TwoPcHarness, KillEndsAProgramAndBadOrdersAreRefused) {
  pid = agent.Start("", "\"" + WindowsPath(BOARDHELPER_EXE) + "\" --class TwoPcProbe");
  ASSERT_NE(pid, 0u);
  ASSERT_NE(agent.WaitFind("TwoPcProbe", nullptr, pid, 30000), 0u);
  EXPECT_FALSE(agent.WaitExit(pid, 200)) << "still running: the wait must say so";
  ASSERT_TRUE(agent.Kill(pid));
  // Asked without waiting, so the process must be gone by the time Kill returns.
  EXPECT_FALSE(agent.Alive(pid));
  EXPECT_EQ(agent.Start("", "Z:\\no\\such\\program.exe"), 0u);
  EXPECT_EQ(agent.Order("dance").substr(0, 3), "err");
  EXPECT_FALSE(agent.Raise(12345678));
}

}  // namespace
