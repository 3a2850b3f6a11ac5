#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace tagwright {

// BadAddress: the text is no address or host name; UnknownHost: a name
// that the resolver does not know.
enum class ConnectResult { Connected, Refused, TimedOut, BadAddress, UnknownHost };

// What the peer's TCP has done with the bytes sent so far.
struct SendQueue {
  long unacknowledged = 0;  // bytes sent and not yet acknowledged by the peer
  bool failed = false;      // the connection was reset or failed
};

// How the peer's end of a connection stands after ours was half-closed.
enum class PeerEnd { Open, Closed, Reset };

// A blocking TCP client connection.
class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  // Creates the socket; false when the system refuses.
  virtual bool Create() = 0;
  // Connects to an IPv4 or IPv6 number or a host name, waiting at most
  // timeoutMs for the name's lookup and the connect together.
  virtual ConnectResult Connect(const std::string& address, int port, int timeoutMs) = 0;
  // The system's error number (errno) of the last Create or Connect that
  // failed; 0 when none is known.
  virtual int LastError() const { return 0; }
  // Sends all count bytes, waiting at most timeoutMs in all: count, or -1
  // when they could not all go out (an error, or the time ran out with the
  // peer not taking them). A partial send is a failed send.
  virtual long Send(const char* data, size_t count, int timeoutMs) = 0;
  // One receive of at most maximum bytes, waiting at most timeoutMs for the
  // first byte: count, 0 when the peer closed or the wait ran out, -1 on error.
  virtual long Receive(char* buffer, size_t maximum, int timeoutMs) = 0;
  // The send queue, after waiting at most settleMs for it to empty. A
  // connection that was reset keeps the count it had.
  virtual SendQueue Unacknowledged(int settleMs) {
    (void)settleMs;
    return {};
  }
  // Ends our direction of the connection (the peer reads its end); false on
  // an error.
  virtual bool ShutdownSend() { return true; }
  // Waits at most settleMs for the peer to end its side; bytes it sends
  // meanwhile are read and dropped.
  virtual PeerEnd WaitPeerEnd(int settleMs) {
    (void)settleMs;
    return PeerEnd::Closed;
  }
  // Harmless when not open.
  virtual void Close() = 0;
};

class TcpSocketFactory {
 public:
  virtual ~TcpSocketFactory() = default;
  virtual std::unique_ptr<TcpSocket> NewSocket() = 0;
};

}  // namespace tagwright
