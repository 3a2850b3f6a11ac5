/*
 * Holds at most one TCP connection to the printer, which SendAll and ReceiveReply use.
 * ConnectToPrinter drops the old connection first, so after a failed connect none is left. SendAll
 * then returns 0 and ReceiveReply -1.
 */
#include "port/printer_socket.h"

#include <algorithm>

namespace tagwright {

PrinterSocket::PrinterSocket(TcpSocketFactory& factory, Clock& clock, PortAlerts& alerts)
    : factory_(factory), clock_(clock), alerts_(alerts) {}

PrinterSocket::~PrinterSocket() { Close(); }

// An open connection is left alone; the new target counts from the next ConnectToPrinter.
void PrinterSocket::SetTarget(const std::string& address, int port) {
  address_ = address;
  port_ = port;
}

int PrinterSocket::ConnectToPrinter() {
  Close();
  lastFailure_ = ConnectFailure{};
  std::unique_ptr<TcpSocket> socket = factory_.NewSocket();
  if (!socket || !socket->Create()) {
    lastFailure_ = {true, ConnectResult::Connected, socket ? socket->LastError() : 0};
    alerts_.Alert(SOCKET_CREATE_ERROR_TEXT, "Error", AlertIcon::Error);
    return 0;
  }
  // Bounded, so that an address that never answers cannot freeze the
  // window; a time-out counts as a failed connect.
  if (ConnectResult result = socket->Connect(address_, port_, CONNECT_TIMEOUT_MS);
      result != ConnectResult::Connected) {
    lastFailure_ = {false, result, socket->LastError()};
    socket->Close();
    alerts_.Alert(SOCKET_CONNECT_ERROR_TEXT, "Error", AlertIcon::Error);
    return 0;
  }
  // Stored only once connected, so a non-null socket_ means the connect succeeded.
  socket_ = std::move(socket);
  return 1;
}

long PrinterSocket::SendAll(const char* data, long count) {
  if (!socket_ || count < 0) return 0;
  long sent = 0;
  // Strictly greater, so a full last piece is sent below without a pause: 8192 bytes go as 4096,
  // pause, 4096.
  while (count - sent > PIECE_SIZE) {
    if (!SendPiece(data + sent, PIECE_SIZE, sent)) return sent;
    clock_.SleepMs(PIECE_PAUSE_MS);
  }
  SendPiece(data + sent, count - sent, sent);
  return sent;
}

bool PrinterSocket::SendPiece(const char* data, long size, long& sent) {
  const long result = socket_->Send(data, static_cast<size_t>(size), sendTimeoutMs_);
  // A partly sent piece still counts in sent, but its short result makes SendAll stop.
  if (result > 0) sent += std::min(result, size);
  return result == size;
}

long PrinterSocket::ReceiveReply(char* buffer, long maximum, int waitMs) {
  if (!socket_ || maximum <= 0) return socket_ ? 0 : -1;
  long limit = std::min<long>(maximum, RECEIVE_LIMIT);
  return socket_->Receive(buffer, static_cast<size_t>(limit), waitMs);
}

void PrinterSocket::Close() {
  if (socket_) {
    socket_->Close();
    socket_.reset();
  }
}

}  // namespace tagwright
