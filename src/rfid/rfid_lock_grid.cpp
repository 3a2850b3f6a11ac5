/*
 * Builds the check boxes for the lock flags and stores them by payload index. Bind then joins box
 * i to flag i of a payload, after which the exchange carries the checks both ways. The grid itself
 * keeps no copy of the flags.
 */
#include "rfid/rfid_lock_grid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "ui/exchange.h"

namespace tagwright {

namespace {
struct ColumnHead {
  const char* top;
  const char* bottom;
};
// The order must follow the payload's column numbers, since the same c picks the heading and the
// flag.
constexpr ColumnHead HEADS[RfidLockPayload::COLUMNS] = {
    {"Kill", "Pass"}, {"Acess", "Pass"}, {"EPC", "Memory"}, {"TID", "Memory"}, {"User", "Memory"}};
constexpr const char* ROWS[RfidLockPayload::ROWS] = {"Mask", "Action"};
}  // namespace

RfidLockGrid::RfidLockGrid(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  for (int c = 0; c < RfidLockPayload::COLUMNS; ++c) {
    auto* head =
        new QLabel(QStringLiteral("%1\n%2").arg(QLatin1String(HEADS[c].top), QLatin1String(HEADS[c].bottom)), this);
    head->setAlignment(Qt::AlignCenter);
    // Column 0 holds the row names, so a heading spans two columns from 1 + c * 2: for "EPC", c =
    // 2 gives columns 5 and 6.
    grid->addWidget(head, 0, 1 + c * 2, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
  }
  for (int r = 0; r < RfidLockPayload::ROWS; ++r) {
    grid->addWidget(new QLabel(QLatin1String(ROWS[r]), this), 1 + r, 0);
    for (int c = 0; c < RfidLockPayload::COLUMNS; ++c) {
      for (int b = 0; b < RfidLockPayload::BOXES; ++b) {
        auto* box = new QCheckBox(this);
        // The boxes have no caption of their own: their row, column and bit name them.
        box->setAccessibleName(
            QStringLiteral("%1 %2 %3 %4")
                .arg(QLatin1String(ROWS[r]), QLatin1String(HEADS[c].top), QLatin1String(HEADS[c].bottom),
                     b == RfidLockPayload::LOCK ? QStringLiteral("lock") : QStringLiteral("permalock")));
        grid->addWidget(box, 1 + r, 1 + c * 2 + b, Qt::AlignHCenter);
        // FlagIndex decides the slot, which is what lets Bind and the tab order use a plain index.
        boxes_[static_cast<size_t>(RfidLockPayload::FlagIndex(r, c, b))] = box;
      }
    }
  }
  for (size_t i = 1; i < boxes_.size(); ++i) QWidget::setTabOrder(boxes_[i - 1], boxes_[i]);
}

// The exchange gets the address of each flag, so the payload must stay in place while the exchange
// is in use.
void RfidLockGrid::Bind(ui::DataExchange& exchange, RfidLockPayload& payload) {
  for (int i = 0; i < RfidLockPayload::FLAG_COUNT; ++i)
    exchange.Check(boxes_[static_cast<size_t>(i)], &payload.flags[static_cast<size_t>(i)]);
}

void RfidLockGrid::SetBoxesEnabled(bool enabled) {
  for (QCheckBox* box : boxes_) box->setEnabled(enabled);
}

}  // namespace tagwright
