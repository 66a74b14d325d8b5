#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// A socket of its own on a loopback port the system picks. Listening, it is a server that takes
// connections and never answers: the system accepts them into the queue of a socket that nobody
// reads. Not listening, the port refuses every connection at once. The port is 0 when the socket
// could not be made, or a test would try port 0 and prove nothing.
class LoopbackSocket {
 public:
  enum Kind { kSilentServer, kClosedPort };

  explicit LoopbackSocket(Kind kind) {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (kind == kSilentServer && ::listen(m_socket, 8) != 0) ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackSocket() {
    if (m_socket >= 0) ::close(m_socket);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  uint16_t port() const { return m_port; }

 private:
  int m_socket = -1;
  uint16_t m_port = 0;
};
