#pragma once
// The job of "File Transfer": the bytes of one file, unchanged, in the
// pieces of the connection's kind, with the port kept open for all of them
// and the transfer's write time-outs on serial; the connection is as it was
// afterwards. The window and the command line both run it.
#include <cstdint>
#include <functional>

#include "download/core/piece_transfer.h"
#include "platform/port_devices.h"

namespace tagwright {

class PrinterPort;

// A piece can take seconds on a serial line while the printer holds CTS low.
inline constexpr CommTimeouts FILE_TRANSFER_TIMEOUTS{0, 1, 20000, 1, 20000};

// Sends size bytes from reader. A size below 0 streams the reader to its
// end (standard input): the pieces are the same as for a file of the
// length that came. onProgress, when given, is told the bytes delivered
// after each whole piece.
TransferOutcome TransferFile(PrinterPort& port, PieceReader& reader, int64_t size,
                             const std::function<void(int64_t bytesSent)>& onProgress = {});
// The same, followed by watch, which may stop it after a piece.
TransferOutcome TransferFile(PrinterPort& port, PieceReader& reader, int64_t size, TransferWatch& watch);

inline constexpr const char* FILE_TRANSFER_COMPLETED_TEXT = "Binary file download is completed.";

// The window's job: TransferFile of a file of size bytes, then its end told
// through notices: the completion, or how many bytes went of a transfer
// that failed or was cancelled.
TransferOutcome RunFileTransfer(PrinterPort& port, PieceReader& reader, int64_t size, DownloadNotices& notices,
                                TransferWatch* watch = nullptr);

}  // namespace tagwright
