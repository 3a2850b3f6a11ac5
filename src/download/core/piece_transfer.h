#pragma once
// Sends a file to the printer piece by piece as it is read: one piece is
// read, written, then the next, so memory stays one piece whatever the
// file's size. The transfer stops at the first write that does not
// deliver all its bytes and at a file that yields less than its size.
#include <cstdint>
#include <functional>
#include <string>

#include "download/core/piece_plan.h"

namespace tagwright {

class PrinterPort;

// Where the bytes come from (the chosen file).
class PieceReader {
 public:
  virtual ~PieceReader() = default;
  // Up to count bytes; 0 at the end, -1 on a read error.
  virtual int64_t Read(char* buffer, int64_t count) = 0;
};

struct TransferOutcome {
  bool completed = false;  // every write delivered
  bool cancelled = false;  // stopped after a piece because the user asked
  int64_t sent = 0;        // bytes of the file that reached the printer
  int64_t lastWrite = 0;   // bytes of the last write delivered, within sent
};

// Asked after each whole piece that was delivered: true stops the transfer
// there, as cancelled.
using CancelCheck = std::function<bool()>;

// Follows a transfer as it runs: told the bytes delivered after each whole
// piece, and asked then whether to stop.
class TransferWatch {
 public:
  virtual ~TransferWatch() = default;
  virtual void Progress(int64_t bytesSent) { (void)bytesSent; }
  virtual bool CancelRequested() { return false; }
};

// How a download job tells the user its end, in the windows' words.
class DownloadNotices {
 public:
  virtual ~DownloadNotices() = default;
  virtual void Information(const std::string& text) = 0;
  virtual void Warning(const std::string& text) = 0;
};

// Writes the plan's whole pieces and then its last piece (also when it is
// empty), exactly plan.size bytes in all: bytes beyond the size are never
// read. After each whole piece that was delivered calls onPiece with the
// number of pieces done. A piece the file cannot fill is not sent.
TransferOutcome SendPieces(PrinterPort& port, PieceReader& reader, const PiecePlan& plan,
                           const std::function<void(int64_t piecesDone)>& onPiece = {},
                           const CancelCheck& cancelled = {});

// The same pieces for a reader of unknown length: whole pieces while the
// reader fills them, then what remains as the last write (empty when the
// reader ended on a piece boundary), as SendPieces does for a file of the
// length that came. A read error sends nothing further.
TransferOutcome SendPieceStream(PrinterPort& port, PieceReader& reader, int64_t pieceSize,
                                const std::function<void(int64_t piecesDone)>& onPiece = {},
                                const CancelCheck& cancelled = {});

// Tells the end of a transfer: completed as information, else the text of
// a cancel or a failure as a warning.
void TellTransferEnd(DownloadNotices& notices, const TransferOutcome& outcome, const std::string& completedText,
                     const std::string& cancelledText, const std::string& failedText);

// Writes bytes and tells whether all of them were delivered.
bool WriteAll(PrinterPort& port, const std::string& bytes);

}  // namespace tagwright
