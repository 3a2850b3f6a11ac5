#include "tester/convert_unit_window.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "tester/core/label_commands.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

ConvertUnitWindow::ConvertUnitWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Convert Unit"));
  auto* groups = new QHBoxLayout;
  // One choice across the three group boxes.
  auto* exclusive = new QButtonGroup(this);
  const char* const GROUPS[3][3] = {{"Inch", "inch to mm", "inch to dots"},
                                    {"Dots", "dots to inch", "dots to mm"},
                                    {"Mm", "mm to inch", "mm to dots"}};
  for (const auto& g : GROUPS) {
    auto* box = new QGroupBox(QString::fromLatin1(g[0]), this);
    auto* col = new QVBoxLayout(box);
    for (int i = 1; i < 3; ++i) {
      auto* radio = new QRadioButton(QString::fromLatin1(g[i]), this);
      col->addWidget(radio);
      conversions_.push_back(radio);
      exclusive->addButton(radio);
      connect(radio, &QRadioButton::clicked, this, &ConvertUnitWindow::ChooseConversion);
    }
    groups->addWidget(box);
  }

  input_ = new QLineEdit(this);
  output_ = new QLineEdit(this);
  output_->setReadOnly(true);
  inputUnit_ = ui::NewLabel(this, QString(), input_);
  outputUnit_ = ui::NewLabel(this, QString(), output_);
  auto* fields = new QGridLayout;
  fields->addWidget(input_, 0, 0);
  fields->addWidget(inputUnit_, 0, 1);
  auto* arrow = new QLabel(QStringLiteral("="), this);
  fields->addWidget(arrow, 0, 2);
  fields->addWidget(output_, 0, 3);
  fields->addWidget(outputUnit_, 0, 4);

  auto* convert = ui::NewButton(this, QStringLiteral("Convert Unit"));
  auto* close = ui::NewButton(this, QStringLiteral("Close"));
  convert->setDefault(true);
  connect(convert, &QPushButton::clicked, this, &ConvertUnitWindow::ConvertUnit);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(fields);
  layout->addLayout(ui::ButtonRow({convert, close}));

  exchange_.Radio(conversions_, &values_.conversion);
  exchange_.Float(input_, &values_.input);
  std::vector<QWidget*> order(conversions_.begin(), conversions_.end());
  order.insert(order.end(), {input_, output_, convert, close});
  ui::ChainTabOrder(order);
  exchange_.Show();
  output_->setText(ui::FormatFloat(values_.output));
  ShowCaptions();
}

void ConvertUnitWindow::ShowCaptions() {
  const QString in = QString::fromStdString(ConversionInputUnit(values_.conversion));
  const QString out = QString::fromStdString(ConversionOutputUnit(values_.conversion));
  inputUnit_->setText(in);
  outputUnit_->setText(out);
  ui::NameControl(input_, in);
  ui::NameControl(output_, out);
}

void ConvertUnitWindow::ChooseConversion() {
  // The result is not looked at, so the captions are renewed even when the typed number is
  // refused. The output is not recomputed here.
  exchange_.Take();
  ShowCaptions();
}

void ConvertUnitWindow::ConvertUnit() {
  // A refused input leaves the output as it was.
  if (!exchange_.Take()) return;
  values_.output = ConvertByConversion(values_.conversion, values_.input);
  output_->setText(ui::FormatFloat(values_.output));
}

void ShowConvertUnitWindow(QWidget* parent) {
  // The window lives on the stack, so each opening starts from the default values and nothing is
  // kept after closing.
  ConvertUnitWindow window(parent);
  ui::Modal().Run(window);
}

QPushButton* NewConvertButton(QWidget* owner) {
  auto* button = ui::NewButton(owner, QStringLiteral("Convert"));
  QObject::connect(button, &QPushButton::clicked, owner, [owner] { ShowConvertUnitWindow(owner); });
  return button;
}

}  // namespace tagwright
