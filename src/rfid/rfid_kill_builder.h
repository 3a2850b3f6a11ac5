#pragma once
// "RFID Kill" of the tester: the >RFKL line; nothing to choose.
#include "ui/command_builder.h"

namespace tagwright {

class RfidKillBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  RfidKillBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
};

}  // namespace tagwright
