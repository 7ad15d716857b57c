#pragma once
// Stand-in result server for the note library's tests: a Winsock server on 127.0.0.1 with
// a port the system picks, on its own thread. It reads framed requests (2-byte big-endian
// length, then the message), records every frame, and answers as the test set it up:
// "030 OK" data per folder and name, a refusal "+++", other text, the reply split across
// several sends (also between the two length bytes), silence, or a close.
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class StandinResultServer {
 public:
  enum class Mode { Answer, Refuse, OtherText, Split, Silent, CloseAfterAccept, CloseAfterRequest };

  StandinResultServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~StandinResultServer() {
    Stop();
    WSACleanup();
  }

  bool Start() {
    m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listen == INVALID_SOCKET) return false;
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = 0;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(m_listen, 8) != 0)
      return false;
    int size = sizeof at;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size);
    m_port = ntohs(at.sin_port);
    m_accepter = std::thread([this] { AcceptLoop(); });
    return true;
  }

  void Stop() {
    if (m_listen != INVALID_SOCKET) {
      closesocket(m_listen);
      m_listen = INVALID_SOCKET;
    }
    if (m_accepter.joinable()) m_accepter.join();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      for (SOCKET s : m_clients) {
        shutdown(s, SD_BOTH);
        closesocket(s);
      }
      m_clients.clear();
    }
    for (std::thread& t : m_workers)
      if (t.joinable()) t.join();
    m_workers.clear();
  }

  int Port() const { return m_port; }
  void SetMode(Mode mode) { m_mode = mode; }
  // The data answered for "701 result <folder> <name>".
  void SetData(const std::string& folder, const std::string& name, const std::string& data) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_data[folder + " " + name] = data;
  }
  void SetOtherText(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_otherText = text;
  }

  // Every frame received: the raw bytes (length bytes included) and the message.
  struct Frame {
    std::string raw;
    std::string message;
  };
  std::vector<Frame> Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
  }
  int Connections() const { return m_connections; }
  // Connections the client has not closed yet.
  int OpenConnections() const { return m_open; }
  // Waits (briefly) until the open-connection count reaches `count`.
  bool WaitOpen(int count, int ms = 2000) const {
    for (int waited = 0; waited < ms; waited += 10) {
      if (m_open == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_open == count;
  }

 private:
  void AcceptLoop() {
    for (;;) {
      SOCKET client = accept(m_listen, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      ++m_connections;
      ++m_open;
      std::lock_guard<std::mutex> hold(m_lock);
      m_clients.push_back(client);
      m_workers.emplace_back([this, client] { Serve(client); });
    }
  }

  static bool ReadAll(SOCKET s, char* to, int n) {
    for (int got = 0; got < n;) {
      int r = recv(s, to + got, n - got, 0);
      if (r <= 0) return false;
      got += r;
    }
    return true;
  }

  static std::string Framed(const std::string& message) {
    std::string frame;
    frame.push_back(static_cast<char>((message.size() >> 8) & 0xFF));
    frame.push_back(static_cast<char>(message.size() & 0xFF));
    return frame + message;
  }

  void Serve(SOCKET s) {
    Mode mode = m_mode;
    if (mode == Mode::CloseAfterAccept) {
      shutdown(s, SD_SEND);
    } else {
      for (;;) {
        unsigned char length[2];
        if (!ReadAll(s, reinterpret_cast<char*>(length), 2)) break;
        std::string message(length[0] * 256 + length[1], '\0');
        if (!message.empty() && !ReadAll(s, &message[0], static_cast<int>(message.size()))) break;
        std::string reply;
        {
          std::lock_guard<std::mutex> hold(m_lock);
          m_frames.push_back({std::string(reinterpret_cast<char*>(length), 2) + message, message});
          const std::string prefix = "701 result ";
          auto found = message.compare(0, prefix.size(), prefix) == 0
                           ? m_data.find(message.substr(prefix.size()))
                           : m_data.end();
          reply = found != m_data.end() ? "030 OK " + found->second : "030 OK ";
          if (m_mode == Mode::Refuse) reply = "+++";
          if (m_mode == Mode::OtherText) reply = m_otherText;
        }
        mode = m_mode;
        if (mode == Mode::CloseAfterRequest) {
          shutdown(s, SD_SEND);
          break;
        }
        if (mode == Mode::Silent) continue;  // read on, answer nothing
        std::string frame = Framed(reply);
        if (mode == Mode::Split) {
          // One length byte, then the other, then the message in two pieces.
          size_t cuts[] = {1, 2, 2 + (frame.size() - 2) / 2, frame.size()};
          size_t from = 0;
          for (size_t cut : cuts) {
            if (cut > from) send(s, frame.data() + from, static_cast<int>(cut - from), 0);
            from = cut;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
          }
        } else {
          send(s, frame.data(), static_cast<int>(frame.size()), 0);
        }
      }
    }
    // Wait for the client's close so that OpenConnections() tells when it let go.
    char sink[256];
    while (recv(s, sink, sizeof sink, 0) > 0) {
    }
    --m_open;
  }

  SOCKET m_listen = INVALID_SOCKET;
  int m_port = 0;
  std::thread m_accepter;
  std::vector<std::thread> m_workers;
  mutable std::mutex m_lock;
  std::vector<SOCKET> m_clients;
  std::vector<Frame> m_frames;
  std::map<std::string, std::string> m_data;
  std::string m_otherText = "999 unknown";
  std::atomic<Mode> m_mode{Mode::Answer};
  std::atomic<int> m_connections{0};
  std::atomic<int> m_open{0};
};
