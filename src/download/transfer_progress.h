#pragma once
// A transfer as the window shows it while it runs: the bar, a line with
// the bytes sent, the percentage and the rate, and a Cancel button that
// stops the transfer after the current piece. The window is painted at most
// every PAINT_INTERVAL_MS, so that painting stays a small part of each
// piece's time, and between pieces it keeps answering assistive technology
// and repainting; input to the rest of the program is dropped meanwhile,
// only the Cancel button takes it.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "download/core/piece_transfer.h"

class QProgressBar;
class QPushButton;
class QWidget;

namespace tagwright {

class Clock;

namespace ui {
class ValueLabel;
}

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

// The controls of a transfer in a window.
struct TransferParts {
  QProgressBar* bar = nullptr;
  ui::ValueLabel* figures = nullptr;  // "12288 of 40960 bytes sent (30 %), 410 kB/s"
  QPushButton* cancel = nullptr;      // enabled while a transfer runs
};
TransferParts MakeTransferParts(QWidget* parent);

// The bar's range for a transfer: 0 to the number of whole pieces, one
// step a piece. Qt draws a range of 0 to 0 as a busy bar, full and moving;
// with no whole piece the range is 0 to 1, so the bar, which never steps,
// stays empty.
void SetPieceRange(QProgressBar* bar, int wholePieces);

// The figures line: bytes sent of total, the percentage, and the rate over
// elapsedMs (left out while no time has passed).
std::string TransferFiguresText(int64_t sent, int64_t total, int64_t elapsedMs);

class TransferProgress : public QObject, public TransferWatch {
 public:
  static constexpr int PAINT_INTERVAL_MS = 50;

  // Paints the bar at its start value at once, enables Cancel and gives it
  // the focus; total is the transfer's size in bytes, pieceSize the bytes of
  // one step of the bar.
  TransferProgress(const TransferParts& parts, Clock& clock, int64_t total, int64_t pieceSize);
  // Leaves the bar at 0, painted, Cancel disabled and input taken again.
  ~TransferProgress() override;
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  void Progress(int64_t bytesSent) override;
  bool CancelRequested() override { return cancelled_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Paint();

  TransferParts parts_;
  Clock& clock_;
  int64_t total_;
  int64_t pieceSize_;
  int64_t startMs_ = 0;
  int64_t lastPaintMs_ = 0;
  int64_t sent_ = 0;
  bool cancelled_ = false;
  QPointer<QWidget> focusBefore_;
};

}  // namespace tagwright
