/*
 * Carries transfers to a printer over one TCP connection at a time, from ConnectToPrinter through
 * SendAll and ReceiveReply to Finish or Close. SendAll cuts the data into pieces, and SendPiece
 * holds each one until WaitAcknowledged sees nothing outstanding, so progress is measured in
 * acknowledged bytes. A failed piece sets failed_, which lasts until Close and makes Finish return
 * false without a half-close.
 */
#include "port/printer_socket.h"

#include <algorithm>
#include <cstdio>

namespace tagwright {

PrinterSocket::PrinterSocket(TcpSocketFactory& factory, Clock& clock, PortAlerts& alerts)
    : factory_(factory), clock_(clock), alerts_(alerts) {}

PrinterSocket::~PrinterSocket() { Close(); }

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
  if (ConnectResult result = socket->Connect(address_, port_, CONNECT_TIMEOUT_MS); result != ConnectResult::Connected) {
    // The error number is read before the socket is closed; socket_ is still empty here, so IsOpen
    // stays false after a failure.
    lastFailure_ = {false, result, socket->LastError()};
    socket->Close();
    alerts_.Alert(SOCKET_CONNECT_ERROR_TEXT, "Error", AlertIcon::Error);
    return 0;
  }
  socket_ = std::move(socket);
  return 1;
}

long PrinterSocket::SendAll(const char* data, long count) {
  if (!socket_ || count < 0) return 0;
  long sent = 0;
  // The strict comparison leaves a full last piece to the call below: 8192 bytes go as 4096, one
  // pause, 4096.
  while (count - sent > PIECE_SIZE) {
    if (!SendPiece(data + sent, PIECE_SIZE, sent)) return sent;
    clock_.SleepMs(PIECE_PAUSE_MS);
  }
  SendPiece(data + sent, count - sent, sent);
  return sent;
}

bool PrinterSocket::SendPiece(const char* data, long size, long& sent) {
  // Taken before the send, so a send that needs 10 of 30 seconds leaves 20 for the
  // acknowledgement.
  const int64_t deadline = clock_.NowMs() + sendTimeoutMs_;
  const long result = socket_->Send(data, static_cast<size_t>(size), sendTimeoutMs_);
  // What the socket took is counted once the printer acknowledged it; of a
  // send that failed outright nothing is known to have arrived.
  const long queued = result > 0 ? std::min(result, size) : 0;
  SendQueue queue{queued, false};
  bool acknowledged = false;
  // A short send stays a failure even when all its bytes are acknowledged; its queue is read once,
  // without waiting.
  if (result == size)
    acknowledged = WaitAcknowledged(deadline, queue);
  else if (queued > 0)
    queue = socket_->Unacknowledged(0);
  // With 4096 queued and 1000 unacknowledged, 3096 are added; the clamp keeps an odd reading from
  // lowering sent.
  sent += queued - std::clamp<long>(queue.unacknowledged, 0, queued);
  if (!acknowledged) failed_ = true;
  return acknowledged;
}

bool PrinterSocket::WaitAcknowledged(int64_t deadlineMs, SendQueue& queue) {
  int pause = 1;
  for (;;) {
    queue = socket_->Unacknowledged(ACK_SETTLE_MS);
    if (queue.failed) return false;
    if (queue.unacknowledged <= 0) return true;
    const int64_t left = deadlineMs - clock_.NowMs();
    if (left <= 0) return false;
    // Pauses run 1, 2, 4 up to 50 ms, cut to the time left so that one last reading falls at the
    // deadline.
    clock_.SleepMs(static_cast<int>(std::min<int64_t>(pause, left)));
    pause = std::min(pause * 2, WAIT_PAUSE_MAX_MS);
  }
}

bool PrinterSocket::Finish() {
  if (!socket_) return false;
  bool ok = !failed_ && socket_->ShutdownSend();
  const int64_t deadline = clock_.NowMs() + PEER_END_WAIT_MS;
  int pause = 1;
  while (ok) {
    const PeerEnd end = socket_->WaitPeerEnd(PEER_END_SETTLE_MS);
    if (end == PeerEnd::Reset) ok = false;
    // A time-out below leaves ok true; only a reset clears it.
    if (end != PeerEnd::Open) break;
    const int64_t left = deadline - clock_.NowMs();
    if (left <= 0) break;
    clock_.SleepMs(static_cast<int>(std::min<int64_t>(pause, left)));
    pause = std::min(pause * 2, WAIT_PAUSE_MAX_MS);
  }
  Close();
  return ok;
}

long PrinterSocket::ReceiveReply(char* buffer, long maximum, int waitMs) {
  if (!socket_ || maximum <= 0) return socket_ ? 0 : -1;
  long limit = std::min<long>(maximum, RECEIVE_LIMIT);
  return socket_->Receive(buffer, static_cast<size_t>(limit), waitMs);
}

void PrinterSocket::Close() {
  failed_ = false;
  if (socket_) {
    socket_->Close();
    socket_.reset();
  }
}

}  // namespace tagwright
