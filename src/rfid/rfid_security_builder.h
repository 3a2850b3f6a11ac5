#pragma once
// "RFID Security" of the tester: a lock payload line (>RFLP) or the
// automatic lock and unlock lines (>RFLK, >RFUL).
#include <vector>

#include "rfid/core/rfid_lock_payload.h"
#include "ui/command_builder.h"
#include "ui/exchange.h"

class QAbstractButton;
class QCheckBox;

namespace tagwright {

class RfidLockGrid;

class RfidSecurityBuilder : public ui::CommandBuilder {
  Q_OBJECT
 public:
  enum Mode { PAYLOAD_MODE = 0, AUTO_MODE = 1 };
  struct Values {
    int mode = PAYLOAD_MODE;
    bool unlock = false;
    RfidLockPayload payload;
    int lockChoice = -1;  // "Lock" 0, "UnLock" 1, -1 neither
  };

  RfidSecurityBuilder(PrinterPort& port, QWidget* parent = nullptr);
  std::vector<std::string> CommandLines() const override;
  void PrepareShowing() override;

  // The two mode buttons.
  void PayloadMode();
  void AutoMode();

  const Values& GetValues() const { return values_; }
  RfidLockGrid* LockGrid() const { return grid_; }

 private:
  // The check boxes as they stand, so that a change of mode keeps them.
  void KeepChecks();

  Values values_;
  ui::DataExchange exchange_{this};
  std::vector<QAbstractButton*> modes_;
  std::vector<QAbstractButton*> lockChoice_;
  QCheckBox* unlock_;
  RfidLockGrid* grid_;
};

}  // namespace tagwright
