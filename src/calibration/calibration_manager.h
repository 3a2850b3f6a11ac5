#pragma once
// "Manual Calibration": the sensor calibration window, one page per
// firmware generation. Opening it, or switching pages, sends nothing.
#include <QDialog>

class QPushButton;

namespace tagwright {

class PrinterPort;
namespace ui {
class TabPageHost;
}
class SensingPage;
class ManualCalibrationPage;

class CalibrationManager : public QDialog {
  Q_OBJECT
 public:
  enum PageIndex { SENSING_PAGE, MANUAL_CALIBRATION_PAGE };

  explicit CalibrationManager(PrinterPort& port, QWidget* parent = nullptr);

  ui::TabPageHost* Host() const { return host_; }
  SensingPage* Sensing() const { return sensing_; }
  ManualCalibrationPage* Manual() const { return manual_; }
  QPushButton* CloseButton() const { return closeButton_; }

 private:
  ui::TabPageHost* host_;
  SensingPage* sensing_;
  ManualCalibrationPage* manual_;
  QPushButton* closeButton_;
};

}  // namespace tagwright
