/*
 * Sends framed requests over one TCP connection and collects the framed reply within a deadline.
 * AskResultServer builds a request, Send frames it and connects if needed, Receive gathers the
 * reply into m_buffer, and the parsed data go to the caller. The methods share m_socket: a failed
 * send or a broken reply closes it, so that the next Send connects again. Windows Sockets is
 * started by the first Connect and released in the destructor, after the socket is closed.
 */
#include <winsock2.h>

#include "librvd/ClientSocket.h"

#include <cstring>

#include "librvd/ResultProtocol.h"

namespace {

// For a socket that Connect has opened but not yet stored in m_socket; Close handles the stored
// one.
void Discard(SOCKET s) {
  shutdown(s, SD_BOTH);
  closesocket(s);
}

// Waits until the socket can be read (or written), at most `ms`; false on time-out or error.
bool WaitFor(SOCKET s, bool write, DWORD ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  // Winsock reports a failed non-blocking connect in the exception set, not the write set. Without
  // this set a refused connection would use up the whole wait.
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(s, &failed);
  timeval limit;
  // Splits the milliseconds: 1500 becomes 1 s and 500000 microseconds.
  limit.tv_sec = static_cast<long>(ms / 1000);
  limit.tv_usec = static_cast<long>((ms % 1000) * 1000);
  int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, &failed, &limit);
  return ready > 0 && FD_ISSET(s, &set) && !FD_ISSET(s, &failed);
}

// Makes the socket non-blocking so that connect returns at once and WaitFor can bound the wait.
// The blocking mode is restored afterwards because the send time-out set in Connect applies to
// blocking calls; a socket that cannot be switched back counts as not connected.
bool ConnectWithin(SOCKET s, const sockaddr_in& to, DWORD ms) {
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
  bool connected = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(s, true, ms)) {
    // Being writable is not taken as proof; SO_ERROR holds the final result of the pending
    // connect.
    int error = 0;
    int size = sizeof error;
    connected = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                error == 0;
  }
  u_long blocking = 0;
  return ioctlsocket(s, FIONBIO, &blocking) == 0 && connected;
}

}  // namespace

ClientSocket::~ClientSocket() {
  Close();
  if (m_started) WSACleanup();
}

bool ClientSocket::Connect(const std::string& address, int port) {
  if (!m_started) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
    // WSAStartup can succeed with another version than the one asked for. That success must still
    // be paired with a WSACleanup, and m_started stays false so that the destructor does not do it
    // twice.
    if (data.wVersion != MAKEWORD(1, 1)) {
      WSACleanup();
      return false;
    }
    m_started = true;
  }
  sockaddr_in to;
  std::memset(&to, 0, sizeof to);
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<u_short>(port));
  to.sin_addr.s_addr = inet_addr(address.c_str());
  // inet_addr gives INADDR_NONE for text that is not a dotted address, so the text is then looked
  // up as a host name and the first address found is used.
  if (to.sin_addr.s_addr == INADDR_NONE) {
    hostent* host = gethostbyname(address.c_str());
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0])
      return false;
    std::memcpy(&to.sin_addr, host->h_addr_list[0], sizeof to.sin_addr);
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  if (!ConnectWithin(s, to, m_connectMs)) {
    Discard(s);
    return false;
  }
  DWORD sendLimit = m_sendMs;
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendLimit), sizeof sendLimit);
  // The old connection is closed only once the new one stands, so a failed connect leaves it
  // usable.
  if (!Close()) {
    Discard(s);
    return false;
  }
  m_socket = static_cast<uintptr_t>(s);
  return true;
}

// Closing when nothing is open counts as success. When closesocket fails, m_socket keeps its value
// and IsOpen stays true.
bool ClientSocket::Close() {
  if (m_socket == kNoSocket) return true;
  SOCKET s = static_cast<SOCKET>(m_socket);
  shutdown(s, SD_BOTH);
  if (closesocket(s) != 0) return false;
  m_socket = kNoSocket;
  return true;
}

int ClientSocket::Send(const char* data, int length) {
  if (!data || length <= 0) return 0;
  std::string frame;
  // Framing comes before connecting, so a message that cannot be framed opens no connection.
  if (!result_protocol::Frame(data, static_cast<size_t>(length), frame)) return 0;
  if (m_socket == kNoSocket) {
    if (m_address.empty() || !Connect(m_address, m_port)) return 0;
  }
  int sent = send(static_cast<SOCKET>(m_socket), frame.data(), static_cast<int>(frame.size()), 0);
  if (sent != static_cast<int>(frame.size())) {
    Close();  // a partly sent frame leaves the stream unusable
    return 0;
  }
  return sent;
}

int ClientSocket::Receive(std::vector<char>& buffer) {
  if (m_socket == kNoSocket) return 0;
  result_protocol::FrameReader reader;
  // One deadline covers the whole reply, so a server that trickles bytes cannot extend it. The
  // check of now against it must come before the subtraction, which is unsigned and would wrap.
  const ULONGLONG deadline = GetTickCount64() + m_replyMs;
  char chunk[4096];
  while (!reader.Complete()) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline || !WaitFor(static_cast<SOCKET>(m_socket), false, static_cast<DWORD>(deadline - now))) {
      Close();
      return 0;
    }
    // Asks for no more than the reader still misses, so bytes beyond this frame are not taken from
    // the stream.
    size_t want = reader.Missing();
    int got = recv(static_cast<SOCKET>(m_socket), chunk, static_cast<int>(want < sizeof chunk ? want : sizeof chunk), 0);
    // Zero means the server closed its side, a negative value an error; either way the reply stays
    // incomplete.
    if (got <= 0) {
      Close();
      return 0;
    }
    reader.Feed(reinterpret_cast<const uint8_t*>(chunk), static_cast<size_t>(got));
  }
  const std::string& message = reader.Message();
  buffer.assign(message.begin(), message.end());
  // The buffer is one longer than the returned length. An empty message or a refusal also returns
  // 0, but leaves the connection open.
  buffer.push_back('\0');
  if (message.empty() || message == "+++") return 0;
  return static_cast<int>(message.size());
}

bool AskResultServer(ClientSocket& connection, const std::string& notePath,
                     std::string& resultData) {
  // Set before any step that can fail, so each false return leaves " " and not an older result.
  resultData = " ";
  std::string request = result_protocol::BuildRequest(notePath);
  if (connection.Send(request.data(), static_cast<int>(request.size())) <= 0) return false;
  int n = connection.Receive(connection.m_buffer);
  if (n <= 0) return false;
  std::string data;
  if (result_protocol::ReadReply(connection.m_buffer.data(), static_cast<size_t>(n), data) !=
      result_protocol::ReplyKind::Data)
    return false;
  resultData = data;
  return true;
}
