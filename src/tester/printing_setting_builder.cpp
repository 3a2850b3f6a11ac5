#include "tester/printing_setting_builder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "port/printer_port.h"
#include "tester/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

PrintingSettingBuilder::PrintingSettingBuilder(PrinterPort& port, QWidget* parent) : CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Printing Setting"));

  auto* speedBox = new QGroupBox(QStringLiteral("Speed"), this);
  auto* speedCol = new QVBoxLayout(speedBox);
  std::vector<QAbstractButton*> speeds;
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(QString::fromStdString(SpeedText(i)), speedBox);
    speedCol->addWidget(r);
    speeds.push_back(r);
  }
  auto* speedOn = new QCheckBox(QStringLiteral("Apply"), speedBox);
  speedOn->setAccessibleName(QStringLiteral("Apply Speed"));
  speedCol->addWidget(speedOn);

  auto* densityBox = new QGroupBox(QStringLiteral("Density"), this);
  slider_ = new QSlider(Qt::Vertical, densityBox);
  slider_->setRange(0, DENSITY_MAX);
  slider_->setTickPosition(QSlider::NoTicks);
  slider_->setInvertedAppearance(true);  // position 0 at the top
  slider_->setInvertedControls(true);
  ui::NameControl(slider_, densityBox->title());
  density_ = new QLabel(densityBox);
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
  auto* directionCol = new QVBoxLayout(directionBox);
  std::vector<QAbstractButton*> directions;
  for (const char* c : {"Top", "Bottm"}) {
    auto* r = new QRadioButton(QString::fromLatin1(c), directionBox);
    directionCol->addWidget(r);
    directions.push_back(r);
  }
  auto* directionOn = new QCheckBox(QStringLiteral("Apply"), directionBox);
  directionOn->setAccessibleName(QStringLiteral("Apply Direction"));
  directionCol->addWidget(directionOn);
  directionCol->addStretch(1);

  auto* testPrint = NewButton(this, QStringLiteral("Test Print"));
  auto* insert = NewButton(this, QStringLiteral("Insert to label"));
  auto* close = NewButton(this, QStringLiteral("Close"));
  close->setDefault(true);

  auto* groups = new QHBoxLayout;
  groups->addWidget(speedBox);
  groups->addWidget(densityBox);
  groups->addWidget(directionBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(ButtonRow({testPrint, insert, close}));

  std::vector<QWidget*> order(speeds.begin(), speeds.end());
  order.insert(order.end(), {speedOn, slider_, densityOn});
  order.insert(order.end(), directions.begin(), directions.end());
  order.insert(order.end(), {directionOn, testPrint, insert, close});
  ChainTabOrder(order);

  exchange_.Radio(speeds, &values_.speed);
  exchange_.Check(speedOn, &values_.speedOn);
  exchange_.Slider(slider_, &values_.densityPosition);
  exchange_.Check(densityOn, &values_.densityOn);
  exchange_.Radio(directions, &values_.direction);
  exchange_.Check(directionOn, &values_.directionOn);

  connect(slider_, &QSlider::valueChanged, this, &PrintingSettingBuilder::ShowDensity);
  connect(testPrint, &QPushButton::clicked, this, &PrintingSettingBuilder::TestPrintSample);
  connect(insert, &QPushButton::clicked, this, &PrintingSettingBuilder::Insert);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  PrepareShowing();
}

std::vector<std::string> PrintingSettingBuilder::CommandLines() const { return BuildPrintingSettingLines(values_); }

void PrintingSettingBuilder::PrepareShowing() {
  exchange_.Show();
  ShowDensity(slider_->value());
}

void PrintingSettingBuilder::ShowDensity(int position) {
  density_->setText(QString::number(DensityFromPosition(position)));
}

void PrintingSettingBuilder::TestPrintSample() {
  exchange_.Take();
  port_.Write(BuildPrintingSettingTestPrint(values_));
}

void PrintingSettingBuilder::Insert() {
  exchange_.Take();
  InsertToLabel();
}

}  // namespace tagwright
