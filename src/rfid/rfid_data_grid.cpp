/*
 * Lays out numbered line edits and works out where the focus goes when one fills up. Entry boxes
 * start disabled, so the owner sets a length with SetCharsPerBox and opens a range with
 * EnableOnly. Typing emits BoxEdited, but the focus moves when MoveFocusIfFull is called, which
 * asks FocusTargetAfter for the next widget.
 */
#include "rfid/rfid_data_grid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/widgets.h"

namespace tagwright {

RfidDataGrid::RfidDataGrid(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
  const int count = kind == WRITE_BUILDER ? RFID_BUILDER_BOXES : RFID_WINDOW_BOXES;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(1);
  const int width = fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 14;
  for (int k = 1; k <= count; ++k) {
    auto* box = new QLineEdit(this);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(width);
    box->setAccessibleDescription(kind == READ_WINDOW ? QStringLiteral("Data read, block %1").arg(k - 1)
                                                      : QStringLiteral("Data box"));
    if (kind == READ_WINDOW) {
      box->setReadOnly(true);
    } else {
      box->setEnabled(false);
      // textEdited fires for typing but not for setText, so filling boxes from code emits nothing.
      connect(box, &QLineEdit::textEdited, this, [this, k] { emit BoxEdited(k); });
    }
    // Labels and boxes take alternate rows: box 13 gives row 2, column 0, with its label there and
    // the box in row 3.
    const int row = (k - 1) / PER_ROW * 2;
    const int col = (k - 1) % PER_ROW;
    auto* label = ui::NewLabel(this, QString::number(k), box);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, row, col, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(box, row + 1, col);
    boxes_.push_back(box);
  }
  for (size_t i = 1; i < boxes_.size(); ++i) QWidget::setTabOrder(boxes_[i - 1], boxes_[i]);
}

void RfidDataGrid::SetCharsPerBox(int chars) {
  charsPerBox_ = chars;
  // 32767 is Qt's default maximum, so 0 lifts the limit; a smaller limit cuts longer text already
  // in a box.
  for (QLineEdit* box : boxes_) box->setMaxLength(chars > 0 ? chars : 32767);
}

void RfidDataGrid::EnableOnly(RfidBoxRange range) {
  for (int k = 1; k <= BoxCount(); ++k) Box(k)->setEnabled(k >= range.first && k <= range.last);
}

void RfidDataGrid::DisableAll() {
  for (QLineEdit* box : boxes_) box->setEnabled(false);
}

void RfidDataGrid::SetFocusButtons(QWidget* writeButton, QWidget* setDataButton) {
  writeButton_ = writeButton;
  setDataButton_ = setDataButton;
}

QWidget* RfidDataGrid::FocusTargetAfter(int k) const {
  if (kind_ == READ_WINDOW || k < 1 || k > BoxCount()) return nullptr;
  // The bound is tested first because Box does no range check of its own.
  const bool nextEnabled = k < BoxCount() && Box(k + 1)->isEnabled();
  const RfidFocusMove move = RfidFocusAfterFull(
      kind_ == WRITE_WINDOW ? RfidGridKind::WriteWindow : RfidGridKind::WriteBuilder, k, nextEnabled);
  switch (move.target) {
    case RfidFocusMove::BOX: return move.box <= BoxCount() ? Box(move.box) : nullptr;
    case RfidFocusMove::WRITE_BUTTON: return writeButton_;
    case RfidFocusMove::SET_DATA_BUTTON: return setDataButton_;
    case RfidFocusMove::STAY: return nullptr;
  }
  return nullptr;
}

QWidget* RfidDataGrid::MoveFocusIfFull(int k) {
  // Without the test for 0, an empty box would count as full.
  if (k < 1 || k > BoxCount() || charsPerBox_ <= 0) return nullptr;
  if (Box(k)->text().size() != charsPerBox_) return nullptr;
  QWidget* target = FocusTargetAfter(k);
  lastFocusRequest_ = target;
  if (target) target->setFocus(Qt::TabFocusReason);
  return target;
}

}  // namespace tagwright
