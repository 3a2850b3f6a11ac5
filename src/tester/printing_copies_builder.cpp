/*
 * Edits the two counts of the print command in a small dialog. The exchange ties each spin to a
 * field of values_, and CommandLines builds its text from those fields, not from the spins.
 */
#include "tester/printing_copies_builder.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tester/core/label_commands.h"
#include "ui/builder_widgets.h"
#include "ui/widgets.h"

namespace tagwright {

PrintingCopiesBuilder::PrintingCopiesBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("Printing Copies"));
  ui::SpinEdit* first = ui::NewSpin(this, 0, 100);
  ui::SpinEdit* second = ui::NewSpin(this, 0, 100);
  ui::NameControl(first, QStringLiteral("First count"));
  ui::NameControl(second, QStringLiteral("Second count"));
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::CommandFieldGrid(this, {{"P", QString(), first}, {",", QString(), second}}, 2));
  layout->addLayout(ui::ButtonRow({insert, close}));
  ui::ChainTabOrder({first, second, insert, close});

  exchange_.Int(first, &values_.first);
  exchange_.Int(second, &values_.second);
  // Runs after both fields are bound, since Show can fill only the controls that the exchange
  // knows.
  PrepareShowing();
}

std::vector<std::string> PrintingCopiesBuilder::CommandLines() const {
  return {BuildCopiesCommand(values_.first, values_.second)};
}

void PrintingCopiesBuilder::PrepareShowing() {
  // Counts left from an earlier showing are dropped here, before Show puts the fields into the
  // spins.
  values_ = Values{};
  exchange_.Show();
}

}  // namespace tagwright
