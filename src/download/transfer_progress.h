#pragma once
// The progress bar of a transfer that blocks the window: its value follows
// every piece, but it is painted at most every PAINT_INTERVAL_MS, so that
// painting stays a small part of each piece's time. No input is handled
// meanwhile; only the bar is drawn.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "download/core/piece_transfer.h"

class QProgressBar;
class QWidget;

namespace tagwright {

class Clock;

// The bar's range for a transfer: 0 to the number of whole pieces, one
// step a piece. Qt draws a range of 0 to 0 as a busy bar, full and moving;
// with no whole piece the range is 0 to 1, so the bar, which never steps,
// stays empty.
void SetPieceRange(QProgressBar* bar, int wholePieces);

// A job's notices as the window's message boxes, shown when Show is
// called or the notices end, so that a box never opens while a transfer's
// bar is still held.
class WindowNotices : public DownloadNotices {
 public:
  explicit WindowNotices(QWidget* owner) : owner_(owner) {}
  ~WindowNotices() override { Show(); }
  WindowNotices(const WindowNotices&) = delete;
  WindowNotices& operator=(const WindowNotices&) = delete;
  void Information(const std::string& text) override { held_.push_back({false, text}); }
  void Warning(const std::string& text) override { held_.push_back({true, text}); }
  void Show();

 private:
  QWidget* owner_;
  std::vector<std::pair<bool, std::string>> held_;  // warning?, text
};

class TransferProgress : public TransferWatch {
 public:
  static constexpr int PAINT_INTERVAL_MS = 50;

  // Paints the bar at its start value at once.
  TransferProgress(QProgressBar* bar, Clock& clock);
  // Leaves the bar at 0, painted.
  ~TransferProgress();
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  void Show(int64_t piecesDone);
  // A transfer's bytes, in pieces of pieceSize on the bar.
  void SetPieceSize(int64_t pieceSize) { pieceSize_ = pieceSize > 0 ? pieceSize : 1; }
  void Progress(int64_t bytesSent) override { Show(bytesSent / pieceSize_); }

 private:
  void Paint();

  QProgressBar* bar_;
  Clock& clock_;
  int64_t lastPaintMs_ = 0;
  int64_t pieceSize_ = 1;
};

}  // namespace tagwright
