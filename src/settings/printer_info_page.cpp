#include "settings/printer_info_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "port/printer_port.h"
#include "settings/core/settings_commands.h"
#include "settings/core/settings_operations.h"
#include "ui/builder_widgets.h"
#include "ui/page_controls.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

PrinterInfoPage::PrinterInfoPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Printer Information"), this);
  auto* form = new QFormLayout(group);
  const char* labels[4] = {"Model Name :", "Model Type :", "Firmware Version :", "TPH Temperature :"};
  for (size_t r = 0; r < fields_.size(); ++r) {
    QLineEdit* field = ui::NewValueField(group);
    field->setAlignment(Qt::AlignRight);
    form->addRow(ui::NewLabel(group, QString::fromLatin1(labels[r]), field), field);
    fields_[r] = field;
  }

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  // Named, and showing its figure, so that it reads and looks as the
  // progress of Get rather than as an empty field.
  progress_->setFormat(QStringLiteral("%p%"));
  progress_->setTextVisible(true);
  progress_->setAccessibleName(QStringLiteral("Get progress"));
  getButton_ = new QPushButton(QStringLiteral("Get"), this);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(progress_, 1);
  bottom->addWidget(getButton_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(bottom);
  layout->addStretch(1);

  // The identity texts keep the line end they came with; it is not drawn.
  exchange_.ReceivedText(fields_[0], &values_.modelName);
  exchange_.ReceivedText(fields_[1], &values_.modelType);
  exchange_.ReceivedText(fields_[2], &values_.firmwareVersion);
  exchange_.ReceivedText(fields_[3], &values_.headTemperature);

  connect(getButton_, &QPushButton::clicked, this, &PrinterInfoPage::Get);
}

void PrinterInfoPage::Get() {
  ui::StepProgress(progress_, PROGRESS_STEP);
  values_ = PrinterInfoValues{};
  exchange_.Show();
  RecordedNotices notices;
  std::optional<ui::WaitCursor> busy(std::in_place);
  const PrinterInfo info = GetPrinterInfo(port_, notices, [this] { ui::StepProgress(progress_, PROGRESS_STEP); });
  busy.reset();
  values_.modelName = info.modelName;
  values_.modelType = info.modelType;
  values_.firmwareVersion = info.firmwareVersion;
  values_.headTemperature = info.headTemperature;
  progress_->setValue(100);
  if (info.ok) {
    progress_->setValue(0);
    exchange_.Show();
  }
  ui::BoxNotices boxes(this);
  notices.ReplayTo(boxes);
}

}  // namespace tagwright
