#pragma once
// "Check Printer Status": the printer's four status queries, one page
// each. Opening the window or choosing a tab sends nothing.
#include <QDialog>

class QPushButton;

namespace tagwright {

class PrinterPort;
namespace ui {
class TabPageHost;
}
class StatusPage;

class PrinterStatusWindow : public QDialog {
  Q_OBJECT
 public:
  enum PageIndex { CP_PAGE, CU_PAGE, EE_PAGE, CPS_PAGE, PAGE_COUNT };

  explicit PrinterStatusWindow(PrinterPort& port, QWidget* parent = nullptr);

  ui::TabPageHost* Host() const { return host_; }
  StatusPage* Page(int index) const { return pages_[index]; }
  QPushButton* CloseButton() const { return closeButton_; }

 private:
  ui::TabPageHost* host_;
  StatusPage* pages_[PAGE_COUNT];
  QPushButton* closeButton_;
};

}  // namespace tagwright
