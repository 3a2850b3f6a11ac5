/*
 * Composes a tag read command from four combo boxes. The exchange binds their positions to
 * values_, and CommandLines turns those positions into the arguments of RfidReadBuilderLine. The
 * constructor shows the defaults, and PrepareShowing shows the stored values again on reopening.
 */
#include "rfid/rfid_read_builder.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "rfid/core/rfid_tag_commands.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"

namespace tagwright {

RfidReadBuilder::RfidReadBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("RFID Read"));
  QComboBox* type = ui::NewCombo(this, ui::ComboItems({"H", "A"}), -1);
  QComboBox* start = ui::NewCombo(this, ui::ComboItems(RfidBuilderReadStartEntries()), -1);
  QComboBox* count = ui::NewCombo(this, ui::ComboItems(RfidBuilderByteCountEntries()), -1);
  QComboBox* output = ui::NewCombo(this, ui::ComboItems({"S", "P"}), -1);
  auto* insert = NewInsertButton(exchange_);
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::CommandFieldGrid(this,
                                         {{QStringLiteral(">RFR,"), QStringLiteral("Data Type"), type},
                                          {QStringLiteral(","), QStringLiteral("Start Block Number"), start},
                                          {QStringLiteral(","), QStringLiteral("Number of Byte"), count},
                                          {QStringLiteral(","), QStringLiteral("Output Type"), output}},
                                         4));
  layout->addLayout(ui::ButtonRow({insert, close}));
  ui::ChainTabOrder({type, start, count, output, insert, close});

  // Positions are stored, not texts, so the order of the combo entries has to match the meaning of
  // the values. The bindings must precede Show, which fills the combos from values_.
  exchange_.ComboIndex(type, &values_.dataType);
  exchange_.ComboIndex(start, &values_.startPosition);
  exchange_.ComboIndex(count, &values_.byteCountPosition);
  exchange_.ComboIndex(output, &values_.outputType);
  exchange_.Show();
}

// The byte count list starts at 1, so its position is raised by one: the default 11 sends 12.
std::vector<std::string> RfidReadBuilder::CommandLines() const {
  return {RfidReadBuilderLine(values_.dataType, values_.startPosition + RFID_BUILDER_FIRST_BLOCK,
                              values_.byteCountPosition + 1, values_.outputType)};
}

// The constructor has already filled the combos for the first opening. Later openings go back to
// values_, which drops a selection that was not taken.
void RfidReadBuilder::PrepareShowing() {
  if (Reopened()) exchange_.Show();
}

}  // namespace tagwright
