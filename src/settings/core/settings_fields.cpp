#include "settings/core/settings_fields.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "port/memory_bank.h"
#include "settings/core/settings_commands.h"
#include "settings/core/settings_operations.h"

namespace tagwright {

namespace {

SettingField Serial(SettingFieldId id, int row) {
  return {id,   "Serial",   GetSerialRow(row).caption, FieldKind::List, &GetSerialRow(row).items, 0, 0, false,
          true, BANK_SERIAL};
}

SettingField Number(SettingFieldId id, int row) {
  const NumberRow& r = GetNumberRow(row);
  return {id, "Print&Page", r.label, FieldKind::Int, nullptr, r.min, r.max, false, true, 0};
}

SettingField Identity(SettingFieldId id, int n) {
  const IdentityField& f = GetIdentityField(n);
  return {id, "Hardware Info", f.label, FieldKind::Text, nullptr, 0, f.maxLength, false, true, 0};
}

SettingField Info(SettingFieldId id, const char* caption) {
  return {id, "Printer Info", caption, FieldKind::Text, nullptr, 0, 0, true, true, 0};
}

std::array<SettingField, SETTING_FIELD_COUNT> MakeFields() {
  return {
      Serial(SERIAL_HAND_SHAKE, 0),
      Serial(SERIAL_STOP_BIT, 1),
      Serial(SERIAL_DATA_LENGTH, 2),
      Serial(SERIAL_PARITY_CHECK, 3),
      Serial(SERIAL_PARITY_SELECTION, 4),
      Serial(SERIAL_BAUDRATE, 5),
      SettingField{LANGUAGE_CODE_PAGE, "Language", "Default CodePage  :", FieldKind::List, &CodePageItems(), 0, 0,
                   false, true, BANK_CODE_PAGE},
      SettingField{LANGUAGE_ICS, "Language", "Default International Character Set(ICS) :", FieldKind::List,
                   &CharacterSetItems(), 0, 0, false, true, BANK_ICS_SPEED},
      Number(PRINT_PAPER_WIDTH, PAPER_WIDTH),
      Number(PRINT_PAPER_LENGTH, PAPER_LENGTH),
      Number(PRINT_GAP_LENGTH, GAP_LENGTH),
      Number(PRINT_HORIZONTAL_MARGIN, HORIZONTAL_MARGIN),
      Number(PRINT_VERTICAL_MARGIN, VERTICAL_MARGIN),
      Number(PRINT_PRINT_DENSITY, PRINT_DENSITY),
      SettingField{PRINT_STROBE, "Print&Page", "Print Strobe:", FieldKind::List, &StrobeItems(), 0, 0, false, true,
                   BANK_STROBE_GAP},
      SettingField{PRINT_SPEED, "Print&Page", "Print Speed:", FieldKind::List, &SpeedItems(), 0, 0, false, true,
                   BANK_ICS_SPEED},
      SettingField{PRINT_OFFSET, "Print&Page", "Print Offset:", FieldKind::SignedOffset, nullptr, 0, 100, false, true,
                   0},
      SettingField{PRINT_TEAR_OFF, "Print&Page", "Tear-off/Cutting:", FieldKind::SignedOffset, nullptr, 0, 100, false,
                   true, 0},
      SettingField{PRINT_GAP_DETECT, "Print&Page", "Gap Detect Position: ", FieldKind::List, &GapDetectItems(), 0, 0,
                   false, true, BANK_STROBE_GAP},
      SettingField{PRINT_LABEL_LENGTH_CHECK, "Print&Page", "Check Label Length :", FieldKind::List, &LabelLengthItems(),
                   0, 0, false, false, 0},
      Identity(HARDWARE_VERSION, 0),
      Identity(HARDWARE_SERIAL_NUMBER, 1),
      Identity(HARDWARE_PRINTER_ID, 2),
      Info(INFO_MODEL_NAME, "Model Name :"),
      Info(INFO_MODEL_TYPE, "Model Type :"),
      Info(INFO_FIRMWARE_VERSION, "Firmware Version :"),
      Info(INFO_HEAD_TEMPERATURE, "TPH Temperature :"),
  };
}

// The number a number row's reply shows: optional blanks around an
// optionally signed decimal integer, as the page's number check takes it.
std::optional<int> ParseShownInteger(const std::string& text) {
  size_t begin = 0, end = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  const std::string number = text.substr(begin, end - begin);
  size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  if (i == number.size()) return std::nullopt;
  for (size_t j = i; j < number.size(); ++j)
    if (number[j] < '0' || number[j] > '9') return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(number.c_str(), nullptr, 10);
  if (errno != 0 || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::string WithoutLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

std::optional<FieldValue> Choice(int index) {
  if (index < 0) return std::nullopt;
  return FieldValue::Number(index);
}

std::optional<FieldValue> Signed(const std::optional<PositionReply>& reply) {
  if (!reply) return std::nullopt;
  return FieldValue::Number(reply->negative ? -reply->value : reply->value);
}

constexpr SettingFieldId NUMBER_FIELDS[NUMBER_ROW_COUNT] = {PRINT_PAPER_WIDTH,     PRINT_PAPER_LENGTH,
                                                            PRINT_GAP_LENGTH,      PRINT_HORIZONTAL_MARGIN,
                                                            PRINT_VERTICAL_MARGIN, PRINT_PRINT_DENSITY};
constexpr SettingFieldId IDENTITY_FIELDS[IDENTITY_FIELD_COUNT] = {HARDWARE_VERSION, HARDWARE_SERIAL_NUMBER,
                                                                  HARDWARE_PRINTER_ID};

}  // namespace

const std::array<SettingField, SETTING_FIELD_COUNT>& SettingFields() {
  static const std::array<SettingField, SETTING_FIELD_COUNT> fields = MakeFields();
  return fields;
}

const SettingField& GetSettingField(SettingFieldId id) { return SettingFields()[static_cast<size_t>(id)]; }

std::string FieldName(const SettingField& field) {
  std::string name = field.caption;
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  return name;
}

const SettingField* FindSettingField(const std::string& page, const std::string& name) {
  for (const SettingField& field : SettingFields())
    if (page == field.page && name == FieldName(field)) return &field;
  return nullptr;
}

std::string ItemText(const SettingField& field, int index) {
  if (!field.items || index < 0 || index >= static_cast<int>(field.items->size())) return {};
  return (*field.items)[static_cast<size_t>(index)];
}

int ItemIndex(const SettingField& field, const std::string& text) {
  if (!field.items) return -1;
  for (size_t i = 0; i < field.items->size(); ++i)
    if ((*field.items)[i] == text) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> CheckFieldValue(const SettingField& field, const FieldValue& value) {
  switch (field.kind) {
    case FieldKind::List:
      if (value.number < 0 || value.number >= static_cast<int>(field.items->size())) return "no such item";
      return std::nullopt;
    case FieldKind::Int:
      if (field.min <= field.max && (value.number < field.min || value.number > field.max))
        return "Please enter an integer between " + std::to_string(field.min) + " and " + std::to_string(field.max) +
               ".";
      return std::nullopt;
    case FieldKind::SignedOffset: {
      const long magnitude = value.number < 0 ? -static_cast<long>(value.number) : value.number;
      if (magnitude < field.min || magnitude > field.max)
        return "Please enter an integer between " + std::to_string(field.min) + " and " + std::to_string(field.max) +
               ".";
      return std::nullopt;
    }
    case FieldKind::Text:
      if (static_cast<int>(value.text.size()) > field.max)
        return "Please enter no more than " + std::to_string(field.max) + " characters.";
      for (char c : value.text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "a control character is not allowed";
      return std::nullopt;
  }
  return std::nullopt;
}

bool SettingsWriteResult::AllWritten() const {
  for (FieldWrite w : outcome)
    if (w == FieldWrite::Refused || w == FieldWrite::Failed) return false;
  return true;
}

SettingValues ReadSettings(PrinterPort& port, Notices& notices) {
  SettingValues values;
  if (const std::optional<SerialBank> serial = GetSerialSettings(port, notices)) {
    for (int row = 0; row < SERIAL_ROW_COUNT; ++row)
      values[SERIAL_HAND_SHAKE + row] = Choice(SerialBankField(*serial, row));
  }
  const LanguageSettings language = GetLanguageSettings(port, notices);
  if (language.ok) {
    values[LANGUAGE_CODE_PAGE] = Choice(language.codePageIndex);
    values[LANGUAGE_ICS] = Choice(language.icsIndex);
  }
  for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
    if (const std::optional<std::string> text = GetNumberSetting(port, id, notices)) {
      if (const std::optional<int> number = ParseShownInteger(*text))
        values[NUMBER_FIELDS[id]] = FieldValue::Number(*number);
    }
  }
  values[PRINT_STROBE] = Choice(GetBankRowSetting(port, BankRow::Strobe, notices).value_or(-1));
  values[PRINT_SPEED] = Choice(GetBankRowSetting(port, BankRow::Speed, notices).value_or(-1));
  values[PRINT_OFFSET] = Signed(GetPositionSetting(port, false, notices));
  values[PRINT_TEAR_OFF] = Signed(GetPositionSetting(port, true, notices));
  values[PRINT_GAP_DETECT] = Choice(GetBankRowSetting(port, BankRow::GapDetect, notices).value_or(-1));
  for (int n = 0; n < IDENTITY_FIELD_COUNT; ++n) {
    const IdentityReply reply = GetIdentity(port, n, notices);
    if (reply.ok) values[IDENTITY_FIELDS[n]] = FieldValue::Text(reply.text);
  }
  const PrinterInfo info = GetPrinterInfo(port, notices);
  if (info.ok) {
    if (info.modelNameOk) values[INFO_MODEL_NAME] = FieldValue::Text(WithoutLineEnds(info.modelName));
    if (info.modelTypeOk) values[INFO_MODEL_TYPE] = FieldValue::Text(WithoutLineEnds(info.modelType));
    if (info.firmwareVersionOk) values[INFO_FIRMWARE_VERSION] = FieldValue::Text(WithoutLineEnds(info.firmwareVersion));
    values[INFO_HEAD_TEMPERATURE] = FieldValue::Text(info.headTemperature);
  }
  return values;
}

namespace {

// One pass of WriteSettings: the values checked, the outcomes kept.
class SettingsWriter {
 public:
  SettingsWriter(PrinterPort& port, const SettingValues& values, Notices& notices)
      : port_(port), values_(values), notices_(notices) {
    for (const SettingField& field : SettingFields()) {
      const std::optional<FieldValue>& value = values_[field.id];
      if (!value) continue;
      if (field.readOnly) {
        result_.outcome[field.id] = FieldWrite::ReadOnly;
      } else if (const std::optional<std::string> problem = CheckFieldValue(field, *value)) {
        Refuse(field.id, *problem);
      }
    }
  }

  SettingsWriteResult Run() {
    WriteSerial();
    WriteLanguageAndSpeed();
    for (int id = 0; id < NUMBER_ROW_COUNT; ++id) {
      if (const FieldValue* v = Given(NUMBER_FIELDS[id]))
        Done(NUMBER_FIELDS[id], SetNumberSetting(port_, id, v->number, notices_));
    }
    WriteStrobeAndGap();
    WritePosition(PRINT_OFFSET, false);
    WritePosition(PRINT_TEAR_OFF, true);
    if (const FieldValue* v = Given(PRINT_LABEL_LENGTH_CHECK))
      Done(PRINT_LABEL_LENGTH_CHECK, SetLabelLengthCheck(port_, v->number));
    for (int n = 0; n < IDENTITY_FIELD_COUNT; ++n) {
      if (const FieldValue* v = Given(IDENTITY_FIELDS[n]))
        Done(IDENTITY_FIELDS[n], SetIdentity(port_, n, v->text, notices_));
    }
    return result_;
  }

 private:
  // The value to write: given, writable and accepted; else null.
  const FieldValue* Given(SettingFieldId id) const {
    const std::optional<FieldValue>& value = values_[id];
    if (!value || result_.outcome[id] != FieldWrite::NotGiven) return nullptr;
    return &*value;
  }
  void Refuse(SettingFieldId id, const std::string& problem) {
    result_.outcome[id] = FieldWrite::Refused;
    result_.problem[id] = problem;
  }
  void Done(SettingFieldId id, bool ok) {
    result_.outcome[id] = ok ? FieldWrite::Written : FieldWrite::Failed;
    if (!ok) result_.problem[id] = "the printer did not take the write";
  }
  // The byte a shared bank holds now, for the bits of the fields not given;
  // on a failed read those given fail too, and nothing is written.
  std::optional<uint8_t> CurrentByte(int bank, int pauseMs, const std::vector<SettingFieldId>& given) {
    const BankByte current = MemoryBankRead(port_, bank, pauseMs);
    if (current.Ok()) return current.value;
    for (SettingFieldId id : given) {
      result_.outcome[id] = FieldWrite::Failed;
      result_.problem[id] = "the memory bank it shares could not be read";
    }
    return std::nullopt;
  }

  void WriteSerial() {
    SerialBank bank;
    std::vector<SettingFieldId> given;
    for (int row = 0; row < SERIAL_ROW_COUNT; ++row) {
      const auto id = static_cast<SettingFieldId>(SERIAL_HAND_SHAKE + row);
      if (const FieldValue* v = Given(id)) {
        SerialBankField(bank, row) = v->number;
        given.push_back(id);
      }
    }
    if (given.empty()) return;
    if (given.size() < SERIAL_ROW_COUNT) {
      const std::optional<uint8_t> current = CurrentByte(BANK_SERIAL, SERIAL_PAUSE_MS, given);
      if (!current) return;
      const SerialBank held = DecodeSerialBank(*current);
      for (int row = 0; row < SERIAL_ROW_COUNT; ++row)
        if (SerialBankField(bank, row) < 0) SerialBankField(bank, row) = SerialBankField(held, row);
    }
    const bool ok = SetSerialSettings(port_, bank, notices_);
    for (SettingFieldId id : given) Done(id, ok);
  }

  // Bank 1 holds the code page; bank 3 the character set (bits 0-4) and the
  // print speed (bits 5-7). Written as the Language page writes them.
  void WriteLanguageAndSpeed() {
    const FieldValue* codePage = Given(LANGUAGE_CODE_PAGE);
    const FieldValue* ics = Given(LANGUAGE_ICS);
    const FieldValue* speed = Given(PRINT_SPEED);
    bool languageOk = true;
    if (codePage) {
      const bool ok = MemoryBankWrite(port_, BANK_CODE_PAGE, static_cast<uint8_t>(codePage->number), false) != 0;
      Done(LANGUAGE_CODE_PAGE, ok);
      languageOk = ok;
    }
    if (ics || speed) {
      std::vector<SettingFieldId> given;
      if (ics) given.push_back(LANGUAGE_ICS);
      if (speed) given.push_back(PRINT_SPEED);
      std::optional<uint8_t> byte = 0;
      if (!ics || !speed) byte = CurrentByte(BANK_ICS_SPEED, LANGUAGE_PAUSE_MS, given);
      if (byte) {
        const uint8_t icsBits = ics ? static_cast<uint8_t>(ics->number) : (*byte & 0x1F);
        const uint8_t speedBits = speed ? EncodeSpeed(speed->number) : (*byte & 0xE0);
        const bool ok = MemoryBankWrite(port_, BANK_ICS_SPEED, icsBits | speedBits, false) != 0;
        for (SettingFieldId id : given) Done(id, ok);
        if (ics) languageOk = ok;
        if (speed) notices_.Outcome(ok, "Setting speed is successful", "Setting speed is failed");
      } else {
        if (ics) languageOk = false;
        if (speed) notices_.ExchangeFailure("Setting speed is failed");
      }
    }
    if (codePage || ics)
      notices_.Outcome(languageOk, "Set default codepage && ICS is successful",
                       "Set default codepage && ICS is failed");
  }

  // Bank 4: the strobe (bits 6-7) and the gap detect position (bit 5).
  void WriteStrobeAndGap() {
    const FieldValue* strobe = Given(PRINT_STROBE);
    const FieldValue* gap = Given(PRINT_GAP_DETECT);
    if (!strobe && !gap) return;
    std::vector<SettingFieldId> given;
    if (strobe) given.push_back(PRINT_STROBE);
    if (gap) given.push_back(PRINT_GAP_DETECT);
    std::optional<uint8_t> byte = 0;
    if (!strobe || !gap) byte = CurrentByte(BANK_STROBE_GAP, PRINT_PAGE_BANK_PAUSE_MS, given);
    bool ok = false;
    if (byte) {
      const uint8_t strobeBits = strobe ? EncodeStrobe(strobe->number) : (*byte & 0xC0);
      const uint8_t gapBits = gap ? EncodeGapDetect(gap->number) : (*byte & 0x20);
      ok = MemoryBankWrite(port_, BANK_STROBE_GAP, strobeBits | gapBits, true) != 0;
      for (SettingFieldId id : given) Done(id, ok);
    }
    if (strobe) notices_.Outcome(ok, "Setting strobe is successful", "Setting strobe is failed");
    if (gap) notices_.Outcome(ok, "Setting gap detect position is successful", "Setting gap detect position is failed");
  }

  void WritePosition(SettingFieldId id, bool tearOff) {
    const FieldValue* v = Given(id);
    if (!v) return;
    const bool negative = v->number < 0;
    const std::string digits = std::to_string(negative ? -static_cast<long>(v->number) : v->number);
    Done(id, SetPositionSetting(port_, tearOff, negative, digits, notices_));
  }

  PrinterPort& port_;
  const SettingValues& values_;
  Notices& notices_;
  SettingsWriteResult result_;
};

}  // namespace

SettingsWriteResult WriteSettings(PrinterPort& port, const SettingValues& values, Notices& notices) {
  return SettingsWriter(port, values, notices).Run();
}

}  // namespace tagwright
