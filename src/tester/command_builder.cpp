/*
 * Gives builder dialogs a close that the loop recognises as an insert, and a test print that goes
 * straight to the port.
 */
#include "tester/command_builder.h"

#include "port/printer_port.h"

namespace tagwright {

CommandBuilder::CommandBuilder(PrinterPort& port, QWidget* parent) : QDialog(parent), port_(port) {}

void CommandBuilder::InsertToLabel() {
  // Stays set from the first insert on; only the insert mark is cleared again.
  reopened_ = true;
  insertMark_ = true;
  accept();
}

void CommandBuilder::TestPrint(const std::string& command) {
  std::string bytes = command + TEST_PRINT_TRAILER;
  port_.Write(bytes);
}

}  // namespace tagwright
