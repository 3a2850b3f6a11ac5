/*
 * Lets the user fill in a BD command (two points, a type and an optional number) and turns it into
 * one command line. values_ holds the command, and exchange_ carries it between the fields and
 * values_: Show fills the fields, Take reads them back. A new type goes through ChangeType, which
 * takes the typed numbers before it changes the type, and then ShowValues.
 */
#include "tester/block_draw_builder.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/convert_unit_window.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"
#include "ui/widgets.h"

namespace tagwright {

BlockDrawBuilder::BlockDrawBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Block Draw Command"));
  ui::SpinEdit* startX = ui::NewSpin(this, 0, 1000);
  ui::SpinEdit* startY = ui::NewSpin(this, 0, 1000);
  ui::SpinEdit* endX = ui::NewSpin(this, 0, 1000);
  ui::SpinEdit* endY = ui::NewSpin(this, 0, 1000);
  type_ = ui::NewCombo(this, {"O", "E", "D", "S", "B"});
  optional_ = ui::NewSpin(this, 0, 1000);

  // The lambda reads values_ when it is called, not when the button is made.
  auto* testPrint = NewTestPrintButton(exchange_, [this] { return BuildBlockDrawCommand(values_); });
  auto* convert = NewConvertButton(this);
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::CommandFieldGrid(this,
                                         {{"BD", "Start X", startX},
                                          {",", "Start Y", startY},
                                          {",", "End X", endX},
                                          {",", "End Y", endY},
                                          {",", "Type", type_},
                                          {",", "Optional", optional_}},
                                         6));
  layout->addLayout(ui::ButtonRow({testPrint, convert, insert, close}));
  ui::ChainTabOrder({startX, startY, endX, endY, type_, optional_, testPrint, convert, insert, close});

  exchange_.Float(ui::SpinLine(startX), &values_.startX);
  exchange_.Float(ui::SpinLine(startY), &values_.startY);
  exchange_.Float(ui::SpinLine(endX), &values_.endX);
  exchange_.Float(ui::SpinLine(endY), &values_.endY);
  exchange_.ComboText(type_, &values_.type);
  exchange_.Int(optional_, &values_.optional);

  // QComboBox emits activated only when the user picks an entry, so the setCurrentIndex in
  // ChangeType does not call it again.
  connect(type_, &QComboBox::activated, this, &BlockDrawBuilder::ChangeType);
  ShowValues();
}

// Builds from values_ alone: what is typed but not yet taken through exchange_ is not in the line.
std::vector<std::string> BlockDrawBuilder::CommandLines() const { return {BuildBlockDrawCommand(values_)}; }

void BlockDrawBuilder::PrepareShowing() { ShowValues(); }

void BlockDrawBuilder::ShowValues() {
  exchange_.Show();
  // Depends on the type, so it has to follow each change of values_.type.
  optional_->setEnabled(BlockTypeHasOptional(values_.type));
}

void BlockDrawBuilder::ChangeType() {
  const std::string chosen = ui::ToBytes(type_->currentText());
  if (!exchange_.Take()) {
    // A refused number: showing the fields would put the old values over
    // what was typed after it. The type stays as it was, and every field
    // keeps its text.
    type_->setCurrentIndex(type_->findText(ui::FromBytes(values_.type)));
    return;
  }
  // The typed numbers must be in values_ by now, since ShowValues writes values_ back over the
  // fields.
  ChangeBlockType(values_, chosen);
  ShowValues();
}

}  // namespace tagwright
