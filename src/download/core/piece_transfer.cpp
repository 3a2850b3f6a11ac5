/*
 * Moves bytes from a PieceReader to the printer port through one buffer of a single piece.
 * SendPieces follows a plan made from a known size, while SendPieceStream finds the end by a piece
 * that comes up short. Both count a piece in the outcome only after its write succeeded, then
 * report progress, then ask about a cancel. An outcome with neither completed nor cancelled set is
 * a failure, and TellTransferEnd words it so.
 */
#include "download/core/piece_transfer.h"

#include <memory>

#include "port/printer_port.h"

namespace tagwright {
namespace {

// Reads until count bytes are in, the file ends or a read fails (failed
// set, when given).
int64_t ReadFull(PieceReader& reader, char* buffer, int64_t count, bool* failed = nullptr) {
  int64_t done = 0;
  while (done < count) {
    const int64_t n = reader.Read(buffer + done, count - done);
    if (n < 0 && failed) *failed = true;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// A length of 0 still goes through Send, which is how the empty last piece is written.
bool WritePiece(PrinterPort& port, const char* data, int64_t length) {
  return port.Send(std::string_view(data, static_cast<size_t>(length)));
}

}  // namespace

// For 12000 bytes in pieces of 5120 it writes 5120, 5120 and 1760; for 10240 it writes two whole
// pieces and an empty one.
TransferOutcome SendPieces(PrinterPort& port, PieceReader& reader, const PiecePlan& plan,
                           const std::function<void(int64_t)>& onPiece, const CancelCheck& cancelled) {
  TransferOutcome outcome;
  const std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(plan.pieceSize)]);
  for (int64_t piece = 0; piece < plan.wholePieces; ++piece) {
    if (ReadFull(reader, buffer.get(), plan.pieceSize) != plan.pieceSize) return outcome;
    if (!WritePiece(port, buffer.get(), plan.pieceSize)) return outcome;
    outcome.sent += plan.pieceSize;
    outcome.lastWrite = plan.pieceSize;
    if (onPiece) onPiece(piece + 1);
    // Also asked after the final whole piece, so a cancel there leaves out the last write even
    // when that would be empty.
    if (cancelled && cancelled()) {
      outcome.cancelled = true;
      return outcome;
    }
  }
  if (ReadFull(reader, buffer.get(), plan.lastPiece) != plan.lastPiece) return outcome;
  if (!WritePiece(port, buffer.get(), plan.lastPiece)) return outcome;
  outcome.sent += plan.lastPiece;
  outcome.lastWrite = plan.lastPiece;
  outcome.completed = true;
  return outcome;
}

TransferOutcome SendPieceStream(PrinterPort& port, PieceReader& reader, int64_t pieceSize,
                                const std::function<void(int64_t)>& onPiece, const CancelCheck& cancelled) {
  TransferOutcome outcome;
  const std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(pieceSize)]);
  for (int64_t piece = 0;; ++piece) {
    bool failed = false;
    const int64_t got = ReadFull(reader, buffer.get(), pieceSize, &failed);
    // Tested before the short piece is looked at: a read error also gives a short count and would
    // otherwise pass for the end of the data.
    if (failed) return outcome;
    if (!WritePiece(port, buffer.get(), got)) return outcome;
    outcome.sent += got;
    outcome.lastWrite = got;
    // A short piece, empty or not, is the last write, so it brings no progress call and no cancel
    // question.
    if (got < pieceSize) break;
    if (onPiece) onPiece(piece + 1);
    if (cancelled && cancelled()) {
      outcome.cancelled = true;
      return outcome;
    }
  }
  outcome.completed = true;
  return outcome;
}

void TellTransferEnd(DownloadNotices& notices, const TransferOutcome& outcome, const std::string& completedText,
                     const std::string& cancelledText, const std::string& failedText) {
  if (outcome.completed)
    notices.Information(completedText);
  else
    notices.Warning(outcome.cancelled ? cancelledText : failedText);
}

bool WriteAll(PrinterPort& port, const std::string& bytes) {
  return WritePiece(port, bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace tagwright
