#include "download/core/file_transfer.h"

#include "download/core/image_commands.h"
#include "download/core/piece_plan.h"
#include "port/bulk_transfer.h"
#include "port/printer_port.h"

namespace tagwright {

namespace {

// Told the bytes after each whole piece; a watch, when there is one, also
// asked whether to stop.
TransferOutcome Transfer(PrinterPort& port, PieceReader& reader, int64_t size,
                         const std::function<void(int64_t)>& onProgress, const CancelCheck& cancelled) {
  BulkTransfer transfer(port, FILE_TRANSFER_TIMEOUTS);
  const int64_t pieceSize = FileTransferPieceSize(port.GetKind());
  auto progress = [&](int64_t pieces) {
    if (onProgress) onProgress(pieces * pieceSize);
  };
  TransferOutcome outcome = size >= 0 ? SendPieces(port, reader, PlanPieces(size, pieceSize), progress, cancelled)
                                      : SendPieceStream(port, reader, pieceSize, progress, cancelled);
  // A printer that resets the last write's connection may have dropped its
  // bytes: they are not counted.
  if (outcome.completed && !transfer.Finish()) {
    outcome.completed = false;
    outcome.sent -= outcome.lastWrite;
  }
  return outcome;
}

}  // namespace

TransferOutcome TransferFile(PrinterPort& port, PieceReader& reader, int64_t size,
                             const std::function<void(int64_t)>& onProgress) {
  return Transfer(port, reader, size, onProgress, {});
}

TransferOutcome TransferFile(PrinterPort& port, PieceReader& reader, int64_t size, TransferWatch& watch) {
  return Transfer(
      port, reader, size, [&watch](int64_t sent) { watch.Progress(sent); },
      [&watch] { return watch.CancelRequested(); });
}

TransferOutcome RunFileTransfer(PrinterPort& port, PieceReader& reader, int64_t size, DownloadNotices& notices,
                                TransferWatch* watch) {
  TransferWatch none;
  const TransferOutcome outcome = TransferFile(port, reader, size, watch ? *watch : none);
  TellTransferEnd(notices, outcome, FILE_TRANSFER_COMPLETED_TEXT, FileTransferCancelledText(outcome.sent, size),
                  FileTransferFailureText(outcome.sent, size));
  return outcome;
}

}  // namespace tagwright
