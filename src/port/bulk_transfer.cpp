/*
 * Brackets a run of writes: the constructor sets the port up for it and the destructor undoes
 * that.
 */
#include "port/bulk_transfer.h"

#include "port/printer_port.h"

namespace tagwright {

BulkTransfer::BulkTransfer(PrinterPort& port, std::optional<CommTimeouts> timeouts) : port_(port) {
  port_.SetKeepOpen(true);
  if (timeouts) {
    port_.SetTimeouts(*timeouts);
    timeoutsSet_ = true;
  }
}

bool BulkTransfer::Finish() { return port_.FinishTransfer(); }

BulkTransfer::~BulkTransfer() {
  // The time-outs go back while keep-open is still set, before the call that closes the port.
  if (timeoutsSet_) port_.SetTimeouts(NORMAL_COMM_TIMEOUTS);
  port_.SetKeepOpen(false);
  if (port_.GetKind() == PortKind::Serial || port_.GetKind() == PortKind::Parallel) port_.Open();
}

}  // namespace tagwright
