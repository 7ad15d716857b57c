#pragma once
// The blocking client of the result server: one TCP connection, opened by the first
// request and kept until closed. Frames carry a 2-byte big-endian length. Connecting is
// bounded by 3 s, sending and the whole reply by 5 s each; a time-out or a broken stream
// closes the connection.
#include <cstdint>
#include <string>
#include <vector>

class ClientSocket {
 public:
  ClientSocket() = default;
  virtual ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  bool Connect(const std::string& address, int port);
  bool Close();
  // Bytes sent including the two length bytes, or 0.
  int Send(const char* data, int length);
  // The message length, or 0 (failure, an empty message, a refusal "+++"). The buffer then
  // holds the message and a NUL.
  int Receive(std::vector<char>& buffer);
  bool IsOpen() const { return m_socket != kNoSocket; }

  // The server's address and port (SetRvdOption type 0 or the profile); a new address
  // leaves an open connection open.
  bool HasAddress() const { return !m_address.empty(); }
  void SetAddress(const char* address) { m_address = address != nullptr ? address : ""; }
  void SetPort(int port) { m_port = port; }
  const std::string& Address() const { return m_address; }
  int Port() const { return m_port; }

  std::string m_address;  // host name or dotted IPv4 address; empty = no server
  int m_port = 0;
  bool m_started = false;  // this object started Windows Sockets
  // The connected socket (a Windows Sockets SOCKET), or kNoSocket.
  static constexpr uintptr_t kNoSocket = ~static_cast<uintptr_t>(0);
  uintptr_t m_socket = kNoSocket;
  std::vector<char> m_buffer;

  // Time limits; a server that does not answer within them must not stall the caller.
  unsigned long m_connectMs = 3000;
  unsigned long m_sendMs = 5000;
  unsigned long m_replyMs = 5000;
};

// Asks the server for a note's result data once: the data become " " first, and the reply's
// data when it is "030 OK" with data. Returns whether data arrived.
bool AskResultServer(ClientSocket& connection, const std::string& notePath,
                     std::string& resultData);
