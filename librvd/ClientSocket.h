#pragma once
// The result server's address and port for one document. The connection itself is
// made by the result-server client.
#include <string>

class ClientSocket {
 public:
  ClientSocket() = default;
  virtual ~ClientSocket() = default;
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  bool HasAddress() const { return !m_address.empty(); }
  void SetAddress(const char* address) { m_address = address != nullptr ? address : ""; }
  void SetPort(int port) { m_port = port; }
  const std::string& Address() const { return m_address; }
  int Port() const { return m_port; }
  // Ends what the document opened; nothing is open while only the address is kept.
  void Close();

 private:
  std::string m_address;
  int m_port = 0;
};
