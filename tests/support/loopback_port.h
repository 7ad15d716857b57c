#pragma once
// Free loopback ports for tests that start their own servers and peers.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

// A socket listening on a free loopback port; port is set to that port.
inline SOCKET ListenOnLoopback(int backlog, int& port) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int size = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
  port = ntohs(a.sin_port);
  listen(listener, backlog);
  return listener;
}

// A loopback port that was free a moment ago and has nobody listening on it now.
inline int FreeLoopbackPort() {
  int port = 0;
  closesocket(ListenOnLoopback(1, port));
  return port;
}
