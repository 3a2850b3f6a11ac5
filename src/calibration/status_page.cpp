/*
 * Lays out one box for each caption of the query's description and a button that runs Test. Test
 * sends the query and passes the decoded states to ShowBoxes, which matches them to the boxes by
 * position, so captions and decoded states must keep the same order.
 */
#include "calibration/status_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "calibration/core/calibration_operations.h"
#include "port/printer_port.h"
#include "ui/page_controls.h"
#include "ui/services.h"

namespace tagwright {

StatusPage::StatusPage(PrinterPort& port, StatusQuery query, QWidget* parent)
    : QWidget(parent), port_(port), query_(query) {
  const StatusQueryInfo& info = StatusQueryOf(query);
  auto* group = new QGroupBox(QString::fromLatin1(info.group), this);
  auto* grid = new QGridLayout(group);
  // Long lists run in two columns.
  const int rows =
      info.boxes.size() > 10 ? static_cast<int>((info.boxes.size() + 1) / 2) : static_cast<int>(info.boxes.size());
  for (size_t i = 0; i < info.boxes.size(); ++i) {
    auto* box = new StatusBox(QString::fromLatin1(info.boxes[i]), group);
    box->setAccessibleDescription(QString::fromLatin1(info.group));
    // Boxes fill downwards: 11 of them give (11 + 1) / 2 = 6 rows, so index 6 starts the second
    // column. An empty list never enters the loop, so rows = 0 is not divided by.
    grid->addWidget(box, static_cast<int>(i) % rows, static_cast<int>(i) / rows);
    boxes_.push_back(box);
  }
  test_ = new QPushButton(QString::fromLatin1(info.button), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(test_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  layout->addStretch(1);
  connect(test_, &QPushButton::clicked, this, &StatusPage::Test);
}

void StatusPage::ShowBoxes(const std::vector<bool>& states) {
  // Boxes beyond the end of states are cleared, and surplus states are ignored.
  for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(i < states.size() && states[i]);
}

std::vector<QString> StatusPage::Checked() const {
  std::vector<QString> out;
  for (StatusBox* b : boxes_)
    if (b->isChecked()) out.push_back(b->text());
  return out;
}

void StatusPage::Test() {
  std::optional<ui::WaitCursor> busy(std::in_place);
  ui::BusyBoxNotices notices(this, busy);
  const std::optional<StatusCheck> check = RunStatusCheck(port_, query_, notices);
  // Without a result the boxes keep what they showed before.
  if (check) ShowBoxes(check->boxes);
}

}  // namespace tagwright
