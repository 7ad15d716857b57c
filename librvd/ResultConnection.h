#pragma once
// The blocking client of the result server: one TCP connection, opened by the first
// request and kept until closed. Frames carry a 2-byte big-endian length. Connecting is
// bounded by 3 s, sending and the whole reply by 5 s each; a time-out or a broken stream
// closes the connection.
#include <winsock2.h>

#include <string>
#include <vector>

class ResultConnection {
 public:
  ResultConnection() = default;
  virtual ~ResultConnection();
  ResultConnection(const ResultConnection&) = delete;
  ResultConnection& operator=(const ResultConnection&) = delete;

  bool Connect(const std::string& address, int port);
  bool Close();
  // Bytes sent including the two length bytes, or 0.
  int Send(const char* data, int length);
  // The message length, or 0 (failure, an empty message, a refusal "+++"). The buffer then
  // holds the message and a NUL.
  int Receive(std::vector<char>& buffer);
  bool IsOpen() const { return m_socket != INVALID_SOCKET; }

  std::string m_address;  // host name or dotted IPv4 address; empty = no server
  int m_port = 0;
  bool m_started = false;  // this object started Windows Sockets
  SOCKET m_socket = INVALID_SOCKET;
  std::vector<char> m_buffer;

  // Time limits; a server that does not answer within them must not stall the caller.
  DWORD m_connectMs = 3000;
  DWORD m_sendMs = 5000;
  DWORD m_replyMs = 5000;
};

// Asks the server for a note's result data once: the data become " " first, and the reply's
// data when it is "030 OK" with data. Returns whether data arrived.
bool AskResultServer(ResultConnection& connection, const std::string& notePath,
                     std::string& resultData);
