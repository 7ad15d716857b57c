// The teacher PC's side of the connect handshake against peers of the test's own:
// the configured address with and without a port, the three "bad" texts, no reply,
// discovery through blackboard presence files, and the teacher's own presence files
// from a fake adapter list.
#include <gtest/gtest.h>

#include "support/BoardFixture.h"
#include "support/temp_folder.h"
#include "teacher/connect/BoardConnect.h"
#include "teacher/connect/BoardProtocol.h"
#include "teacher/connect/BoardScreens.h"

namespace {

// Filled by RecordBox, which is a plain function pointer hook and so cannot keep the texts in the
// fixture. SetUp empties it before each case.
std::vector<std::string> g_boxes;
int RecordBox(const char* text, unsigned) {
  g_boxes.push_back(text);
  return IDOK;
}
void NoSleep(unsigned) {}
AdapterAddresses FakeAdapters() {
  AdapterAddresses list;
  list.status = 2;
  list.addresses = {"192.168.10.5", "127.0.0.1", "0.0.0.0", "fe80::1", "10.0.0.9"};
  return list;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class BoardConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    g_appBoxHook = RecordBox;
    g_boardSleep = NoSleep;
    g_adapterList = FakeAdapters;
    CreateDirectoryA((users / "board").c_str(), nullptr);
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    theApp.m_mediaBoard = 0;
    theApp.m_userId = 7;
    theApp.m_loginId = "t01";
    theApp.m_password = "pw";
    theApp.m_port = 9123;
    theApp.m_pcName = "TPC";
    theApp.m_userPath = users.Path().c_str();
    theApp.m_boardPath = (users / "board").c_str();
    theApp.m_peerHost.Empty();
    theApp.m_peerPort.Empty();
    theApp.m_tempFiles = {"C:\\keep\\me.tmp"};
  }
  // The hooks are globals that outlive the fixture, so the real adapter reader has to be put back
  // for later tests in the same process.
  void TearDown() override {
    g_appBoxHook = nullptr;
    g_boardSleep = nullptr;
    g_adapterList = ReadAdapterAddresses;
    theApp.m_boardIp.Empty();
    theApp.m_tempFiles.clear();
  }
  // Gives ":" when neither host nor port is stored, which the cases use as the sign that nothing
  // was registered.
  std::string Peer() {
    CSingleLock lock(&theApp.m_stateLock, TRUE);
    return std::string(theApp.m_peerHost) + ":" + std::string(theApp.m_peerPort);
  }
  TempFolder users;
};

}  // namespace

TEST_F(BoardConnect, ConfiguredAddressWithPortRegisters) {
  OneShotPeer peer("127.0.0.1");
  theApp.m_boardIp.Format("127.0.0.1:%d", peer.m_port);
  EXPECT_EQ(1, theApp.ConnectBoardHost(7));
  EXPECT_EQ("127.0.0.1:" + std::to_string(peer.m_port), Peer());
  EXPECT_TRUE(g_boxes.empty());
  // The fourth field is the teacher's own port 9123, while the port stored for the peer is the one
  // it was reached on.
  EXPECT_EQ(FormatBoardRequest(300, "7\tt01\tpw\t9123\t4"), peer.m_request);
  EXPECT_FALSE(theApp.m_boardPath.IsEmpty());  // writable board folder kept
}

TEST_F(BoardConnect, AddressAloneUsesOwnPortAndBadBoardFolderIsForgotten) {
  OneShotPeer peer("127.0.0.1");
  // The configured address names no port, so the connection can reach the peer only if m_port is
  // used for it.
  theApp.m_port = peer.m_port;
  theApp.m_boardIp = "127.0.0.1";
  theApp.m_boardPath = (users / "missing").c_str();
  EXPECT_EQ(1, theApp.ConnectBoardHost(7));
  EXPECT_EQ("127.0.0.1:" + std::to_string(peer.m_port), Peer());
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_EQ("電子黒板の共有パスが有効ではありません。", g_boxes[0]);
  EXPECT_TRUE(theApp.m_boardPath.IsEmpty());
}

TEST_F(BoardConnect, BadRepliesShowTheirVersionTextAndRegisterNothing) {
  struct Case {
    const char* reply;
    const char* text;
  } cases[] = {
      {"bad", "起動している電子黒板用ツールとバージョンが違うため接続できませんでした。"},
      {"bad4", "電子黒板ツールと接続できません。\n電子黒板ツールが古いです。\n電子黒板ツールをバージョンアップするか、旧バージョンの連携ツールを利用ください。"},
      {"bad5", "電子黒板ツールと接続できません。\n電子黒板ツールの方が新しいです。\nこの連携ツールをバージョンアップしてください。"},
  };
  for (const Case& c : cases) {
    g_boxes.clear();
    // The zero bytes after the text check that the reply is read only up to its first NUL. "bad"
    // is also the start of "bad4" and "bad5", so a mere prefix match would pick the wrong text.
    OneShotPeer peer(std::string(c.reply) + std::string(5, '\0'));
    theApp.m_boardIp.Format("127.0.0.1:%d", peer.m_port);
    // The 0 does not mark the failure: ConnectBoard also returns 0 in the discovery cases, where a
    // peer is registered. The box and Peer() tell the outcome.
    EXPECT_EQ(0, theApp.ConnectBoard(7)) << c.reply;
    ASSERT_EQ(1u, g_boxes.size()) << c.reply;
    EXPECT_EQ(c.text, g_boxes[0]);
    EXPECT_EQ(":", Peer());
    EXPECT_EQ(1u, theApp.m_tempFiles.size());  // no presence file written
  }
}

TEST_F(BoardConnect, NoReplyAnnouncesThisPcFromTheAdapterList) {
  theApp.m_boardIp.Format("127.0.0.1:%d", FreeLoopbackPort());
  EXPECT_EQ(1, theApp.ConnectBoardHost(7));
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_NE(std::string::npos, g_boxes[0].find("接続できませんでした"));
  EXPECT_EQ(":", Peer());
  // The name is built as user id, "_t_", the address with dashes for dots, the PC name, and the
  // port as extension.
  EXPECT_TRUE(Exists(users / "7_t_192-168-10-5_TPC.9123"));
  EXPECT_TRUE(Exists(users / "7_t_10-0-0-9_TPC.9123"));
  EXPECT_FALSE(Exists(users / "7_t_127-0-0-1_TPC.9123"));
  // The other temporary file stays listed; the two presence files join it.
  EXPECT_EQ(3u, theApp.m_tempFiles.size());
  EXPECT_EQ("C:\\keep\\me.tmp", theApp.m_tempFiles[0]);
}

TEST_F(BoardConnect, DiscoveryTriesBlackboardFilesInOrderUntilOneAnswers) {
  // The .invalid domain is reserved and never resolves, so the configured address fails and the
  // search through the presence files begins.
  theApp.m_boardIp = "no-such-host.invalid";
  OneShotPeer peer("127.0.0.2");
  // BOARD1 names a port where nobody answers, BOARD2 the live peer, BOARD3 no number, and the 8_b
  // file belongs to another user. The 7_t file is an old one of this teacher and must be gone
  // afterwards.
  users.Write("7_b_127-0-0-1_BOARD1." + std::to_string(FreeLoopbackPort()), "");
  users.Write("7_b_127-0-0-1_BOARD2." + std::to_string(peer.m_port), "");
  users.Write("7_b_127-0-0-1_BOARD3.notaport", "");
  users.Write("8_b_127-0-0-1_OTHER.9000", "");
  users.Write("7_t_old_TPC.9000", "");
  EXPECT_EQ(0, theApp.ConnectBoard(7));
  EXPECT_EQ("127.0.0.1:" + std::to_string(peer.m_port), Peer());
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(Exists(users / "7_t_old_TPC.9000"));
  std::string own = users / ("7_t_127.0.0.2_TPC." + std::to_string(peer.m_port));
  EXPECT_TRUE(Exists(own));
  EXPECT_EQ(own, theApp.m_tempFiles.back());
}

TEST_F(BoardConnect, DiscoveryRefusesAReplyThatIsNoAddressAsFileName) {
  theApp.m_boardIp = "no-such-host.invalid";
  // The reply becomes part of a file name, so these path parts would lead out of the users folder.
  // The peer is registered all the same; only the presence file is left out.
  OneShotPeer peer("..\\..\\evil");
  users.Write("7_b_127-0-0-1_BOARD." + std::to_string(peer.m_port), "");
  EXPECT_EQ(0, theApp.ConnectBoard(7));
  EXPECT_EQ("127.0.0.1:" + std::to_string(peer.m_port), Peer());
  EXPECT_EQ(1u, theApp.m_tempFiles.size());
}

TEST_F(BoardConnect, BlackboardPcDoesNothing) {
  theApp.m_mediaBoard = 1;
  theApp.m_boardIp = "127.0.0.1:1";
  EXPECT_EQ(0, theApp.ConnectBoardHost(7));
  EXPECT_EQ(0, theApp.ConnectBoard(7));
  // A failed attempt would have shown a box, as in the case without a reply.
  EXPECT_TRUE(g_boxes.empty());
  // TearDown leaves this flag alone, so it is reset here for whatever test runs next.
  theApp.m_mediaBoard = 0;
}
