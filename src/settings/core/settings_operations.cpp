#include "settings/core/settings_operations.h"

#include "port/memory_bank.h"
#include "port/printer_port.h"
#include "port/query.h"
#include "port/settings_exchange.h"

namespace tagwright {

// ---- Serial page ----------------------------------------------------------

std::optional<SerialBank> GetSerialSettings(PrinterPort& port, Notices& notices) {
  const BankByte bank = MemoryBankRead(port, BANK_SERIAL, SERIAL_PAUSE_MS);
  if (!bank.Ok()) {
    notices.ExchangeFailure("Get serial communication status is faied");
    return std::nullopt;
  }
  notices.Information("Get serial communication status is successful");
  return DecodeSerialBank(bank.value);
}

bool SetSerialSettings(PrinterPort& port, const SerialBank& values, Notices& notices) {
  // The six settings share one byte: with a list showing no choice there is
  // no byte to write, and a guessed one could set a line the printer then
  // cannot be reached on.
  for (int row = 0; row < SERIAL_ROW_COUNT; ++row) {
    if (SerialBankField(values, row) < 0) {
      notices.ExchangeFailure("Set serial communication status is faied");
      return false;
    }
  }
  const bool ok = MemoryBankWrite(port, BANK_SERIAL, EncodeSerialBank(values), false) != 0;
  if (!ok) {
    notices.ExchangeFailure("Set serial communication status is faied");
    return false;
  }
  notices.Information("Set serial communication status is successful");
  notices.Information("Please, turn off the printer and turn on the printer");
  notices.Information("Please, close application and re-connect printer");
  return true;
}

// ---- Language page --------------------------------------------------------

LanguageSettings GetLanguageSettings(PrinterPort& port, Notices& notices) {
  LanguageSettings result;
  const BankByte codePage = MemoryBankRead(port, BANK_CODE_PAGE, LANGUAGE_PAUSE_MS);
  if (codePage.Ok() && codePage.value < CodePageItems().size()) result.codePageIndex = codePage.value;
  const BankByte ics = MemoryBankRead(port, BANK_ICS_SPEED, LANGUAGE_PAUSE_MS);
  if (ics.Ok() && ics.value < CharacterSetItems().size()) result.icsIndex = ics.value;
  result.ok = ics.Ok();
  notices.Outcome(result.ok, "Get default codepage && ICS is successful", "Get default codepage && ICS is failed");
  return result;
}

bool SetLanguageSettings(PrinterPort& port, int codePageIndex, int icsIndex, Notices& notices) {
  // A list without a choice is left as the printer holds it: writing the
  // "no choice" marker would store 0xFF, a code page or character set that
  // does not exist (and, in bank 3, set every print speed bit).
  int result = 0;
  bool wrote = false;
  if (codePageIndex >= 0) {
    result = MemoryBankWrite(port, BANK_CODE_PAGE, static_cast<uint8_t>(codePageIndex), false);
    wrote = true;
  }
  if (icsIndex >= 0) {
    result = MemoryBankWrite(port, BANK_ICS_SPEED, static_cast<uint8_t>(icsIndex), false);
    wrote = true;
  }
  const bool ok = wrote && result != 0;
  notices.Outcome(ok, "Set default codepage && ICS is successful", "Set default codepage && ICS is failed");
  return ok;
}

// ---- Print&Page page ------------------------------------------------------

std::optional<std::string> GetNumberSetting(PrinterPort& port, int id, Notices& notices) {
  const NumberRow& row = GetNumberRow(id);
  const QueryReply reply = Query(port, row.getCommand, NUMBER_ROW_PAUSE_MS, NUMBER_ROW_CAPACITY);
  if (!reply.Ok()) {
    notices.ExchangeFailure(row.getFailure);
    return std::nullopt;
  }
  std::string text = SettingsExchange::ReplyText(reply);
  if (text.empty()) text.push_back('0');
  notices.Information(row.getSuccess);
  return text;
}

bool SetNumberSetting(PrinterPort& port, int id, int value, Notices& notices) {
  const NumberRow& row = GetNumberRow(id);
  const bool ok = port.Send(NumberRowSetCommand(id, value));
  notices.Outcome(ok, row.setSuccess, row.setFailure);
  return ok;
}

namespace {
// A bank row's bank, the words of its messages and its coding.
struct BankRowRule {
  int bank;
  const char* what;  // "Getting <what> is successful", "Setting <what> is failed", ...
  int (*decode)(uint8_t bank);
  uint8_t (*encode)(int choice);
};

const BankRowRule& Rule(BankRow row) {
  static const BankRowRule strobe{BANK_STROBE_GAP, "strobe", DecodeStrobe, EncodeStrobe};
  static const BankRowRule speed{BANK_ICS_SPEED, "speed", DecodeSpeed, EncodeSpeed};
  static const BankRowRule gap{BANK_STROBE_GAP, "gap detect position", DecodeGapDetect, EncodeGapDetect};
  switch (row) {
    case BankRow::Strobe: return strobe;
    case BankRow::Speed: return speed;
    case BankRow::GapDetect: break;
  }
  return gap;
}

std::string Outcome(const char* verb, const BankRowRule& rule, bool ok) {
  return std::string(verb) + " " + rule.what + (ok ? " is successful" : " is failed");
}
}  // namespace

std::optional<int> GetBankRowSetting(PrinterPort& port, BankRow row, Notices& notices) {
  const BankRowRule& rule = Rule(row);
  const BankByte bank = MemoryBankRead(port, rule.bank, PRINT_PAGE_BANK_PAUSE_MS);
  if (!bank.Ok()) {
    notices.ExchangeFailure(Outcome("Getting", rule, false));
    return std::nullopt;
  }
  notices.Information(Outcome("Getting", rule, true));
  return rule.decode(bank.value);
}

bool SetBankRowSetting(PrinterPort& port, BankRow row, int choice, Notices& notices) {
  const BankRowRule& rule = Rule(row);
  const bool ok = MemoryBankWrite(port, rule.bank, rule.encode(choice), true) != 0;
  notices.Outcome(ok, Outcome("Setting", rule, true), Outcome("Setting", rule, false));
  return ok;
}

std::optional<PositionReply> GetPositionSetting(PrinterPort& port, bool tearOff, Notices& notices) {
  const QueryReply reply = Query(port, tearOff ? TEAR_OFF_QUERY : OFFSET_QUERY, NUMBER_ROW_PAUSE_MS, POSITION_CAPACITY);
  // A reply without a sign and three digits is not shown as a number.
  const PositionReply decoded = reply.Ok() ? DecodePositionReply(reply.Bytes()) : PositionReply{};
  if (!decoded.valid) {
    notices.ExchangeFailure(tearOff ? "Getting tear-off/cutting position is failed" : "Getting offset is failed");
    return std::nullopt;
  }
  notices.Information(tearOff ? "Getting tear-off/cutting position is successful" : "Getting offset is successful");
  return decoded;
}

bool SetPositionSetting(PrinterPort& port, bool tearOff, bool negative, const std::string& typedDigits,
                        Notices& notices) {
  const std::string command =
      tearOff ? TearOffSetCommand(negative, typedDigits) : OffsetSetCommand(negative, typedDigits);
  const bool ok = port.Send(command);
  if (tearOff)
    notices.Outcome(ok, "Setting Tear-Off/Cutting position is successful",
                    "Setting Tear-Off/Cutting position is failed");
  else
    notices.Outcome(ok, "Setting offset is successful", "Setting offset is failed");
  return ok;
}

bool SetLabelLengthCheck(PrinterPort& port, int choice) { return port.Send(LabelLengthCheckCommand(choice)); }

bool InitializeUserSettings(PrinterPort& port, Notices& notices) {
  const bool ok = port.Send(InitializeUserSettingsCommand());
  notices.Outcome(ok, "Initialize all user setting data is successful", "Initialize all user setting data is failed");
  return ok;
}

// ---- Hardware Info page ---------------------------------------------------

IdentityReply GetIdentity(PrinterPort& port, int n, Notices& notices) {
  const IdentityField& field = GetIdentityField(n);
  const QueryReply reply = Query(port, IdentityGetCommand(n), IDENTITY_GET_PAUSE_MS, field.capacity);
  IdentityReply result;
  result.ok = reply.Ok();
  result.text = SettingsExchange::ReplyText(reply);
  notices.Information(result.ok ? field.getPrefix + result.text + "." : std::string(field.getNull));
  return result;
}

namespace {
bool StoreIdentity(PrinterPort& port, const std::string& command) {
  // The printer needs this long to store the value before the next command.
  const bool ok = port.Send(command);
  port.GetClock().SleepMs(IDENTITY_STORE_PAUSE_MS);
  return ok;
}
}  // namespace

bool SetIdentity(PrinterPort& port, int n, const std::string& text, Notices& notices) {
  const IdentityField& field = GetIdentityField(n);
  const bool ok = StoreIdentity(port, IdentitySetCommand(n, text));
  notices.Outcome(ok, field.setSuccess, field.setFailure);
  return ok;
}

bool InitializeIdentity(PrinterPort& port, int n, Notices& notices) {
  const IdentityField& field = GetIdentityField(n);
  const bool ok = StoreIdentity(port, IdentityInitializeCommand(n));
  notices.Outcome(ok, field.initSuccess, field.initFailure);
  return ok;
}

// ---- Printer Info page ----------------------------------------------------

PrinterInfo GetPrinterInfo(PrinterPort& port, Notices& notices, const std::function<void()>& step) {
  PrinterInfo info;
  auto identity = [&](const std::string& query, std::string& text, bool& ok) {
    const QueryReply reply = Query(port, query, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY);
    text = reply.AsReceived();
    ok = reply.Ok();
    if (step) step();
  };
  // Only the temperature query decides the outcome; the identity texts are
  // kept as received, line end included.
  identity(MODEL_NAME_QUERY, info.modelName, info.modelNameOk);
  identity(MODEL_TYPE_QUERY, info.modelType, info.modelTypeOk);
  identity(FIRMWARE_QUERY, info.firmwareVersion, info.firmwareVersionOk);
  const QueryReply temperature = Query(port, HEAD_TEMPERATURE_QUERY, PRINTER_INFO_PAUSE_MS, PRINTER_INFO_CAPACITY);
  info.headTemperature = SettingsExchange::ReplyText(temperature) + " Celsius";
  info.ok = temperature.Ok();
  notices.Outcome(info.ok, "Get printer information is successful", "Get printer information is failed");
  return info;
}

}  // namespace tagwright
