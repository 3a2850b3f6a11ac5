#include "download/core/image_jobs.h"

#include "download/core/image_commands.h"
#include "download/core/piece_plan.h"
#include "port/bulk_transfer.h"
#include "port/printer_port.h"

namespace tagwright {
namespace {

ImageCommandResult Command(PrinterPort& port, const std::string& bytes) {
  return port.Send(bytes) ? ImageCommandResult::Sent : ImageCommandResult::NotDelivered;
}

}  // namespace

TransferOutcome StoreImage(PrinterPort& port, PieceReader& reader, int64_t size, const std::string& name,
                           DownloadNotices& notices, TransferWatch* watch) {
  TransferOutcome outcome;
  {
    BulkTransfer transfer(port);
    if (WriteAll(port, ImageStoreHeader(size, name))) {
      outcome = SendPieces(
          port, reader, PlanPieces(size, PCX_PIECE_SIZE),
          [watch](int64_t pieces) {
            if (watch) watch->Progress(pieces * PCX_PIECE_SIZE);
          },
          [watch] { return watch && watch->CancelRequested(); });
      if (outcome.completed) outcome.completed = WriteAll(port, ImageStoreTrailer(name)) && transfer.Finish();
    }
  }
  TellTransferEnd(notices, outcome, PCX_DOWNLOAD_COMPLETED_TEXT, PcxDownloadCancelledText(outcome.sent, size),
                  PcxDownloadFailureText(outcome.sent, size));
  return outcome;
}

ImageCommandResult RecallImage(PrinterPort& port, const std::string& name, const std::string& x, const std::string& y,
                               DownloadNotices& notices) {
  if (name.empty()) {
    notices.Warning(TYPE_IMAGE_NAME_TEXT);
    return ImageCommandResult::NoName;
  }
  return Command(port, ImageRecallCommand(x, y, name));
}

ImageCommandResult DeleteImage(PrinterPort& port, const std::string& name, DownloadNotices& notices) {
  if (name.empty()) {
    notices.Warning(TYPE_IMAGE_NAME_TEXT);
    return ImageCommandResult::NoName;
  }
  return Command(port, ImageDeleteCommand(name));
}

ImageCommandResult DeleteAllImages(PrinterPort& port) { return Command(port, IMAGE_DELETE_ALL_COMMAND); }

ImageCommandResult RequestImageInformation(PrinterPort& port) { return Command(port, IMAGE_INFORMATION_COMMAND); }

}  // namespace tagwright
