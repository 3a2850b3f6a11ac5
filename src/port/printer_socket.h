#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "port/port_alerts.h"

namespace tagwright {

// Where a printer answers out of the box: the Ethernet connection's
// starting address and the raw printing port.
inline constexpr const char* DEFAULT_PRINTER_ADDRESS = "192.168.100.185";
inline constexpr int DEFAULT_PRINTER_TCP_PORT = 9100;

// The blocking TCP client behind the Ethernet connection.
class PrinterSocket {
 public:
  static constexpr int PIECE_SIZE = 4096;
  static constexpr int PIECE_PAUSE_MS = 500;
  static constexpr int CONNECT_TIMEOUT_MS = 5000;
  static constexpr int RECEIVE_LIMIT = 32;
  // How long one piece may take to go out and be acknowledged; a printer
  // that stops reading must not hold the program for ever.
  static constexpr int SEND_TIMEOUT_MS = 30000;
  // The waits for acknowledgements and for the printer's end look again
  // after a pause on the clock that doubles from 1 ms up to this.
  static constexpr int WAIT_PAUSE_MAX_MS = 50;
  // Between two pauses the socket itself waits at most this long (real
  // time) for the acknowledgements, or for the printer's end.
  static constexpr int ACK_SETTLE_MS = 5;
  static constexpr int PEER_END_SETTLE_MS = 20;
  // After the end of a transfer, how long the printer's end is waited for.
  static constexpr int PEER_END_WAIT_MS = 1000;

  PrinterSocket(TcpSocketFactory& factory, Clock& clock, PortAlerts& alerts);
  ~PrinterSocket();

  void SetTarget(const std::string& address, int port);
  const std::string& Address() const { return address_; }
  int Port() const { return port_; }

  // Closes any open connection, then creates and connects a new one.
  // 1 on success; 0 after showing the create or connect error box.
  int ConnectToPrinter();
  // Sends in 4096-byte pieces with a pause after each piece that is not the
  // last. A piece counts when the printer's TCP has acknowledged every byte
  // of it, within the send time-out from its start; returns the bytes
  // acknowledged, stopping at the first piece that failed (an error, a
  // reset, or bytes still unacknowledged at the deadline).
  long SendAll(const char* data, long count);
  // The end of a transfer: half-closes the connection and waits at most
  // PEER_END_WAIT_MS for the printer to end its side. False when the
  // connection failed or the printer reset it; a printer that keeps its end
  // open until the bound is taken as done. Closes the connection.
  bool Finish();
  // The time one piece may take (SEND_TIMEOUT_MS unless a test shortens it).
  void SetSendTimeout(int ms) { sendTimeoutMs_ = ms; }
  // One receive of at most min(maximum, 32) bytes, waiting at most waitMs.
  long ReceiveReply(char* buffer, long maximum, int waitMs);
  // Every send has waited for its acknowledgement before it returned, so a
  // connection is closed with nothing of it outstanding.
  void Close();
  bool IsOpen() const { return socket_ != nullptr; }

  // How the last ConnectToPrinter failed: no socket at all, or the connect's
  // result; with the system's error number (0 when unknown).
  struct ConnectFailure {
    bool createFailed = false;
    ConnectResult result = ConnectResult::Connected;
    int error = 0;
  };
  const ConnectFailure& LastConnectFailure() const { return lastFailure_; }

 private:
  // One piece through the socket; adds what the printer acknowledged to
  // sent. True when it acknowledged the whole piece.
  bool SendPiece(const char* data, long size, long& sent);
  // Waits on the clock until nothing sent is unacknowledged or deadlineMs
  // has come; queue is the last reading. True when all were acknowledged.
  bool WaitAcknowledged(int64_t deadlineMs, SendQueue& queue);

  TcpSocketFactory& factory_;
  Clock& clock_;
  PortAlerts& alerts_;
  std::string address_ = DEFAULT_PRINTER_ADDRESS;
  int port_ = DEFAULT_PRINTER_TCP_PORT;
  int sendTimeoutMs_ = SEND_TIMEOUT_MS;
  std::unique_ptr<TcpSocket> socket_;
  bool failed_ = false;  // a send on it failed
  ConnectFailure lastFailure_;
};

}  // namespace tagwright
