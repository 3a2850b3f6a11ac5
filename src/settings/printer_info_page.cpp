#include "settings/printer_info_page.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "ui/page_controls.h"
#include "settings/core/settings_commands.h"
#include "port/settings_exchange.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

PrinterInfoPage::PrinterInfoPage(PrinterPort& port, QWidget* parent) : QWidget(parent), port_(port), exchange_(this) {
  auto* group = new QGroupBox(QStringLiteral("Printer Information"), this);
  auto* form = new QFormLayout(group);
  const char* labels[4] = {"Model Name :", "Model Type :", "Firmware Version :", "TPH Temperature :"};
  for (size_t r = 0; r < fields_.size(); ++r) {
    auto* field = new QLineEdit(group);
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignRight);
    form->addRow(ui::MakeLabel(QString::fromLatin1(labels[r]), field, group), field);
    fields_[r] = field;
  }

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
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
  StepProgress(progress_, PROGRESS_STEP);
  values_ = PrinterInfoValues{};
  exchange_.Show();
  // Only the temperature query decides the outcome; the identity texts are
  // kept as received, line end included.
  values_.modelName =
      Query(port_, MODEL_NAME_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY).AsReceived();
  StepProgress(progress_, PROGRESS_STEP);
  values_.modelType =
      Query(port_, MODEL_TYPE_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY).AsReceived();
  StepProgress(progress_, PROGRESS_STEP);
  values_.firmwareVersion =
      Query(port_, FIRMWARE_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY).AsReceived();
  StepProgress(progress_, PROGRESS_STEP);
  const QueryReply temperature =
      Query(port_, HEAD_TEMPERATURE_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY);
  values_.headTemperature = SettingsExchange::ReplyText(temperature) + " Celsius";
  progress_->setValue(100);
  if (temperature.Ok()) {
    progress_->setValue(0);
    exchange_.Show();
    ui::ShowInformation(this, QStringLiteral("Get printer information is successful"));
  } else {
    ui::ShowExchangeFailure(this, QStringLiteral("Get printer information is failed"));
  }
}

}  // namespace tagwright
