/*
 * Shows a dialog with an insert and a close button. The insert button runs the inherited
 * InsertToLabel, and CommandLines supplies one constant line, so there are no fields to bind or
 * check.
 */
#include "rfid/rfid_kill_builder.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "rfid/core/rfid_tag_commands.h"
#include "ui/builder_widgets.h"

namespace tagwright {

RfidKillBuilder::RfidKillBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("RFID Kill"));
  auto* insert = ui::NewButton(this, QStringLiteral("Insert to label"));
  auto* close = NewCloseButton();
  connect(insert, &QPushButton::clicked, this, [this] { InsertToLabel(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ui::ButtonRow({insert, close}));
  ui::ChainTabOrder({insert, close});
}

// Independent of any state, so it can be called at any time.
std::vector<std::string> RfidKillBuilder::CommandLines() const { return {RFID_KILL_LINE}; }

}  // namespace tagwright
