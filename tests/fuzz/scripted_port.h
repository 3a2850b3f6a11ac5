#pragma once
// A real PrinterPort over the test doubles, of a kind and with replies the
// fuzz input chooses: the replies come in pieces (one device read takes at
// most one piece), reads may fail or find nothing first, writes may be
// refused or go out short, and once the pieces are used up the printer is
// silent. The script keeps every reply byte in order (Stream), so a target
// can check that what it read came from the replies and that what it did
// not read is still waiting (Unread).
#include <memory>
#include <string>
#include <vector>

#include "doubles/fake_platform.h"
#include "fuzz_input.h"
#include "port/printer_port.h"

namespace tagwright::fuzz {

class ScriptedPort {
 public:
  // Reads the kind, the write and read faults and the reply pieces (at
  // most maxPieces) from the input.
  ScriptedPort(FuzzInput& in, int maxPieces) {
    kind_ = static_cast<PortKind>(in.Byte() % 4);
    device_ = printer_.Connect(kind_);
    if (kind_ == PortKind::Usb) printer_.port->Close();
    // Faults: bit 0 a refused or short first write, bit 1 a failed read,
    // bit 2 an empty read before the replies (devices only; on Ethernet
    // bit 1 refuses the connection instead).
    const uint8_t faults = in.Byte();
    if (kind_ == PortKind::Ethernet) {
      if (faults & 1) printer_.tcp.script.sendResults = {static_cast<long>(in.Byte() % 4)};
      if (faults & 2) printer_.tcp.script.connectResult = ConnectResult::Refused;
    } else {
      if (faults & 1) device_->writeResults = {static_cast<long>(in.Byte() % 4) - 1};
      if (faults & 2) device_->readFailures.push_back(-1);
      if (faults & 4) device_->readFailures.push_back(0);
    }
    const int pieces = in.Byte() % (maxPieces + 1);
    for (int i = 0; i < pieces && !in.Empty(); ++i) AddReply(in.Piece());
    if (device_) device_->events.clear();
    printer_.tcp.script.connections.clear();
    printer_.tcp.script.receiveMaxima.clear();
    printer_.clock.sleeps.clear();
  }

  PrinterPort& Port() { return *printer_.port; }
  PortKind Kind() const { return kind_; }
  test::FakeClock& Clock() { return printer_.clock; }
  // Every reply byte, in the order the printer sends them.
  const std::string& Stream() const { return stream_; }
  // The reply bytes no read has taken yet.
  std::string Unread() const {
    std::string all;
    for (const std::string& piece : device_ ? device_->replies : printer_.tcp.script.replies) all += piece;
    return all;
  }
  // Marks what was read so far (and forgets the device's events): Taken
  // then gives the reply bytes read since.
  void Mark() {
    mark_ = Consumed();
    if (device_) device_->events.clear();
  }
  std::string Taken() const { return stream_.substr(mark_, Consumed() - mark_); }
  // USB only: the bytes of each read since Mark, one entry a read (each
  // read opens and closes the device).
  std::vector<std::string> UsbReads() const {
    std::vector<std::string> reads;
    std::string current;
    if (device_)
      for (const test::DeviceEvent& e : device_->events) {
        if (e.kind == test::DeviceEvent::Read) current += e.bytes;
        if (e.kind == test::DeviceEvent::Close) {
          reads.push_back(current);
          current.clear();
        }
      }
    return reads;
  }
  // What reached the printer.
  std::string Written() const { return device_ ? device_->Written() : printer_.tcp.script.AllSent(); }
  // The most each device read asked for, in order (not kept for Ethernet).
  std::vector<long> ReadMaxima() const {
    std::vector<long> out;
    if (device_)
      for (const test::DeviceEvent& e : device_->events)
        if (e.kind == test::DeviceEvent::Read) out.push_back(e.maximum);
    if (!device_) out = printer_.tcp.script.receiveMaxima;
    return out;
  }

 private:
  void AddReply(const std::string& piece) {
    if (piece.empty()) return;  // an empty piece is no read's reply
    stream_ += piece;
    (device_ ? device_->replies : printer_.tcp.script.replies).push_back(piece);
  }

  test::FakePrinter printer_;
  std::shared_ptr<test::DeviceScript> device_;  // none for Ethernet
  PortKind kind_ = PortKind::Serial;
  std::string stream_;
  size_t mark_ = 0;

  size_t Consumed() const { return stream_.size() - Unread().size(); }
};

}  // namespace tagwright::fuzz
