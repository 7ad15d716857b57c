// The result-server client against the stand-in result server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "librvd/ClientSocket.h"
#include "support/result_server.h"

namespace {

using Mode = StandinResultServer::Mode;

// Every test starts with its own running server and a client pointed at that server's port. The
// stored names match the path the tests ask with: its last folder is lesson3 and its file, without
// the extension, sheet1.
struct ClientTest : ::testing::Test {
  StandinResultServer server;
  ClientSocket client;
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    client.m_address = "127.0.0.1";
    client.m_port = server.Port();
    server.SetData("lesson3", "sheet1", "3.5.2/1.0.4");
  }
};

TEST_F(ClientTest, RequestGoesOutFramedAndDataComeBack) {
  std::string data;
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ("3.5.2/1.0.4", data);
  auto frames = server.Frames();
  ASSERT_EQ(1u, frames.size());
  // The request text has 25 characters, hence the length bytes 00 19. The explicit count of 2
  // keeps std::string from ending at the leading zero byte.
  EXPECT_EQ(std::string("\x00\x19", 2) + "701 result lesson3 sheet1", frames[0].raw);
}

TEST_F(ClientTest, LongMessageIsFramedWithItsLengthHighByteFirst) {
  std::string message(600, 'm');
  // Send returns the bytes written including the two-byte length, so 600 gives 602. As 600 is
  // 0x0258, the frame begins with 02 58.
  EXPECT_EQ(602, client.Send(message.data(), 600));
  std::vector<char> buffer;
  EXPECT_EQ(7, client.Receive(buffer));  // "030 OK " for an unknown note
  auto frames = server.Frames();
  ASSERT_EQ(1u, frames.size());
  EXPECT_EQ('\x02', frames[0].raw[0]);
  EXPECT_EQ('\x58', frames[0].raw[1]);
  EXPECT_EQ(message, frames[0].message);
  // 65536 is one more than two length bytes can express. Send answers 0 for it and for an empty
  // message, and the frame count staying at 1 shows that neither reached the server.
  std::string tooLong(65536, 'x');
  EXPECT_EQ(0, client.Send(tooLong.data(), static_cast<int>(tooLong.size())));
  EXPECT_EQ(0, client.Send("", 0));
  EXPECT_EQ(1u, server.Frames().size());
}

TEST_F(ClientTest, RepliesWithoutData) {
  struct Case {
    const char* name;
    Mode mode;
    const char* text;
  } cases[] = {
      {"refusal", Mode::Refuse, ""},
      {"other text", Mode::OtherText, "999 who are you"},
      {"OK without data", Mode::OtherText, "030 OK "},
      {"close after the request", Mode::CloseAfterRequest, ""},
  };
  for (const Case& c : cases) {
    server.SetMode(c.mode);
    server.SetOtherText(c.text);
    // A starting value other than the expected single space proves that a failed request
    // overwrites the caller's string.
    std::string data = "unchanged";
    EXPECT_FALSE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data)) << c.name;
    EXPECT_EQ(" ", data) << c.name;
  }
  // The refusal reads as 0 with the message kept.
  server.SetMode(Mode::Refuse);
  // Going past AskResultServer shows what Receive itself reports: a result of 0 does not mean an
  // empty buffer, since the refusal text is still there, zero-terminated.
  ASSERT_GT(client.Send("x", 1), 0);
  std::vector<char> buffer;
  EXPECT_EQ(0, client.Receive(buffer));
  EXPECT_STREQ("+++", buffer.data());
}

// A reply arriving in pieces must give the same data as one arriving whole, so a single short read
// may not be taken for the full message.
TEST_F(ClientTest, SplitReplyIsReassembled) {
  server.SetMode(Mode::Split);
  std::string data;
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ("3.5.2/1.0.4", data);
}

// Requests share one connection, so the server's count stays at 1 through all three; only Close
// ends it here.
TEST_F(ClientTest, ConnectionIsKeptUntilClose) {
  std::string data;
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ(1, server.Connections());
  EXPECT_TRUE(client.IsOpen());
  // A new address leaves the open connection as it is.
  client.m_address = "127.0.0.2";
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ(1, server.Connections());
  EXPECT_TRUE(client.Close());
  EXPECT_FALSE(client.IsOpen());
  EXPECT_TRUE(server.WaitOpen(0));
  EXPECT_TRUE(client.Close()) << "closing with nothing held succeeds";
}

// With an empty address the request fails before the server sees a connection, yet the data still
// become a single space as after other failures.
TEST_F(ClientTest, NoAddressNoConnection) {
  client.m_address.clear();
  std::string data;
  EXPECT_FALSE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ(" ", data);
  EXPECT_EQ(0, server.Connections());
  std::vector<char> buffer;
  EXPECT_EQ(0, client.Receive(buffer)) << "no socket, nothing to read";
}

TEST_F(ClientTest, FailedConnectionIsNotKept) {
  client.m_port = 1;  // nothing listens there
  std::string data;
  EXPECT_FALSE(AskResultServer(client, "C:\\a\\b.rvd", data));
  EXPECT_FALSE(client.IsOpen());
}

// The address may be a name as well as dotted numbers; the rest of the exchange is the same.
TEST_F(ClientTest, HostNameIsLookedUp) {
  client.m_address = "localhost";  // answered by the hosts file, no network
  std::string data;
  ASSERT_TRUE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
  EXPECT_EQ("3.5.2/1.0.4", data);
}

TEST_F(ClientTest, SilentServerTimesOutWithinTheBoundAndClosesTheConnection) {
  // The default limits are checked before the reply limit is shortened below for this client.
  EXPECT_EQ(3000u, client.m_connectMs);
  EXPECT_EQ(5000u, client.m_sendMs);
  EXPECT_EQ(5000u, client.m_replyMs);
  client.m_replyMs = 300;  // the mechanism, at a test's pace
  // The second mode needs a new connection to take effect, which it gets because the timeout in
  // the first round closed the old one.
  for (Mode mode : {Mode::Silent, Mode::CloseAfterAccept}) {
    server.SetMode(mode);
    std::string data;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(AskResultServer(client, "C:\\work\\lesson3\\sheet1.rvd", data));
    auto took = std::chrono::steady_clock::now() - start;
    // The bound leaves ample room above the 300 ms set here but lies below the 5000 ms default, so
    // a client ignoring m_replyMs would fail.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_EQ(" ", data);
    EXPECT_FALSE(client.IsOpen()) << "a timed-out or broken connection is closed";
  }
}

}  // namespace
