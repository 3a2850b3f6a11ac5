/*
 * Creates one StatusPage for each status query, adds them to a tab host in PageIndex order under
 * the tab captions of their queries, and completes the dialog with a close button.
 */
#include "calibration/printer_status_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibration/status_page.h"
#include "ui/tab_page_host.h"

namespace tagwright {

PrinterStatusWindow::PrinterStatusWindow(PrinterPort& port, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Check Printer Status"));
  host_ = new ui::TabPageHost(ui::TabPageHost::Switching::FollowSelection, this);
  // The array has no initial values, so each index needs its page before the loop below reads it.
  pages_[CP_PAGE] = new StatusPage(port, STATUS_CP);
  pages_[CU_PAGE] = new StatusPage(port, STATUS_CU);
  pages_[EE_PAGE] = new StatusPage(port, STATUS_EE);
  pages_[CPS_PAGE] = new StatusPage(port, STATUS_CPS);
  for (StatusPage* page : pages_) host_->AddPage(QString::fromLatin1(StatusQueryOf(page->Query()).tab), page);

  closeButton_ = ui::LayOutTabWindow(this, host_, QStringLiteral("CLOSE"));
}

}  // namespace tagwright
