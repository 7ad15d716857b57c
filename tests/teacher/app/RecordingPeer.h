/*
 * One worker thread accepts connections in turn, parses and stores the request, then answers and
 * closes, so connections are served strictly one after another. A test points the code it checks
 * at Port() and afterwards reads Requests() or Codes(), which hand back copies made under the lock
 * the worker writes under. The listener has to exist before the thread starts, because the worker
 * accepts on it at once.
 */
#pragma once
// A blackboard PC of the test's own on 127.0.0.1: answers every connection with the reply
// its function gives for the request's code and records each request, code and payload.
#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/sync.h"
#include "support/BoardFixture.h"
#include "teacher/connect/BoardProtocol.h"

class RecordingPeer {
 public:
  using Reply = std::function<std::string(int code)>;
  explicit RecordingPeer(Reply reply = {}) : m_reply(std::move(reply)) {
    AfxSocketInit();
    m_listener = ListenOnLoopback(8, m_port);
    m_thread = CreateThread(nullptr, 0, &RecordingPeer::Run, this, 0, nullptr);
  }
  ~RecordingPeer() {
    closesocket(m_listener);  // ends the accept
    WaitForSingleObject(m_thread, 10000);
    CloseHandle(m_thread);
  }
  RecordingPeer(const RecordingPeer&) = delete;
  RecordingPeer& operator=(const RecordingPeer&) = delete;

  int Port() const { return m_port; }
  std::vector<BoardRequest> Requests() {
    CSingleLock lock(&m_lock, TRUE);
    return m_requests;
  }
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const BoardRequest& r : Requests()) codes.push_back(r.code);
    return codes;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    RecordingPeer& peer = *static_cast<RecordingPeer*>(self);
    for (;;) {
      SOCKET c = accept(peer.m_listener, nullptr, nullptr);
      if (c == INVALID_SOCKET) return 0;
      DWORD wait = 5000;
      // The timeout is in milliseconds: a client that connects and stays silent holds a receive
      // for about 5 s, not for good.
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
      std::string raw;
      ReceiveBoardRequest(c, raw);
      BoardRequest request = ParseBoardRequest(raw);
      {
        CSingleLock lock(&peer.m_lock, TRUE);
        // Stored before the reply goes out, so a client that has its answer finds its request
        // recorded.
        peer.m_requests.push_back(request);
      }
      // An empty text from the function sends nothing: the client just sees the connection close.
      std::string text = peer.m_reply ? peer.m_reply(request.code) : std::string("OK");
      if (!text.empty()) {
        std::string reply = FormatBoardReply(text);
        send(c, reply.data(), static_cast<int>(reply.size()), 0);
      }
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }

  Reply m_reply;
  CCriticalSection m_lock;
  std::vector<BoardRequest> m_requests;
  SOCKET m_listener;
  int m_port = 0;
  HANDLE m_thread;
};
