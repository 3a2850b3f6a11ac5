#include "tester/vector_text_builder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/convert_unit_window.h"
#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

VectorTextBuilder::VectorTextBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Vector Text Command"));
  ui::SpinEdit* x = ui::NewSpin(this, 0, 1000);
  ui::SpinEdit* y = ui::NewSpin(this, 0, 1000);
  QComboBox* font = ui::NewCombo(this, {"U"});
  ui::SpinEdit* width = ui::NewSpin(this, 1, 100);
  ui::SpinEdit* height = ui::NewSpin(this, 1, 100);
  ui::SpinEdit* fontSpace = ui::NewSpin(this, -100, 100);
  QComboBox* bold = ui::NewCombo(this, {"None", "Bold"});
  QComboBox* reverse = ui::NewCombo(this, {"None", "Reverse"});
  QComboBox* italic = ui::NewCombo(this, {"None", "Italic"});
  QComboBox* rotation = ui::NewCombo(this, {"0", "90", "180", "270"});
  QComboBox* justification = ui::NewCombo(this, {"Right", "Center", "Left"});
  QComboBox* direction = ui::NewCombo(this, {"Left to Right", "Right to Left"});
  auto* text = new QLineEdit(this);
  ui::NameControl(text, QStringLiteral("Text"));

  auto* convert = NewConvertButton(this);
  auto* testPrint = NewTestPrintButton(exchange_, [this] { return BuildVectorTextCommand(values_); });
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::CommandFieldGrid(this,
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
  layout->addLayout(ui::CommandFieldGrid(this, {{",'", QString(), text}}, 1, "'"));
  layout->addLayout(ui::ButtonRow({convert, testPrint, insert, close}));
  ui::ChainTabOrder({x, y, font, width, height, fontSpace, bold, reverse, italic, rotation, justification, direction,
                     text, convert, testPrint, insert, close});

  exchange_.Float(ui::SpinLine(x), &values_.x);
  exchange_.Float(ui::SpinLine(y), &values_.y);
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

// Uses the values as last taken; what is typed but not yet taken is not in the result.
std::vector<std::string> VectorTextBuilder::CommandLines() const { return {BuildVectorTextCommand(values_)}; }

// Refills the controls from values_, so input that was not taken is replaced.
void VectorTextBuilder::PrepareShowing() { exchange_.Show(); }

}  // namespace tagwright
