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
  if (size >= 0) return SendPieces(port, reader, PlanPieces(size, pieceSize), progress);
  return SendPieceStream(port, reader, pieceSize, progress);
}

}  // namespace tagwright
