#pragma once
// The jobs of the User Setting Manager's buttons, one function each: the
// exchange with the printer and the page's messages, without a window.
// The pages gather their fields, call these and show the result; the
// whole-set read and write of settings_fields.h run the same functions.
// Pauses go through the port's clock. A page that must show its fields
// before the messages collects them in a RecordedNotices and replays them.
#include <functional>
#include <optional>
#include <string>

#include "port/notices.h"
#include "settings/core/settings_commands.h"

namespace tagwright {

class PrinterPort;

// ---- Serial page ----------------------------------------------------------
// Reads bank 2 and decodes the six settings; nullopt (and the failure
// notice) when no byte came.
std::optional<SerialBank> GetSerialSettings(PrinterPort& port, Notices& notices);
// Writes the six settings as one bank 2 byte. A setting without a choice
// (-1) leaves nothing to build the byte from: nothing is sent and the
// failure notice is given. On success the two reminders follow the
// success notice.
bool SetSerialSettings(PrinterPort& port, const SerialBank& values, Notices& notices);

// ---- Language page --------------------------------------------------------
struct LanguageSettings {
  int codePageIndex = -1;  // index into CodePageItems(); -1 no choice
  int icsIndex = -1;       // index into CharacterSetItems(); -1 no choice
  bool ok = false;         // the bank 3 read, which decides the outcome, returned a byte
};
// Reads bank 1 and bank 3 (50 ms each); a byte beyond the end of its list
// is no choice.
LanguageSettings GetLanguageSettings(PrinterPort& port, Notices& notices);
// Writes bank 1 and then bank 3, each whole; a list without a choice is
// left as the printer holds it. Judged by the last write made; with no
// choice at all nothing is sent and the outcome is a failure.
bool SetLanguageSettings(PrinterPort& port, int codePageIndex, int icsIndex, Notices& notices);

// ---- Print&Page page ------------------------------------------------------
// A number row's Get: the reply text, "0" when it trims to nothing;
// nullopt when no reply came.
std::optional<std::string> GetNumberSetting(PrinterPort& port, int id, Notices& notices);
// A number row's Set of a validated value.
bool SetNumberSetting(PrinterPort& port, int id, int value, Notices& notices);

// The rows kept in one memory-bank byte.
enum class BankRow { Strobe, Speed, GapDetect };
// Reads the row's bank and decodes the choice (-1 when the byte shows
// none); nullopt when no byte came.
std::optional<int> GetBankRowSetting(PrinterPort& port, BankRow row, Notices& notices);
// Writes the row's bank byte built from its choice alone (the other bits
// of the byte sent as 0).
bool SetBankRowSetting(PrinterPort& port, BankRow row, int choice, Notices& notices);

// The print offset (tearOff false) or tear-off/cutting position: nullopt
// when no reply came or it is not a sign and three digits.
std::optional<PositionReply> GetPositionSetting(PrinterPort& port, bool tearOff, Notices& notices);
// Sends the sign and the typed digits (TypedPositionDigits of the edit).
bool SetPositionSetting(PrinterPort& port, bool tearOff, bool negative, const std::string& typedDigits,
                        Notices& notices);
// The label-length check: 0 disable, 1 enable. No reply, no notice.
bool SetLabelLengthCheck(PrinterPort& port, int choice);
// Resets every user setting to the printer's defaults.
bool InitializeUserSettings(PrinterPort& port, Notices& notices);

// ---- Hardware Info page ---------------------------------------------------
struct IdentityReply {
  bool ok = false;   // a reply came
  std::string text;  // the reply text (line ends removed); empty after a failure
};
// n: 0 hardware version, 1 serial number, 2 printer ID. The notice is
// Information either way ("... is <text>." or "... is NULL").
IdentityReply GetIdentity(PrinterPort& port, int n, Notices& notices);
// Sends the text (as given; the page guards its length) and waits while the
// printer stores it.
bool SetIdentity(PrinterPort& port, int n, const std::string& text, Notices& notices);
// Resets the field to the printer's default, with the same wait.
bool InitializeIdentity(PrinterPort& port, int n, Notices& notices);

// ---- Printer Info page ----------------------------------------------------
struct PrinterInfo {
  // As received, line ends kept, with whether each query got a reply.
  std::string modelName, modelType, firmwareVersion;
  bool modelNameOk = false, modelTypeOk = false, firmwareVersionOk = false;
  std::string headTemperature;  // the reply text and " Celsius"
  bool ok = false;              // the temperature query, which decides the outcome, got a reply
};
// The four queries in turn; step runs after each of the first three (the
// page advances its progress bar there).
PrinterInfo GetPrinterInfo(PrinterPort& port, Notices& notices, const std::function<void()>& step = {});

}  // namespace tagwright
