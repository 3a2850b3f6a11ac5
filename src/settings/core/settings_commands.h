#pragma once
// Commands and reply decoders of the User Setting Manager's pages: values
// to bytes and bytes to values, no Qt. Memory-bank values are raw bytes;
// list choices are indexes with -1 for "no choice".
#include <cstdint>
#include <string>
#include <vector>

namespace tagwright {

// ---- Memory banks ---------------------------------------------------------
constexpr int BANK_CODE_PAGE = 1;   // default code page (Language page)
constexpr int BANK_SERIAL = 2;      // serial line settings, one bit field each
constexpr int BANK_ICS_SPEED = 3;   // ICS index (Language) / print speed bits 5-7
constexpr int BANK_STROBE_GAP = 4;  // print strobe bits 6-7, gap detect bit 5

// ---- Serial page: bank 2 --------------------------------------------------
// bit 0 handShake, 1 stopBit, 2 dataLength, 3 parityCheck, 4 paritySelection,
// bits 5-6 baudrate, bit 7 ignored when read and 0 when written.
struct SerialBank {
  int handShake = -1;        // "Hardware" 0, "Software" 1
  int stopBit = -1;          // "1 Stop Bit" 0, "2 Stop Bit" 1
  int dataLength = -1;       // "8" 0, "7" 1
  int parityCheck = -1;      // "No Parity" 0, "Parity" 1
  int paritySelection = -1;  // "Even" 0, "Odd" 1
  int baudrate = -1;         // "By Dip Switch" 0, "38400" 1, "57600" 2
};
// Bits 5 and 6 both set: 2 ("57600"); bit 5 only: 1 ("38400"); else 0.
int DecodeBaudrate(uint8_t bank);
// 2 -> 0x60, 1 -> 0x20, anything else -> 0x00.
uint8_t EncodeBaudrate(int index);
SerialBank DecodeSerialBank(uint8_t bank);
// A one-bit setting is set when its choice is anything but the first item.
uint8_t EncodeSerialBank(const SerialBank& fields);

// The six lists' captions and item texts, in screen order (the order of
// SerialBank's fields).
struct SerialRow {
  const char* caption;
  std::vector<std::string> items;
};
constexpr int SERIAL_ROW_COUNT = 6;
const SerialRow& GetSerialRow(int row);
// The field of a SerialBank shown in row (0 hand shake .. 5 baudrate).
int& SerialBankField(SerialBank& fields, int row);
int SerialBankField(const SerialBank& fields, int row);

// ---- Print&Page page ------------------------------------------------------
// Strobe (bank 4 bits 6-7): 0x00 "2" (0), 0x40 "3" (1), 0x80 "4" (2); any
// other byte, -1.
int DecodeStrobe(uint8_t bank);
uint8_t EncodeStrobe(int choice);  // 0x00 when no choice
// Gap detect (bank 4 bit 5): 0x00 lower (0), 0x20 upper (1), else -1.
int DecodeGapDetect(uint8_t bank);
uint8_t EncodeGapDetect(int index);  // 0x00 when no choice
// Speed (bank 3, mask 0xE0): 0x20 "3ips" (1) .. 0xC0 "8ips" (6); 0x00 and
// 0xE0 "Default" (0).
int DecodeSpeed(uint8_t bank);
uint8_t EncodeSpeed(int index);  // index * 0x20; 0x00 for Default or none

// The items of the page's choices.
const std::vector<std::string>& StrobeItems();       // "2", "3", "4"
const std::vector<std::string>& SpeedItems();        // "Default", "3ips" .. "8ips"
const std::vector<std::string>& GapDetectItems();    // lower, upper position of gap
const std::vector<std::string>& LabelLengthItems();  // "Disable", "Enable"

// A number row of the page: its query, its Set prefix and its texts.
struct NumberRow {
  const char* label;       // the row label
  const char* getCommand;  // 8 bytes with CR LF
  const char* setPrefix;   // followed by the value in decimal and CR
  int min, max;            // range a Set requires; min > max: any integer
  const char* getSuccess;
  const char* getFailure;
  const char* setSuccess;
  const char* setFailure;
};
enum NumberRowId {
  PAPER_WIDTH,
  PAPER_LENGTH,
  GAP_LENGTH,
  HORIZONTAL_MARGIN,
  VERTICAL_MARGIN,
  PRINT_DENSITY,
  NUMBER_ROW_COUNT
};
const NumberRow& GetNumberRow(int id);
constexpr int NUMBER_ROW_PAUSE_MS = 10;
constexpr int NUMBER_ROW_CAPACITY = 32;
// prefix + value in decimal ("-" for negatives, no leading zeros) + CR.
std::string NumberRowSetCommand(int id, int value);

// Print offset ("^SA\r\n") and tear-off/cutting ("^PI4,2\r\n") replies,
// decoded by position: sign byte, then three digits.
constexpr int POSITION_CAPACITY = 7;
inline const std::string OFFSET_QUERY = "^SA\r\n";
inline const std::string TEAR_OFF_QUERY = "^PI4,2\r\n";
struct PositionReply {
  bool valid = false;     // bytes 1 to 3 are digits
  bool negative = false;  // first byte is '-'
  int value = 0;          // 100 * d1 + 10 * d2 + d3
};
// Only a reply of at least four bytes whose second to fourth are digits
// decodes; anything else is refused rather than shown as a made-up number.
PositionReply DecodePositionReply(const std::string& replyBytes);
// The typed text of an offset or tear-off edit as its Set sends it: its
// digits as typed (a leading zero stays), without surrounding blanks or a
// sign of its own. Validation lets " +07 " and "-0" through; the sign comes
// from the "(-)" box, and a second one would spoil the command. Only digits
// ever reach the command: the blanks validation trims include a no-break
// space, which is no ASCII blank.
std::string TypedPositionDigits(const std::string& typedText);
// "SA" or "TA", "-" or "+", the typed text as typed, CR LF.
std::string OffsetSetCommand(bool negative, const std::string& typedText);
std::string TearOffSetCommand(bool negative, const std::string& typedText);
// "^MBL0" disable, "^MBL1" enable: 5 bytes, no line end.
std::string LabelLengthCheckCommand(int choice);
// "^MBU" 0x0F ",99" CR: 9 bytes.
std::string InitializeUserSettingsCommand();

// ---- Hardware Info page ---------------------------------------------------
struct IdentityField {
  const char* group;      // group box caption
  const char* label;      // edit label
  int maxLength;          // longest text accepted
  int capacity;           // reply capacity of the Get
  const char* getPrefix;  // "... is " + text + "."
  const char* getNull;    // text when nothing came
  const char* setSuccess;
  const char* setFailure;
  const char* initSuccess;
  const char* initFailure;
  const char* tooLong;  // length guard warning
};
constexpr int IDENTITY_FIELD_COUNT = 3;  // 0 hardware version, 1 serial number, 2 printer ID
const IdentityField& GetIdentityField(int n);
constexpr int IDENTITY_GET_PAUSE_MS = 100;
constexpr int IDENTITY_STORE_PAUSE_MS = 5700;                    // the printer stores the value meanwhile
std::string IdentityGetCommand(int n);                           // "^MBX" n CR
std::string IdentitySetCommand(int n, const std::string& text);  // "^MBY" n "," text CR LF
std::string IdentityInitializeCommand(int n);                    // "^MBY" 0x0F "," n CR LF

// ---- Printer Info page ----------------------------------------------------
inline const std::string MODEL_NAME_QUERY = "^PI0";
inline const std::string MODEL_TYPE_QUERY = "^PI1";
inline const std::string FIRMWARE_QUERY = "^PI2";
inline const std::string HEAD_TEMPERATURE_QUERY = "^PI4,0";
constexpr int PRINTER_INFO_PAUSE_MS = 10;
constexpr int PRINTER_INFO_CAPACITY = 32;

// ---- Language page --------------------------------------------------------
// The lists' item texts; an item's index is its bank value.
const std::vector<std::string>& CodePageItems();      // bank 1
const std::vector<std::string>& CharacterSetItems();  // bank 3
constexpr int LANGUAGE_PAUSE_MS = 50;
constexpr int SERIAL_PAUSE_MS = 10;
constexpr int PRINT_PAGE_BANK_PAUSE_MS = 10;

}  // namespace tagwright
