#pragma once
// A transfer of many writes (a file, an image): the port stays open for all
// of them and, on serial, the write time-outs are those of the transfer.
// Everything is put back on every way out, as a scope.
#include <optional>

#include "platform/port_devices.h"

namespace tagwright {

class PrinterPort;

class BulkTransfer {
 public:
  // Keeps the port open (re-opening it) and sets timeouts when given.
  explicit BulkTransfer(PrinterPort& port, std::optional<CommTimeouts> timeouts = std::nullopt);
  // Puts back the normal time-outs (when they were changed), clears the
  // keep-open flag, which closes the port, and re-opens a serial or
  // parallel port, so that the connection is as it was.
  ~BulkTransfer();
  // After the last write: PrinterPort::FinishTransfer. False when the
  // printer reset the connection that carried the last write.
  bool Finish();
  BulkTransfer(const BulkTransfer&) = delete;
  BulkTransfer& operator=(const BulkTransfer&) = delete;

 private:
  PrinterPort& port_;
  bool timeoutsSet_ = false;
};

}  // namespace tagwright
