#pragma once
// The progress bar of a transfer that blocks the window: its value follows
// every piece, but it is painted at most every PAINT_INTERVAL_MS, so that
// painting stays a small part of each piece's time. No input is handled
// meanwhile; only the bar is drawn.
#include <cstdint>

class QProgressBar;

namespace tagwright {

class Clock;

// The bar's range for a transfer: 0 to the number of whole pieces, one
// step a piece. Qt draws a range of 0 to 0 as a busy bar, full and moving;
// with no whole piece the range is 0 to 1, so the bar, which never steps,
// stays empty.
void SetPieceRange(QProgressBar* bar, int wholePieces);

class TransferProgress {
 public:
  static constexpr int PAINT_INTERVAL_MS = 50;

  // Paints the bar at its start value at once.
  TransferProgress(QProgressBar* bar, Clock& clock);
  // Leaves the bar at 0, painted.
  ~TransferProgress();
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  void Show(int64_t piecesDone);

 private:
  void Paint();

  QProgressBar* bar_;
  Clock& clock_;
  int64_t lastPaintMs_ = 0;
};

}  // namespace tagwright
