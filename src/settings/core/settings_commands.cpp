#include "settings/core/settings_commands.h"

#include <cstdlib>

#include "language/code_pages.h"

namespace tagwright {

// Bit 5 gates bit 6, so a byte with only 0x40 set gives 0, the same as 0x00. For example 0x60
// gives 2 and 0x20 gives 1.
int DecodeBaudrate(uint8_t bank) {
  if ((bank & 0x20) == 0) return 0;
  return (bank & 0x40) ? 2 : 1;
}

uint8_t EncodeBaudrate(int index) {
  if (index == 2) return 0x60;
  if (index == 1) return 0x20;
  return 0x00;
}

// Each one-bit field becomes 0 or 1, so no field keeps its -1 default after a decode. For example
// 0x69 gives handShake 1, parityCheck 1 and baudrate 2, with the other fields 0.
SerialBank DecodeSerialBank(uint8_t bank) {
  SerialBank f;
  f.handShake = bank & 0x01 ? 1 : 0;
  f.stopBit = bank & 0x02 ? 1 : 0;
  f.dataLength = bank & 0x04 ? 1 : 0;
  f.parityCheck = bank & 0x08 ? 1 : 0;
  f.paritySelection = bank & 0x10 ? 1 : 0;
  f.baudrate = DecodeBaudrate(bank);
  return f;
}

uint8_t EncodeSerialBank(const SerialBank& f) {
  uint8_t bank = 0;
  if (f.handShake != 0) bank |= 0x01;
  if (f.stopBit != 0) bank |= 0x02;
  if (f.dataLength != 0) bank |= 0x04;
  if (f.parityCheck != 0) bank |= 0x08;
  if (f.paritySelection != 0) bank |= 0x10;
  // The baudrate code uses only 0x60, so OR-ing it in cannot disturb the five flag bits. With
  // handShake 1, parityCheck 1 and baudrate 2 the byte is 0x01 | 0x08 | 0x60 = 0x69.
  bank |= EncodeBaudrate(f.baudrate);
  return bank;
}

int DecodeStrobe(uint8_t bank) {
  switch (bank) {
    case 0x00: return 0;
    case 0x40: return 1;
    case 0x80: return 2;
    default: return -1;
  }
}

uint8_t EncodeStrobe(int choice) {
  switch (choice) {
    case 1: return 0x40;
    case 2: return 0x80;
    default: return 0x00;
  }
}

int DecodeGapDetect(uint8_t bank) {
  switch (bank) {
    case 0x00: return 0;
    case 0x20: return 1;
    default: return -1;
  }
}

uint8_t EncodeGapDetect(int index) { return index == 1 ? 0x20 : 0x00; }

int DecodeSpeed(uint8_t bank) {
  // The mask drops the low five bits before the comparison. For example 0x65 becomes 0x60, and
  // 0x60 / 0x20 gives index 3.
  const int top = bank & 0xE0;
  if (top == 0x00 || top == 0xE0) return 0;
  return top / 0x20;
}

uint8_t EncodeSpeed(int index) {
  // The bounds keep the product within 0x20 to 0xC0. Without them index 7 would give 0xE0, which
  // reads back as 0, and -1 would wrap to that same byte.
  if (index < 1 || index > 6) return 0x00;
  return static_cast<uint8_t>(index * 0x20);
}

namespace {
const NumberRow NUMBER_ROWS[NUMBER_ROW_COUNT] = {
    {"Paper Width:", "^PI5,0\r\n", "^MBU0,", 0, 832, "Getting paper width is successful",
     "Getting paper width is failed", "Setting paper width is successful", "Setting paper width is failed"},
    {"Paper Length:", "^PI5,1\r\n", "^MBU2,", 0, 2432, "Getting paper length is successful",
     "Getting paper length is failed", "Setting paper length is successful", "Setting paper length is failed"},
    {"Gap Length:", "^PI5,2\r\n", "^MBU5,", 1, 0, "Getting gap length is successful", "Getting gap length is failed",
     "Setting gap length is successful", "Setting gap length is failed"},
    {"Paper Horizontal Margin:", "^PI5,3\r\n", "^MBU3,", 0, 832, "Getting paper horizontal margin is successful",
     "Getting paper horizontal margin is failed", "Setting paper horizontal margin is successful",
     "Setting paper horizontal margin is failed"},
    {"Paper Vertical Margin:", "^PI5,4\r\n", "^MBU4,", 0, 2432, "Getting paper vertical margin is successful",
     "Getting paper vertical margin is failed", "Setting paper vertical margin is successful",
     "Setting paper vertical margin is failed"},
    {"Print Density:", "^PI4,1\r\n", "^MBU1,", 0, 20, "Getting print density is successful",
     "Getting print density is failed", "Setting print density is successful", "Setting print density is failed"},
};

// The row position is also the digit sent in the identity commands, so reordering the rows would
// address a different string in the printer. The first number is the text limit and the second the
// reply capacity, which is larger in each row: 7 for 4, 18 for 16, 12 for 7.
const IdentityField IDENTITY_FIELDS[IDENTITY_FIELD_COUNT] = {
    {"Hardware Version", "Version:", 4, 7, "H/W version is ", "H/W version is NULL",
     "Set hardware version is successful", "Set hardware version is failed",
     "Initialize hardware version is successful", "Initialize hardware version is failed",
     "Hardware version string can't over 4 characters."},
    {"Serial Number", "Number:", 16, 18, "Serial Number is ", "Serial Number is NULL",
     "Set serial number is successful", "Set serial number is failed", "Initialize serial number is successful",
     "Initialize serial number is failed", "Serial number string can't over 16 characters."},
    {"User Defined Printer ID", "ID:", 7, 12, "Printer ID is ", "Printer ID is NULL", "Set printer ID is successful",
     "Set printer ID is failed", "Initialize printer ID is successful", "Initialize printer ID is failed",
     "Printer ID string can't over 7 character."},
};

char Digit(int n) { return static_cast<char>('0' + (std::abs(n) % 10)); }

const SerialRow* SerialRows() {
  static const SerialRow rows[SERIAL_ROW_COUNT] = {
      {"Hand Shake :", {"Hardware", "Software"}},
      {"Stop Bit :", {"1 Stop Bit", "2 Stop Bit"}},
      {"Data Length :", {"8", "7"}},
      {"Parity Check :", {"No Parity", "Parity"}},
      {"Parity Selection :", {"Even", "Odd"}},
      {"Baudrate :", {"By Dip Switch", "38400", "57600"}},
  };
  return rows;
}
}  // namespace

const SerialRow& GetSerialRow(int row) { return SerialRows()[row]; }

int& SerialBankField(SerialBank& f, int row) {
  switch (row) {
    case 0: return f.handShake;
    case 1: return f.stopBit;
    case 2: return f.dataLength;
    case 3: return f.parityCheck;
    case 4: return f.paritySelection;
    default: return f.baudrate;
  }
}

int SerialBankField(const SerialBank& f, int row) { return SerialBankField(const_cast<SerialBank&>(f), row); }

const std::vector<std::string>& CodePageItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> list;
    for (const CodePage& page : BankCodePages()) list.emplace_back(page.item);
    return list;
  }();
  return items;
}

const std::vector<std::string>& CharacterSetItems() {
  static const std::vector<std::string> items = {
      "Factory Default ICS", "U.S.A",  "France",   "Germany",       "U.K",
      "Denmark I",           "Sweden", "Italy",    "Spain I",       "Norway",
      "Denmark II",          "Japan",  "Spain II", "Latin America", "Korea",
      "Slovenia/Croatia",    "China",
  };
  return items;
}

const std::vector<std::string>& StrobeItems() {
  static const std::vector<std::string> items = {"2", "3", "4"};
  return items;
}

const std::vector<std::string>& SpeedItems() {
  static const std::vector<std::string> items = {"Default", "3ips", "4ips", "5ips", "6ips", "7ips", "8ips"};
  return items;
}

const std::vector<std::string>& GapDetectItems() {
  static const std::vector<std::string> items = {"Lower Position of Gap", "Upper Position of Gap"};
  return items;
}

const std::vector<std::string>& LabelLengthItems() {
  static const std::vector<std::string> items = {"Disable", "Enable"};
  return items;
}

// The id is not checked here, so callers must pass 0 to NUMBER_ROW_COUNT - 1.
const NumberRow& GetNumberRow(int id) { return NUMBER_ROWS[id]; }

std::string NumberRowSetCommand(int id, int value) {
  return std::string(NUMBER_ROWS[id].setPrefix) + std::to_string(value) + "\r";
}

// The sign is kept apart from the value because an int cannot hold minus zero: "-000" gives
// negative true and value 0. For example "-025" gives negative true and value 25. A first byte
// other than '-' reads as positive, and bytes after the fourth are ignored.
PositionReply DecodePositionReply(const std::string& reply) {
  PositionReply r;
  if (reply.size() < 4) return r;
  for (size_t i = 1; i <= 3; ++i)
    if (reply[i] < '0' || reply[i] > '9') return r;
  r.valid = true;
  r.negative = reply[0] == '-';
  r.value = 100 * (reply[1] - '0') + 10 * (reply[2] - '0') + (reply[3] - '0');
  return r;
}

std::string TypedPositionDigits(const std::string& typed) {
  // The number check trims more than ASCII blanks (a no-break space, or a
  // space outside Latin-1 that reaches us as '?'), so anything before the
  // first digit is left out, and the digits end the text.
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t first = 0;
  while (first < typed.size() && !digit(typed[first])) ++first;
  size_t end = first;
  while (end < typed.size() && digit(typed[end])) ++end;
  // Text without a digit leaves first at the end of the string, where substr is still valid and
  // returns an empty string.
  return typed.substr(first, end - first);
}

std::string OffsetSetCommand(bool negative, const std::string& typedText) {
  return std::string("SA") + (negative ? "-" : "+") + typedText + "\r\n";
}

std::string TearOffSetCommand(bool negative, const std::string& typedText) {
  return std::string("TA") + (negative ? "-" : "+") + typedText + "\r\n";
}

std::string LabelLengthCheckCommand(int choice) { return choice == 1 ? "^MBL1" : "^MBL0"; }

// A hex escape runs on for as long as hex digits follow, so the comma is what ends \x0F here. A
// digit placed directly after it would have to go into a separate literal.
std::string InitializeUserSettingsCommand() { return std::string("^MBU\x0F,99\r"); }

const IdentityField& GetIdentityField(int n) { return IDENTITY_FIELDS[n]; }

std::string IdentityGetCommand(int n) { return std::string("^MBX") + Digit(n) + "\r"; }

// For n 1 and text AB12 this gives ^MBY1,AB12 and CR LF. The text goes in unchanged, so its length
// must be limited beforehand.
std::string IdentitySetCommand(int n, const std::string& text) {
  return std::string("^MBY") + Digit(n) + "," + text + "\r\n";
}

std::string IdentityInitializeCommand(int n) { return std::string("^MBY\x0F,") + Digit(n) + "\r\n"; }

}  // namespace tagwright
