#include "download/core/file_transfer.h"

#include "download/core/piece_plan.h"
#include "port/bulk_transfer.h"
#include "port/printer_port.h"

namespace tagwright {

TransferOutcome TransferFile(PrinterPort& port, PieceReader& reader, int64_t size,
                             const std::function<void(int64_t)>& onProgress) {
  BulkTransfer transfer(port, FILE_TRANSFER_TIMEOUTS);
  const int64_t pieceSize = FileTransferPieceSize(port.GetKind());
  auto progress = [&](int64_t pieces) {
    if (onProgress) onProgress(pieces * pieceSize);
  };
  TransferOutcome outcome = size >= 0 ? SendPieces(port, reader, PlanPieces(size, pieceSize), progress)
                                      : SendPieceStream(port, reader, pieceSize, progress);
  // A printer that resets the last write's connection may have dropped its
  // bytes: they are not counted.
  if (outcome.completed && !transfer.Finish()) {
    outcome.completed = false;
    outcome.sent -= outcome.lastWrite;
  }
  return outcome;
}

}  // namespace tagwright
