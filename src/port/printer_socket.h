#pragma once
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
  // How long one piece may take to go out; a printer that stops reading
  // must not hold the program for ever.
  static constexpr int SEND_TIMEOUT_MS = 30000;

  PrinterSocket(TcpSocketFactory& factory, Clock& clock, PortAlerts& alerts);
  ~PrinterSocket();

  void SetTarget(const std::string& address, int port);
  const std::string& Address() const { return address_; }
  int Port() const { return port_; }

  // Closes any open connection, then creates and connects a new one.
  // 1 on success; 0 after showing the create or connect error box.
  int ConnectToPrinter();
  // Sends in 4096-byte pieces with a pause after each piece that is not the
  // last; returns the bytes that went out, stopping at the first piece that
  // could not go out whole.
  long SendAll(const char* data, long count);
  // The time one piece may take (SEND_TIMEOUT_MS unless a test shortens it).
  void SetSendTimeout(int ms) { sendTimeoutMs_ = ms; }
  // One receive of at most min(maximum, 32) bytes, waiting at most waitMs.
  long ReceiveReply(char* buffer, long maximum, int waitMs);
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
  // One piece through the socket; adds what went out to sent. True when the
  // whole piece went.
  bool SendPiece(const char* data, long size, long& sent);

  TcpSocketFactory& factory_;
  Clock& clock_;
  PortAlerts& alerts_;
  std::string address_ = DEFAULT_PRINTER_ADDRESS;
  int port_ = DEFAULT_PRINTER_TCP_PORT;
  int sendTimeoutMs_ = SEND_TIMEOUT_MS;
  std::unique_ptr<TcpSocket> socket_;
  ConnectFailure lastFailure_;
};

}  // namespace tagwright
