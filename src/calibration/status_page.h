#pragma once
// One page of the status window: a group of check boxes that display the
// decoded reply of one status query, and the button that sends it.
#include <QCheckBox>
#include <QWidget>
#include <vector>

#include "calibration/core/status_decoders.h"

class QPushButton;

namespace tagwright {

class PrinterPort;

// A check box that only displays a state: a click leaves it as it is.
class StatusBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override {}
};

class StatusPage : public QWidget {
  Q_OBJECT
 public:
  StatusPage(PrinterPort& port, StatusQuery query, QWidget* parent = nullptr);

  // Sends the query and shows the decoded reply; every box clear when no
  // whole reply came.
  void Test();

  StatusQuery Query() const { return query_; }
  int BoxCount() const { return static_cast<int>(boxes_.size()); }
  QCheckBox* Box(int index) const { return boxes_[static_cast<size_t>(index)]; }
  QPushButton* TestButton() const { return test_; }
  // The captions of the checked boxes, in page order.
  std::vector<QString> Checked() const;

 private:
  void ShowBoxes(const std::vector<bool>& states);

  PrinterPort& port_;
  StatusQuery query_;
  std::vector<StatusBox*> boxes_;
  QPushButton* test_;
};

}  // namespace tagwright
