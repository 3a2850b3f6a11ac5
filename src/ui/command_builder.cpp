#include "ui/command_builder.h"

#include <QPushButton>

#include "port/printer_port.h"
#include "ui/builder_widgets.h"
#include "ui/exchange.h"

namespace tagwright::ui {

CommandBuilder::CommandBuilder(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {}

void CommandBuilder::InsertToLabel() {
  // Both flags are set before accept() ends the modal showing, because BuilderLoop::Run() reads
  // the mark right after it. The loop clears the mark, while reopened_ stays true.
  reopened_ = true;
  insertMark_ = true;
  accept();
}

void CommandBuilder::TestPrint(const std::string& command) {
  std::string bytes = command + TEST_PRINT_TRAILER;
  port_.Write(bytes);
}

QPushButton* CommandBuilder::NewTestPrintButton(DataExchange& exchange, std::function<std::string()> command) {
  return NewSendButton(QStringLiteral("Test Print"), exchange,
                       [command = std::move(command)] { return command() + TEST_PRINT_TRAILER; });
}

QPushButton* CommandBuilder::NewSendButton(const QString& caption, DataExchange& exchange,
                                           std::function<std::string()> buffer) {
  auto* button = NewButton(this, caption);
  connect(button, &QPushButton::clicked, this, [this, &exchange, buffer = std::move(buffer)] {
    // A refused field is prompted; the print goes on with the values taken,
    // but text the code page cannot write is never printed in its place.
    if (!exchange.Take() && exchange.TextRefused()) return;
    port_.Write(buffer());
  });
  return button;
}

QPushButton* CommandBuilder::NewInsertButton(DataExchange& exchange) {
  auto* button = NewButton(this, QStringLiteral("Insert to label"));
  connect(button, &QPushButton::clicked, this, [this, &exchange] {
    if (!exchange.Take() && exchange.TextRefused()) return;
    InsertToLabel();
  });
  return button;
}

QPushButton* CommandBuilder::NewCloseButton() {
  auto* button = NewButton(this, QStringLiteral("Close"));
  button->setDefault(true);
  connect(button, &QPushButton::clicked, this, &QDialog::reject);
  return button;
}

}  // namespace tagwright::ui
