#include "classlib/socket.h"

#include <cstring>

BOOL CSocket::Create(UINT port) {
  Close();
  m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (m_hSocket == INVALID_SOCKET) {
    m_lastError = WSAGetLastError();
    return FALSE;
  }
  if (port != 0) {
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      m_lastError = WSAGetLastError();
      Close();
      return FALSE;
    }
  }
  return TRUE;
}

void CSocket::SetTimeouts(DWORD connectMs, DWORD sendMs, DWORD receiveMs) {
  m_connectMs = connectMs;
  m_sendMs = sendMs;
  m_receiveMs = receiveMs;
  if (m_hSocket == INVALID_SOCKET) return;
  if (sendMs)
    setsockopt(m_hSocket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendMs), sizeof sendMs);
  if (receiveMs)
    setsockopt(m_hSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receiveMs), sizeof receiveMs);
}

CStringA ResolveIPv4(const char* host) {
  if (!host || !*host) return CStringA();
  in_addr numeric = {};
  if (inet_pton(AF_INET, host, &numeric) == 1) return CStringA(host);
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return CStringA();
  char text[INET_ADDRSTRLEN] = {};
  const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  inet_ntop(AF_INET, const_cast<in_addr*>(&address->sin_addr), text, sizeof text);
  freeaddrinfo(found);
  return CStringA(text);
}

BOOL CSocket::Connect(const char* host, UINT port) {
  if (m_hSocket == INVALID_SOCKET) return FALSE;
  CStringA address = ResolveIPv4(host);
  if (address.IsEmpty() || port > 65535) {
    m_lastError = WSAHOST_NOT_FOUND;
    return FALSE;
  }
  sockaddr_in remote = {};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<u_short>(port));
  inet_pton(AF_INET, address, &remote.sin_addr);
  if (m_connectMs == 0) {
    if (connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) return TRUE;
    m_lastError = WSAGetLastError();
    return FALSE;
  }
  // Non-blocking for the connect only, so an unreachable peer costs the time-out at most.
  u_long nonBlocking = 1;
  ioctlsocket(m_hSocket, FIONBIO, &nonBlocking);
  BOOL connected = FALSE;
  if (connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
    connected = TRUE;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_hSocket, &writable);
    FD_SET(m_hSocket, &failed);
    timeval wait = {static_cast<long>(m_connectMs / 1000), static_cast<long>((m_connectMs % 1000) * 1000)};
    int ready = select(0, nullptr, &writable, &failed, &wait);
    if (ready > 0 && FD_ISSET(m_hSocket, &writable)) {
      connected = TRUE;
    } else {
      int error = 0;
      int size = sizeof error;
      getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
      m_lastError = ready == 0 ? WSAETIMEDOUT : (error ? error : WSAECONNREFUSED);
    }
  } else {
    m_lastError = WSAGetLastError();
  }
  nonBlocking = 0;
  ioctlsocket(m_hSocket, FIONBIO, &nonBlocking);
  return connected;
}

int CSocket::Send(const void* buffer, int length) {
  if (m_hSocket == INVALID_SOCKET) return SOCKET_ERROR;
  int sent = send(m_hSocket, static_cast<const char*>(buffer), length, 0);
  if (sent == SOCKET_ERROR) m_lastError = WSAGetLastError();
  return sent;
}

int CSocket::Receive(void* buffer, int length) {
  if (m_hSocket == INVALID_SOCKET) return SOCKET_ERROR;
  int got = recv(m_hSocket, static_cast<char*>(buffer), length, 0);
  if (got == SOCKET_ERROR) m_lastError = WSAGetLastError();
  return got;
}

BOOL CSocket::ShutDown(int how) { return m_hSocket != INVALID_SOCKET && shutdown(m_hSocket, how) == 0; }

void CSocket::Close() {
  if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
  m_hSocket = INVALID_SOCKET;
}

CStringA SocketErrorText(int error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                reinterpret_cast<char*>(&text), 0, nullptr);
  CStringA message;
  if (length && text) {
    while (length && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
    message = CStringA(text, static_cast<int>(length));
  } else {
    message.Format("socket error %d", error);
  }
  if (text) LocalFree(text);
  return message;
}
