#include "download/transfer_progress.h"

#include <QProgressBar>
#include <limits>

#include "platform/clock.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

void WindowNotices::Show() {
  for (const auto& [warning, text] : held_) {
    if (warning)
      ui::ShowWarning(owner_, ui::FromBytes(text));
    else
      ui::ShowInformation(owner_, ui::FromBytes(text));
  }
  held_.clear();
}

void SetPieceRange(QProgressBar* bar, int wholePieces) { bar->setRange(0, wholePieces > 0 ? wholePieces : 1); }

TransferProgress::TransferProgress(QProgressBar* bar, Clock& clock) : bar_(bar), clock_(clock) {
  bar_->setValue(0);
  Paint();
  // The bar would repaint itself at every visible change; it waits for the
  // interval instead.
  bar_->setUpdatesEnabled(false);
}

TransferProgress::~TransferProgress() {
  bar_->setUpdatesEnabled(true);
  bar_->setValue(0);
  bar_->repaint();
}

void TransferProgress::Show(int64_t piecesDone) {
  const int64_t most = std::numeric_limits<int>::max();
  bar_->setValue(static_cast<int>(piecesDone < most ? piecesDone : most));
  if (clock_.NowMs() - lastPaintMs_ >= PAINT_INTERVAL_MS) {
    bar_->setUpdatesEnabled(true);
    Paint();
    bar_->setUpdatesEnabled(false);
  }
}

void TransferProgress::Paint() {
  bar_->repaint();
  lastPaintMs_ = clock_.NowMs();
}

}  // namespace tagwright
