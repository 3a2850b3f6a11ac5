/*
 * Runs the visible side of a transfer: progress bar, figures line, Cancel button and the notices
 * held back until it is over. A TransferProgress takes over the controls when constructed and
 * gives them back when destroyed, so its lifetime has to span the transfer. Each Progress call
 * stores the new count, but painting and event handling happen only once the paint interval has
 * passed. A click on Cancel merely sets a flag, which the transfer has to ask for.
 */
#include "download/transfer_progress.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <limits>

#include "platform/clock.h"
#include "ui/builder_widgets.h"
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

TransferParts MakeTransferParts(QWidget* parent) {
  TransferParts parts;
  parts.bar = new QProgressBar(parent);
  parts.bar->setTextVisible(false);
  ui::NameControl(parts.bar, QStringLiteral("Progress"));
  parts.figures = new ui::ValueLabel(QStringLiteral("Bytes sent"), parent);
  parts.cancel = ui::NewButton(parent, QStringLiteral("Cancel"));
  // In a QDialog, Enter can press an auto-default button; this keeps Enter from cancelling.
  parts.cancel->setAutoDefault(false);
  parts.cancel->setEnabled(false);
  return parts;
}

void SetPieceRange(QProgressBar* bar, int wholePieces) { bar->setRange(0, wholePieces > 0 ? wholePieces : 1); }

std::string TransferFiguresText(int64_t sent, int64_t total, int64_t elapsedMs) {
  std::string text = std::to_string(sent) + " of " + std::to_string(total) + " bytes sent";
  // Multiplying before dividing keeps the whole percentage: 12288 * 100 / 40960 = 30, where 12288
  // / 40960 would be 0.
  if (total > 0) text += " (" + std::to_string(sent * 100 / total) + " %)";
  if (elapsedMs > 0) text += ", " + std::to_string(sent / elapsedMs) + " kB/s";  // bytes a ms: kB a second
  return text;
}

TransferProgress::TransferProgress(const TransferParts& parts, Clock& clock, int64_t total, int64_t pieceSize)
    : parts_(parts), clock_(clock), total_(total), pieceSize_(pieceSize > 0 ? pieceSize : 1) {
  startMs_ = clock_.NowMs();
  parts_.bar->setValue(0);
  parts_.figures->SetValue(ui::FromBytes(TransferFiguresText(0, total_, 0)));
  // A disabled widget can't take the focus, so Cancel is enabled first, and the old focus is noted
  // before it moves.
  parts_.cancel->setEnabled(true);
  focusBefore_ = QApplication::focusWidget();
  parts_.cancel->setFocus();
  QObject::connect(parts_.cancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
  qApp->installEventFilter(this);
  Paint();
  // The bar would repaint itself at every visible change; it waits for the
  // interval instead.
  parts_.bar->setUpdatesEnabled(false);
}

TransferProgress::~TransferProgress() {
  qApp->removeEventFilter(this);
  // A widget with updates disabled ignores repaint, so they are enabled before the final repaint
  // at the end.
  parts_.bar->setUpdatesEnabled(true);
  parts_.bar->setValue(0);
  parts_.figures->SetValue(ui::FromBytes(TransferFiguresText(sent_, total_, clock_.NowMs() - startMs_)));
  parts_.cancel->setEnabled(false);
  // The QPointer turns null if that widget was destroyed in the meantime.
  if (focusBefore_) focusBefore_->setFocus();
  parts_.bar->repaint();
}

void TransferProgress::Progress(int64_t bytesSent) {
  sent_ = bytesSent;
  const int64_t pieces = bytesSent / pieceSize_;
  const int64_t most = std::numeric_limits<int>::max();
  // The bar counts in int, so the number of pieces is capped at the largest int before the cast.
  parts_.bar->setValue(static_cast<int>(pieces < most ? pieces : most));
  // Returning here also skips processEvents, so a click on Cancel may wait for the next call after
  // the interval.
  if (clock_.NowMs() - lastPaintMs_ < PAINT_INTERVAL_MS) return;
  parts_.figures->SetValue(ui::FromBytes(TransferFiguresText(sent_, total_, clock_.NowMs() - startMs_)));
  parts_.bar->setUpdatesEnabled(true);
  Paint();
  parts_.bar->setUpdatesEnabled(false);
  // Paints, assistive technology's questions and a press of Cancel; the
  // filter drops every other input.
  QApplication::processEvents();
}

// Installed on the application, this sees the events of its objects before they do; returning true
// drops an event.
bool TransferProgress::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu: return watched != parts_.cancel;
    case QEvent::Close: return true;  // no window closes under a transfer
    default: return false;
  }
}

void TransferProgress::Paint() {
  parts_.bar->repaint();
  // Taken after the repaint, so a slow paint doesn't use up the interval that follows it.
  lastPaintMs_ = clock_.NowMs();
}

}  // namespace tagwright
