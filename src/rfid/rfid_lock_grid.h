#pragma once
// The lock grid of a tag's Lock command: rows "Mask" and "Action", columns
// kill and access password, EPC, TID and user memory, a lock and a
// permalock box in each; 20 check boxes in the order of RfidLockPayload.
#include <QWidget>
#include <array>

#include "rfid/core/rfid_lock_payload.h"

class QCheckBox;

namespace tagwright {

namespace ui {
class DataExchange;
}

class RfidLockGrid : public QWidget {
  Q_OBJECT
 public:
  explicit RfidLockGrid(QWidget* parent = nullptr);

  QCheckBox* Box(int flagIndex) const { return boxes_[static_cast<size_t>(flagIndex)]; }
  const std::array<QCheckBox*, RfidLockPayload::FLAG_COUNT>& Boxes() const { return boxes_; }
  // Binds the 20 boxes to the payload's flags, in payload order.
  void Bind(ui::DataExchange& exchange, RfidLockPayload& payload);
  void SetBoxesEnabled(bool enabled);

 private:
  std::array<QCheckBox*, RfidLockPayload::FLAG_COUNT> boxes_{};
};

}  // namespace tagwright
