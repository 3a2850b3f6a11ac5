#pragma once
// The progress bar of a transfer that blocks the window: its value follows
// every piece, but it is painted at most every PAINT_INTERVAL_MS, so that
// painting stays a small part of each piece's time. No input is handled
// meanwhile; only the bar is drawn.
#include <cstdint>

class QProgressBar;

namespace tagwright {

class Clock;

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
