#include "tester/vector_text_builder.h"

#include "tester/convert_unit_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

VectorTextBuilder::VectorTextBuilder(PrinterPort& port, QWidget* parent) : CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Vector Text Command"));
  ui::SpinEdit* x = NewSpin(this, 0, 1000);
  ui::SpinEdit* y = NewSpin(this, 0, 1000);
  QComboBox* font = NewCombo(this, {"U"});
  ui::SpinEdit* width = NewSpin(this, 1, 100);
  ui::SpinEdit* height = NewSpin(this, 1, 100);
  ui::SpinEdit* fontSpace = NewSpin(this, -100, 100);
  QComboBox* bold = NewCombo(this, {"None", "Bold"});
  QComboBox* reverse = NewCombo(this, {"None", "Reverse"});
  QComboBox* italic = NewCombo(this, {"None", "Italic"});
  QComboBox* rotation = NewCombo(this, {"0", "90", "180", "270"});
  QComboBox* justification = NewCombo(this, {"Right", "Center", "Left"});
  QComboBox* direction = NewCombo(this, {"Left to Right", "Right to Left"});
  auto* text = new QLineEdit(this);
  ui::NameControl(text, QStringLiteral("Text"));

  auto* convert = NewConvertButton(this);
  auto* testPrint = NewTestPrintButton(exchange_, [this] { return BuildVectorTextCommand(values_); });
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(CommandFieldGrid(this,
                                     {{"V", "X Pos", x},
                                      {",", "Y Pos", y},
                                      {",", "Font", font},
                                      {",", "Width", width},
                                      {",", "Height", height},
                                      {",", "Font Space", fontSpace},
                                      {",", "Bold", bold},
                                      {",", "Reverse", reverse},
                                      {",", "Italic", italic},
                                      {",", "Rotation", rotation},
                                      {",", "Justification", justification},
                                      {",", "Text Direction", direction}},
                                     6));
  layout->addLayout(CommandFieldGrid(this, {{",'", QString(), text}}, 1, "'"));
  layout->addLayout(ButtonRow({convert, testPrint, insert, close}));
  ChainTabOrder({x, y, font, width, height, fontSpace, bold, reverse, italic, rotation, justification, direction, text,
                 convert, testPrint, insert, close});

  exchange_.Float(SpinLine(x), &values_.x);
  exchange_.Float(SpinLine(y), &values_.y);
  exchange_.ComboIndex(font, &values_.font);
  exchange_.Int(width, &values_.width);
  exchange_.Int(height, &values_.height);
  exchange_.Int(fontSpace, &values_.fontSpace);
  exchange_.ComboIndex(bold, &values_.bold);
  exchange_.ComboIndex(reverse, &values_.reverse);
  exchange_.ComboIndex(italic, &values_.italic);
  exchange_.ComboIndex(rotation, &values_.rotation);
  exchange_.ComboIndex(justification, &values_.justification);
  exchange_.ComboIndex(direction, &values_.textDirection);
  exchange_.TextIn(text, &values_.text, &codePage_);
  PrepareShowing();
}

std::vector<std::string> VectorTextBuilder::CommandLines() const { return {BuildVectorTextCommand(values_)}; }

void VectorTextBuilder::PrepareShowing() { exchange_.Show(); }

}  // namespace tagwright
