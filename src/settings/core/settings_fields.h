#pragma once
// Every field of the User Setting Manager's pages, listed once, with the
// Get that reads it and the Set that writes it, so that the whole set of
// settings can be read or written in one pass. The reads and writes run
// the pages' own jobs (settings_operations.h), so the bytes on the wire are
// those of the buttons.
//
// Values are in the form the window shows them: the text of a text field,
// the item of a list (by index; ItemText gives the text), the number of a
// number field, and a print offset or tear-off position as one signed
// number (the "(-)" box and the edit together).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "port/notices.h"

namespace tagwright {

class PrinterPort;

enum class FieldKind { Text, Int, List, SignedOffset };

enum SettingFieldId : int {
  // "Serial"
  SERIAL_HAND_SHAKE,
  SERIAL_STOP_BIT,
  SERIAL_DATA_LENGTH,
  SERIAL_PARITY_CHECK,
  SERIAL_PARITY_SELECTION,
  SERIAL_BAUDRATE,
  // "Language"
  LANGUAGE_CODE_PAGE,
  LANGUAGE_ICS,
  // "Print&Page"
  PRINT_PAPER_WIDTH,
  PRINT_PAPER_LENGTH,
  PRINT_GAP_LENGTH,
  PRINT_HORIZONTAL_MARGIN,
  PRINT_VERTICAL_MARGIN,
  PRINT_PRINT_DENSITY,
  PRINT_STROBE,
  PRINT_SPEED,
  PRINT_OFFSET,
  PRINT_TEAR_OFF,
  PRINT_GAP_DETECT,
  PRINT_LABEL_LENGTH_CHECK,
  // "Hardware Info"
  HARDWARE_VERSION,
  HARDWARE_SERIAL_NUMBER,
  HARDWARE_PRINTER_ID,
  // "Printer Info"
  INFO_MODEL_NAME,
  INFO_MODEL_TYPE,
  INFO_FIRMWARE_VERSION,
  INFO_HEAD_TEMPERATURE,
  SETTING_FIELD_COUNT
};

struct SettingField {
  SettingFieldId id;
  const char* page;     // the page's caption as its tab shows it ("Print&Page")
  const char* caption;  // the field's caption as the page shows it ("Paper Width:")
  FieldKind kind;
  const std::vector<std::string>* items;  // List: the item texts, index = value; else null
  // Int and SignedOffset: the range a Set requires (min > max: any integer;
  // for a signed offset the range of the number without its sign). Text:
  // max is the longest text.
  int min, max;
  bool readOnly;  // shown only, never written (the Printer Info page)
  bool readable;  // has a Get (the label-length check is Set only)
  int bank;       // the memory bank whose byte holds it, 0 for none; fields of one bank share the byte
};

// The fields in page order, and on each page in screen order; the id is
// the index.
const std::array<SettingField, SETTING_FIELD_COUNT>& SettingFields();
const SettingField& GetSettingField(SettingFieldId id);
// The caption without its trailing colon and blanks ("Paper Width").
std::string FieldName(const SettingField& field);
// The field of that page caption and name (FieldName); null when none.
const SettingField* FindSettingField(const std::string& page, const std::string& name);

struct FieldValue {
  std::string text;  // Text: the text (8-bit characters, as the window holds them)
  int number = 0;    // Int and SignedOffset: the number; List: the item index

  static FieldValue Text(std::string text) { return {std::move(text), 0}; }
  static FieldValue Number(int number) { return {{}, number}; }
  bool operator==(const FieldValue& other) const = default;
};
// Per field (by id): its value, or nullopt when it was not read (or is not
// to be written).
using SettingValues = std::array<std::optional<FieldValue>, SETTING_FIELD_COUNT>;

// The item text of a list value; empty when the index is outside the list.
std::string ItemText(const SettingField& field, int index);
// The item of that text; -1 when the list has none.
int ItemIndex(const SettingField& field, const std::string& text);
// Why the value cannot be written to the field, or nullopt when it can: a
// number outside its range, an index outside the list, a text longer than
// the field holds or with a control character in it (it would end the
// command early and start another one).
std::optional<std::string> CheckFieldValue(const SettingField& field, const FieldValue& value);

// Runs every Get of the pages once, in page and screen order, and gives
// each readable field the value the page would show, nullopt when the
// printer did not answer or the page would show nothing (a byte outside a
// list, a reply that is not a number). The Printer Info fields are shown
// only when the temperature query answered, as on the page. The pages'
// notices are given as the Gets run.
SettingValues ReadSettings(PrinterPort& port, Notices& notices);

enum class FieldWrite {
  NotGiven,  // no value for it
  ReadOnly,  // a value for a read-only field: never written
  Refused,   // the value failed CheckFieldValue; nothing sent for it
  Failed,    // the write was not delivered, or a shared byte could not be read
  Written,   // delivered
};
struct SettingsWriteResult {
  std::array<FieldWrite, SETTING_FIELD_COUNT> outcome{};
  std::array<std::string, SETTING_FIELD_COUNT> problem{};  // why, for Refused and Failed
  // Every given writable field was written.
  bool AllWritten() const;
};

// Writes every given value of a writable field with the page's Set, in
// page and screen order. Fields that share one memory-bank byte are
// written together, in one write of the byte built from all their values;
// when only some of them are given, the byte is read first and the others
// keep what the printer holds (when that read fails, nothing is written to
// the byte). The pages' notices are given as the Sets run.
SettingsWriteResult WriteSettings(PrinterPort& port, const SettingValues& values, Notices& notices);

}  // namespace tagwright
