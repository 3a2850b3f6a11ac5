#pragma once
// The jobs of the RFID windows, one function each: the exchange with the
// printer and the windows' messages, without a window. The windows gather
// their fields, call these and show the result. Pauses go through the
// port's clock.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "port/notices.h"
#include "rfid/core/rfid_config_commands.h"
#include "rfid/core/rfid_lock_payload.h"
#include "rfid/core/rfid_tag_commands.h"

namespace tagwright {

class PrinterPort;

// The message of a refused data range.
inline constexpr const char* RFID_INVALID_RANGE_TEXT =
    "Invalid value!\r\nPlease check StartBlockNumber and Number of bytes.";

// ---- "RFID Cofiguration" ----------------------------------------------------
struct RfidConfigRead {
  RfidConfigValues values;  // what the replies gave, over the values passed in
  bool ok = false;          // the last of the seven queries got a reply: it alone decides
};
// The seven information queries in turn, each reply applied to the values.
RfidConfigRead GetRfidConfig(PrinterPort& port, Notices& notices, RfidConfigValues current = {});
// Sends the settings (tag type, retries, labels, power, transponder position).
bool SetRfidConfig(PrinterPort& port, const RfidConfigValues& values, Notices& notices);
// Sets the valid and void counters to zero.
bool ResetRfidCounts(PrinterPort& port, Notices& notices);
bool RfidAutoCalibration(PrinterPort& port, Notices& notices);

// ---- Tag read ---------------------------------------------------------------
struct RfidReadRequest {
  int tagKind = RFID_LABEL_TAG;  // RfidTagKind
  int memory = RFID_EPC_MEMORY;  // RfidMemory
  int dataFormat = RFID_HEX;     // RfidDataFormat
  int startBlock = 4;
  int byteCount = 12;
};
struct RfidTagRead {
  std::string reply;  // the reply buffer (256 bytes and a zero), as the reads left it
  // The read window's 64 boxes: "-" outside the range, the reply inside it.
  std::array<std::string, RFID_WINDOW_BOXES> boxes;
};
// Sends the read command, waits for the encoder and reads the reply in the
// pieces the connection kind needs. nullopt with the Warning of a refused
// range (nothing sent), or with the failure notice when no reply came.
std::optional<RfidTagRead> ReadRfidTag(PrinterPort& port, const RfidReadRequest& request, Notices& notices);
// Has the printer print what it reads. No reply, no notice.
bool PrintRfidTagRead(PrinterPort& port, const RfidReadRequest& request);

// ---- Tag write --------------------------------------------------------------
struct RfidWriteRequest {
  bool unlock = false;       // send the unlock command first
  bool data = false;         // write the data
  bool lockCommand = false;  // send the lock command with the lock flags
  int memory = RFID_EPC_MEMORY;
  int tagKind = RFID_LABEL_TAG;
  int dataFormat = RFID_HEX;
  int startBlock = 4;
  int byteCount = 12;
  std::string dataText;  // the boxes' text of the range, joined
  RfidLockPayload lock;
};
struct RfidWriteResult {
  int sends = 0;               // writes made
  bool allDelivered = false;   // at least one write, and each of them delivered
  bool dataDelivered = false;  // the data write went out (false when none was asked)
};
// The unlock, data and lock commands that are asked for, in that order,
// then the label print for a label tag. Each failed write has its notice;
// "Writing is success" only when every write of the job was delivered.
// afterData runs right after the data write, with whether it went out,
// before its notice (the window resets its boxes there).
RfidWriteResult WriteRfidTag(PrinterPort& port, const RfidWriteRequest& request, Notices& notices,
                             const std::function<void(bool delivered)>& afterData = {});
// Sends the access and kill passwords, after checking both (a Warning for
// the first one that is not eight characters besides its dots).
bool SetRfidPasswords(PrinterPort& port, const std::string& access, const std::string& kill, Notices& notices);

}  // namespace tagwright
