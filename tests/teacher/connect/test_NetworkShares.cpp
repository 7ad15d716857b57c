// Network shares through a fake of the Windows networking calls: the share name of a
// path, the probe that lists the share once, the connect with its prompt and messages,
// and the disconnect of a listed share.
#include <gtest/gtest.h>

#include <cstring>

#include "teacher/app/appTavLumora.h"
#include "teacher/connect/NetworkShares.h"

namespace {

// Answers in place of Windows for the whole fixture: each call is recorded before its result is
// chosen, so a test can check a refused call as well as a successful one.
class FakeShares : public ShareApi {
 public:
  DWORD GetResourceInformation(NETRESOURCEA* resource, void* buffer, DWORD* size) override {
    asked.push_back(resource->lpRemoteName);
    // A failed probe still leaves its name in asked, but the caller's buffer stays unfilled.
    if (probeResult != NO_ERROR) return probeResult;
    NETRESOURCEA* out = static_cast<NETRESOURCEA*>(buffer);
    // The name goes right behind the structure in the same buffer and lpRemoteName points at it,
    // so the answer lives just as long as the caller's buffer.
    char* text = static_cast<char*>(buffer) + sizeof(NETRESOURCEA);
    strcpy(text, resource->lpRemoteName);
    out->lpRemoteName = text;
    (void)size;
    return NO_ERROR;
  }
  DWORD AddConnection(NETRESOURCEA* resource, DWORD flags) override {
    connects.push_back({resource->lpRemoteName, flags});
    // The index of this call since connects was last cleared: the first call takes results[0], the
    // second results[1], and a call past the end succeeds.
    size_t n = connects.size() - 1;
    return n < results.size() ? results[n] : NO_ERROR;
  }
  DWORD CancelConnection(const char* name, BOOL force) override {
    cancelled.push_back(name);
    EXPECT_TRUE(force);
    return NO_ERROR;
  }
  DWORD probeResult = NO_ERROR;
  std::vector<DWORD> results;
  std::vector<std::string> asked, cancelled;
  std::vector<std::pair<std::string, DWORD>> connects;
};

class NetworkShares : public ::testing::Test {
 protected:
  void SetUp() override {
    // The former interface is kept for TearDown, because the fake is a member and theApp must not
    // hold a pointer to it once the fixture is gone.
    previous = SetShareApi(&fake);
    theApp.m_connectedShares.clear();
  }
  void TearDown() override {
    SetShareApi(previous);
    theApp.m_connectedShares.clear();
  }
  FakeShares fake;
  ShareApi* previous = nullptr;
};

}  // namespace

TEST(ShareName, OfPaths) {
  EXPECT_EQ("\\\\pc1\\share", ShareNameOf("\\\\pc1\\share\\a\\b"));
  // Nothing follows the share here, so there is no path inside it to cut off and the result is
  // empty.
  EXPECT_EQ("", ShareNameOf("\\\\pc1\\share"));
  EXPECT_EQ("", ShareNameOf("C:\\x"));
}

TEST_F(NetworkShares, ProbeListsTheShareOnce) {
  CString remote;
  EXPECT_EQ(0, theApp.ShareExists("\\\\pc1\\share\\sel.txt", remote));
  // A second path on the same share must find the entry of the first; the list is still one long
  // below.
  EXPECT_EQ(0, theApp.ShareExists("\\\\pc1\\share\\other", remote));
  EXPECT_EQ("\\\\pc1\\share", std::string(remote));
  ASSERT_EQ(1u, theApp.m_connectedShares.size());
  // From here the probe fails, so pc2 must return its error and add nothing to the list.
  fake.probeResult = ERROR_BAD_NET_NAME;
  EXPECT_EQ(ERROR_BAD_NET_NAME, theApp.ShareExists("\\\\pc2\\gone\\x", remote));
  EXPECT_EQ(1u, theApp.m_connectedShares.size());
  // The exit's disconnect gets the bare share name the list holds.
  EXPECT_EQ(0, theApp.DisconnectShare(theApp.m_connectedShares[0].c_str()));
  EXPECT_EQ("\\\\pc1\\share", fake.cancelled.at(0));
}

TEST_F(NetworkShares, ConnectPromptsAfterAuthenticationAndExplains) {
  struct Case {
    // The results of the first try and of the one with the prompt; calls says whether the second
    // try takes place.
    DWORD first, second;
    int result;
    const char* message;
    size_t calls;
  } cases[] = {
      {NO_ERROR, 0, 0, "head\n", 1},
      {ERROR_LOGON_FAILURE, NO_ERROR, 0, "head\n", 2},
      {ERROR_NOT_AUTHENTICATED, ERROR_CANCELLED, 1223, "head\n接続をキャンセルしました。", 2},
      {ERROR_LOGON_FAILURE, ERROR_SESSION_CREDENTIAL_CONFLICT, 1219, "head\n既に他のアカウントで接続されています。", 2},
      {ERROR_LOGON_FAILURE, ERROR_INVALID_PASSWORD, 86, "head\n指定したパスワードが無効です。", 2},
      {ERROR_LOGON_FAILURE, ERROR_ALREADY_ASSIGNED, 0, "head\nすでにネットワークに接続されています。", 2},
      {ERROR_LOGON_FAILURE, 9999, 9999, "head\n管理者に共有パスやアクセス権等の設定を確認してもらってください。", 2},
      {ERROR_BAD_NET_NAME, 0, 67, "ネットワークに接続されていません。", 1},
  };
  for (const Case& c : cases) {
    // The fake picks its result by the length of this list, so a leftover entry would shift first
    // and second.
    fake.connects.clear();
    fake.results = {c.first, c.second};
    // The text already in the message shows how it is changed: the failures after a prompt append
    // to it, while ERROR_BAD_NET_NAME, which gets no prompt, replaces it.
    CString message = "head\n";
    EXPECT_EQ(c.result, theApp.ConnectShare("\\\\pc1\\share\\dir", message)) << c.first << "/" << c.second;
    EXPECT_EQ(c.message, std::string(message));
    ASSERT_EQ(c.calls, fake.connects.size());
    EXPECT_EQ("\\\\pc1\\share", fake.connects[0].first);
    EXPECT_EQ(0u, fake.connects[0].second);
    if (c.calls == 2) {
      EXPECT_EQ(DWORD(CONNECT_INTERACTIVE | CONNECT_PROMPT), fake.connects[1].second);
    }
  }
}
