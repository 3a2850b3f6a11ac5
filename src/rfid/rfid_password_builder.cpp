/*
 * Edits two passwords and turns them into one command line. Each keystroke goes through Edited,
 * which takes the text into values_, lets RfidPasswordAfterEdit complete it and shows the result.
 * Insert checks both values before it calls InsertToLabel, and CommandLines builds the line from
 * values_, not from the fields.
 */
#include "rfid/rfid_password_builder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "rfid/core/rfid_tag_commands.h"
#include "rfid/rfid_widgets.h"
#include "ui/builder_widgets.h"
#include "ui/services.h"

namespace tagwright {

RfidPasswordBuilder::RfidPasswordBuilder(PrinterPort& port, QWidget* parent) : ui::CommandBuilder(port, parent) {
  setWindowTitle(QStringLiteral("RFID Password"));
  // Set before the first Show, so that both fields open with this password.
  values_.access = values_.kill = RFID_ZERO_PASSWORD;
  access_ = new QLineEdit(this);
  kill_ = new QLineEdit(this);
  auto* insert = ui::NewButton(this, QStringLiteral("Insert to label"));
  auto* close = NewCloseButton();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(
      ui::CommandFieldGrid(this,
                           {{QStringLiteral(">RFZ,'00000000,00000000,"), QStringLiteral("Access"), access_},
                            {QStringLiteral(","), QStringLiteral("Kill"), kill_}},
                           2, QStringLiteral("'")));
  layout->addWidget(new QLabel(RFID_PASSWORD_HINT, this));
  layout->addWidget(new QLabel(RFID_PASSWORD_EXAMPLE, this));
  layout->addLayout(ui::ButtonRow({insert, close}));
  ui::ChainTabOrder({access_, kill_, insert, close});

  exchange_.Text(access_, &values_.access);
  exchange_.Text(kill_, &values_.kill);
  exchange_.Show();

  // textEdited does not fire when code sets the text, so the Show inside Edited does not call
  // Edited again.
  connect(access_, &QLineEdit::textEdited, this, [this] { Edited(access_); });
  connect(kill_, &QLineEdit::textEdited, this, [this] { Edited(kill_); });
  connect(insert, &QPushButton::clicked, this, &RfidPasswordBuilder::Insert);
}

void RfidPasswordBuilder::Edited(QLineEdit* edit) {
  // Read before Show, which replaces the text and so loses the caret position.
  const int caret = edit->cursorPosition();
  exchange_.Take();
  std::string& value = edit == access_ ? values_.access : values_.kill;
  const std::string dotted = RfidPasswordAfterEdit(value);
  const bool appended = dotted != value;
  value = dotted;
  exchange_.Show();
  // Showing the text again puts the caret at its end; it stays where the
  // user is typing unless a dot was appended.
  edit->setCursorPosition(appended ? static_cast<int>(edit->text().size()) : caret);
}

// Access is checked before kill, and the first invalid value ends the call, so one warning appears
// at a time and nothing is inserted. The typed text is kept for correction.
void RfidPasswordBuilder::Insert() {
  exchange_.Take();
  if (!RfidPasswordValid(values_.access)) {
    ui::ShowWarning(this, QStringLiteral("Value of acess is invalid!"));
    exchange_.Show();
    return;
  }
  if (!RfidPasswordValid(values_.kill)) {
    ui::ShowWarning(this, QStringLiteral("Value of kill is invalid!"));
    exchange_.Show();
    return;
  }
  exchange_.Show();
  InsertToLabel();
}

std::vector<std::string> RfidPasswordBuilder::CommandLines() const {
  return {RfidPasswordLine(values_.access, values_.kill)};
}

}  // namespace tagwright
