/*
 * Builds the dialog around a tab host whose two pages share one port, sensing page first as in
 * PageIndex, and takes the close button from the shared tab layout helper.
 */
#include "calibration/calibration_manager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/manual_calibration_page.h"
#include "calibration/sensing_page.h"
#include "ui/tab_page_host.h"

namespace tagwright {

CalibrationManager::CalibrationManager(PrinterPort& port, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Manual Calibration"));
  host_ = new ui::TabPageHost(ui::TabPageHost::Switching::FollowSelection, this);
  sensing_ = new SensingPage(port);
  manual_ = new ManualCalibrationPage(port);
  // Keep these calls in PageIndex order, so that the enum values still match the tab positions.
  host_->AddPage(QStringLiteral("F/W Ver. 1.39 or Later"), sensing_);
  host_->AddPage(QStringLiteral("F/W Ver. less than 1.39"), manual_);

  closeButton_ = ui::LayOutTabWindow(this, host_, QStringLiteral("CLOSE"));
}

}  // namespace tagwright
