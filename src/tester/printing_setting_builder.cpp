/*
 * Lets the user pick speed, density and direction, each with an Apply box of its own, and turns
 * the choice into command lines or a sample label. The exchange ties the controls to values_,
 * which CommandLines and the test print both read. Density is kept as a slider position;
 * ShowDensity turns it into the number shown beside the slider.
 */
#include "tester/printing_setting_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

PrintingSettingBuilder::PrintingSettingBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Printing Setting"));

  auto* speedBox = new QGroupBox(QStringLiteral("Speed"), this);
  QStringList speedTexts;
  for (int i = 0; i < 5; ++i) speedTexts << QString::fromStdString(SpeedText(i));
  std::vector<QAbstractButton*> speeds = ui::NewRadioColumn(speedBox, speedTexts);
  auto* speedOn = new QCheckBox(QStringLiteral("Apply"), speedBox);
  speedOn->setAccessibleName(QStringLiteral("Apply Speed"));
  speedBox->layout()->addWidget(speedOn);

  auto* densityBox = new QGroupBox(QStringLiteral("Density"), this);
  slider_ = new QSlider(Qt::Vertical, densityBox);
  slider_->setRange(0, DENSITY_MAX);
  slider_->setTickPosition(QSlider::NoTicks);
  slider_->setInvertedAppearance(true);  // position 0 at the top
  // Keys and wheel are turned round together with the picture: with 0 at the top, Up has to lower
  // the position for the handle to move up.
  slider_->setInvertedControls(true);
  ui::NameControl(slider_, densityBox->title());
  density_ = new ui::ValueLabel(densityBox->title(), densityBox);
  density_->setMinimumWidth(24);
  auto* densityOn = new QCheckBox(QStringLiteral("Apply"), densityBox);
  densityOn->setAccessibleName(QStringLiteral("Apply Density"));
  auto* densityRow = new QHBoxLayout;
  densityRow->addWidget(slider_);
  densityRow->addWidget(density_);
  auto* densityCol = new QVBoxLayout(densityBox);
  densityCol->addLayout(densityRow);
  densityCol->addWidget(densityOn);

  auto* directionBox = new QGroupBox(QStringLiteral("Direction"), this);
  std::vector<QAbstractButton*> directions = ui::NewRadioColumn(directionBox, {"Top", "Bottm"});
  auto* directionOn = new QCheckBox(QStringLiteral("Apply"), directionBox);
  directionOn->setAccessibleName(QStringLiteral("Apply Direction"));
  // addStretch belongs to box layouts, not to QLayout. The cast is unchecked and relies on
  // NewRadioColumn laying its box out with a QVBoxLayout.
  auto* directionCol = static_cast<QVBoxLayout*>(directionBox->layout());
  directionCol->addWidget(directionOn);
  directionCol->addStretch(1);

  // Its "Test Print" sends the sample label, which carries its own print.
  auto* testPrint =
      NewSendButton(QStringLiteral("Test Print"), exchange_, [this] { return BuildPrintingSettingTestPrint(values_); });
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* groups = new QHBoxLayout;
  groups->addWidget(speedBox);
  groups->addWidget(densityBox);
  groups->addWidget(directionBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(ui::ButtonRow({testPrint, insert, close}));

  // Tab goes through the groups from left to right, each group's choice before its Apply box, and
  // ends at the buttons. A new control has to be put in here at its place.
  std::vector<QWidget*> order(speeds.begin(), speeds.end());
  order.insert(order.end(), {speedOn, slider_, densityOn});
  order.insert(order.end(), directions.begin(), directions.end());
  order.insert(order.end(), {directionOn, testPrint, insert, close});
  ui::ChainTabOrder(order);

  exchange_.Radio(speeds, &values_.speed);
  exchange_.Check(speedOn, &values_.speedOn);
  exchange_.Slider(slider_, &values_.densityPosition);
  exchange_.Check(densityOn, &values_.densityOn);
  exchange_.Radio(directions, &values_.direction);
  exchange_.Check(directionOn, &values_.directionOn);

  connect(slider_, &QSlider::valueChanged, this, &PrintingSettingBuilder::ShowDensity);
  PrepareShowing();
}

std::vector<std::string> PrintingSettingBuilder::CommandLines() const { return BuildPrintingSettingLines(values_); }

void PrintingSettingBuilder::PrepareShowing() {
  // values_ is not reset first, so a new showing starts from what it holds.
  exchange_.Show();
  // The slider emits valueChanged only when its position really changes. If Show sets 0 on a
  // slider that is at 0, ShowDensity is not called by the signal and the label would stay as it
  // was.
  ShowDensity(slider_->value());
}

void PrintingSettingBuilder::ShowDensity(int position) {
  density_->SetValue(QString::number(DensityFromPosition(position)));
}

}  // namespace tagwright
