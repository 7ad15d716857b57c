#pragma once
// Blocking stream sockets over Windows Sockets: CSocket connects, sends and receives
// with time-outs of its own, so no peer that stops answering can hold a caller for ever.
// AfxSocketInit (classlib/app.h) starts Windows Sockets first.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "classlib/app.h"
#include "classlib/cstring.h"


class CSocket {
 public:
  CSocket() = default;
  ~CSocket() { Close(); }
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // A stream socket bound to any local address and the port (0: any).
  BOOL Create(UINT port = 0);
  // host: dotted IPv4 text or a name (resolved, IPv4). Gives up after the connect time-out.
  BOOL Connect(const char* host, UINT port);
  // Sends all bytes in one call; the count sent, or SOCKET_ERROR.
  int Send(const void* buffer, int length);
  // One receive: the count received (0 when the peer closed), or SOCKET_ERROR (also after
  // the receive time-out).
  int Receive(void* buffer, int length);
  BOOL ShutDown(int how = SD_SEND);
  void Close();
  // Time-outs in milliseconds; 0 leaves the system's (none).
  void SetTimeouts(DWORD connectMs, DWORD sendMs, DWORD receiveMs);
  // The last Windows Sockets error of this socket's calls.
  int GetLastError() const { return m_lastError; }
  SOCKET m_hSocket = INVALID_SOCKET;

 private:
  DWORD m_connectMs = 0, m_sendMs = 0, m_receiveMs = 0;
  int m_lastError = 0;
};

// The system's message text for a Windows Sockets error (user's default language).
CStringA SocketErrorText(int error);
// The dotted text of an IPv4 address, or of the first IPv4 address a name resolves to;
// empty when it does not resolve.
CStringA ResolveIPv4(const char* host);
