// Fuzz target: the settings pages' reply decoders and command texts, and
// the reply helpers of the settings exchange.
//
// Checked on every run:
//  - every bank decoder gives an index within its list (or -1 where a byte
//    may leave no choice), encoding a decoded choice gives the byte back
//    (the bits the page owns), and decoding an encoded choice gives the
//    choice back;
//  - the memory-bank commands have their fixed sizes and carry the value
//    byte where it belongs;
//  - a position reply decodes only with three digits after its sign byte,
//    to a value within 0 to 999, and decoding what a reply of a value
//    would look like gives the value back;
//  - the typed text of a position edit goes into its Set command as digits
//    only: one sign and one line end in the command whatever was typed, and
//    for a text the page's number check lets through, exactly the digits
//    as typed;
//  - a number row's Set carries the value in decimal and nothing else;
//  - the reply text is a prefix of the buffer up to its first zero byte,
//    with only CR and LF cut from its end; the reply bytes never exceed the
//    count or the capacity.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "port/memory_bank.h"
#include "port/settings_exchange.h"
#include "settings/core/settings_commands.h"

namespace {

using namespace tagwright;
using fuzz::FuzzInput;
using fuzz::Printable;

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
  return text;
}

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool OnlyLineEnds(const std::string& s) {
  for (char c : s)
    if (c != '\r' && c != '\n') return false;
  return true;
}

void CheckBanks(uint8_t bank, FuzzInput& in) {
  const std::string b = "bank " + Hex(bank);
  // Serial page: bits 0-4 one each, bits 5-6 the baudrate, bit 7 ignored.
  const SerialBank serial = DecodeSerialBank(bank);
  for (int field : {serial.handShake, serial.stopBit, serial.dataLength, serial.parityCheck, serial.paritySelection})
    FUZZ_CHECK(field == 0 || field == 1, b);
  FUZZ_CHECK(serial.baudrate >= 0 && serial.baudrate <= 2, b);
  FUZZ_CHECK(DecodeBaudrate(bank) == serial.baudrate, b);
  // Bit 6 alone is no baudrate of the list ("By Dip Switch"), so it does
  // not survive; every other byte comes back without bit 7.
  const uint8_t owned = (bank & 0x60) == 0x40 ? (bank & 0x1F) : (bank & 0x7F);
  FUZZ_CHECK(EncodeSerialBank(serial) == owned, b);

  SerialBank fields;
  fields.handShake = in.Range(0, 1);
  fields.stopBit = in.Range(0, 1);
  fields.dataLength = in.Range(0, 1);
  fields.parityCheck = in.Range(0, 1);
  fields.paritySelection = in.Range(0, 1);
  fields.baudrate = in.Range(0, 2);
  const uint8_t encoded = EncodeSerialBank(fields);
  FUZZ_CHECK((encoded & 0x80) == 0, b);
  const SerialBank back = DecodeSerialBank(encoded);
  FUZZ_CHECK(back.handShake == fields.handShake && back.stopBit == fields.stopBit &&
                 back.dataLength == fields.dataLength && back.parityCheck == fields.parityCheck &&
                 back.paritySelection == fields.paritySelection && back.baudrate == fields.baudrate,
             "encoded " + Hex(encoded));
  // Any choice, in the list or not, gives a byte with bit 7 clear.
  SerialBank odd;
  odd.handShake = in.I32();
  odd.baudrate = in.I32();
  FUZZ_CHECK((EncodeSerialBank(odd) & 0x80) == 0, b);
  const uint8_t baudBits = EncodeBaudrate(odd.baudrate);
  FUZZ_CHECK(baudBits == 0x00 || baudBits == 0x20 || baudBits == 0x60, b);

  // Print&Page page: strobe (bank 4 bits 6-7), gap detect (bit 5), speed
  // (bank 3 bits 5-7).
  const int strobe = DecodeStrobe(bank);
  FUZZ_CHECK(strobe >= -1 && strobe <= 2, b);
  if (strobe >= 0) FUZZ_CHECK(EncodeStrobe(strobe) == bank, b);
  const int gap = DecodeGapDetect(bank);
  FUZZ_CHECK(gap >= -1 && gap <= 1, b);
  if (gap >= 0) FUZZ_CHECK(EncodeGapDetect(gap) == bank, b);
  const int speed = DecodeSpeed(bank);
  FUZZ_CHECK(speed >= 0 && speed <= 6, b);
  FUZZ_CHECK(DecodeSpeed(bank & 0xE0) == speed, b);  // bits 0-4 belong to the ICS index
  FUZZ_CHECK(EncodeSpeed(speed) == ((bank & 0xE0) == 0xE0 ? 0x00 : (bank & 0xE0)), b);

  const int choice = static_cast<int8_t>(in.Byte());
  const std::string c = "choice " + std::to_string(choice);
  const uint8_t strobeByte = EncodeStrobe(choice);
  FUZZ_CHECK(strobeByte == 0x00 || strobeByte == 0x40 || strobeByte == 0x80, c);
  if (choice >= 0 && choice <= 2) FUZZ_CHECK(DecodeStrobe(strobeByte) == choice, c);
  const uint8_t gapByte = EncodeGapDetect(choice);
  FUZZ_CHECK(gapByte == 0x00 || gapByte == 0x20, c);
  if (choice >= 0 && choice <= 1) FUZZ_CHECK(DecodeGapDetect(gapByte) == choice, c);
  const uint8_t speedByte = EncodeSpeed(choice);
  FUZZ_CHECK((speedByte & 0x1F) == 0, c);
  FUZZ_CHECK(DecodeSpeed(speedByte) == (choice >= 1 && choice <= 6 ? choice : 0), c);
}

void CheckBankCommands(uint8_t value, FuzzInput& in) {
  const int bank = in.Range(BANK_CODE_PAGE, BANK_STROBE_GAP);
  const PortKind kind = static_cast<PortKind>(in.Range(0, 3));
  const std::string read = MemoryBankReadCommand(bank, kind);
  FUZZ_CHECK(read.size() == 7 && read.compare(0, 4, "^MBR") == 0 && read[4] == '0' + bank && read[5] == ',' &&
                 read[6] == ReplyChannel(kind),
             Printable(read));
  for (bool lineEnd : {false, true}) {
    const std::string set = MemoryBankSetCommand(bank, value, lineEnd);
    FUZZ_CHECK(set.size() == (lineEnd ? 8u : 7u) && set.compare(0, 4, "^MBS") == 0 && set[4] == '0' + bank &&
                   static_cast<uint8_t>(set[6]) == value && (!lineEnd || set[7] == '\r'),
               Printable(set));
  }
  const std::string apply = MemoryBankApplyCommand(bank);
  FUZZ_CHECK(apply.size() == 6 && apply[4] == static_cast<char>(bank) && apply[5] == '\r', Printable(apply));
}

void CheckPositionReply(const std::string& reply, FuzzInput& in) {
  const PositionReply r = DecodePositionReply(reply);
  const bool digits = reply.size() >= 4 && std::isdigit(static_cast<unsigned char>(reply[1])) &&
                      std::isdigit(static_cast<unsigned char>(reply[2])) &&
                      std::isdigit(static_cast<unsigned char>(reply[3]));
  FUZZ_CHECK(r.valid == digits, Printable(reply));
  if (r.valid) {
    FUZZ_CHECK(r.value >= 0 && r.value <= 999, Printable(reply));
    FUZZ_CHECK(r.negative == (reply[0] == '-'), Printable(reply));
    FUZZ_CHECK(std::atoi(reply.substr(1, 3).c_str()) == r.value, Printable(reply));
  } else {
    FUZZ_CHECK(!r.negative && r.value == 0, Printable(reply));
  }
  // What the printer would send for a value, and whatever follows it.
  const bool negative = in.Bool();
  const int value = in.Range(0, 999);
  char text[8];
  std::snprintf(text, sizeof text, "%c%03d", negative ? '-' : '+', value);
  const PositionReply back = DecodePositionReply(std::string(text) + reply);
  FUZZ_CHECK(back.valid && back.negative == negative && back.value == value, text + Printable(reply));
}

// Bytes that the page's number check trims away as blanks, as the edit's
// text reaches the command: Latin-1 blanks, and '?' for a blank outside
// Latin-1 (a figure or ideographic space).
const char BLANKS[] = {' ', '\t', '\n', '\v', '\f', '\r', '\x85', '\xA0', '?'};

std::string Blanks(FuzzInput& in) {
  std::string out(in.Range(0, 3), ' ');
  for (char& c : out) c = BLANKS[in.Byte() % sizeof BLANKS];
  return out;
}

void CheckSetCommand(const std::string& command, const char* head, bool negative, const std::string& digits) {
  const std::string expected = std::string(head) + (negative ? "-" : "+") + digits + "\r\n";
  FUZZ_CHECK(command == expected, Printable(command) + " vs " + Printable(expected));
}

void CheckTypedPosition(const std::string& typed, FuzzInput& in) {
  // Anything at all: digits only, taken from what was typed.
  const std::string digits = TypedPositionDigits(typed);
  FUZZ_CHECK(AllDigits(digits), Printable(typed) + " -> " + Printable(digits));
  FUZZ_CHECK(typed.find(digits) != std::string::npos, Printable(typed) + " -> " + Printable(digits));
  const bool negative = in.Bool();
  CheckSetCommand(OffsetSetCommand(negative, digits), "SA", negative, digits);
  CheckSetCommand(TearOffSetCommand(negative, digits), "TA", negative, digits);

  // A text the number check accepts: blanks, a sign, digits, blanks.
  std::string number = std::to_string(in.Range(0, 100));
  number.insert(0, static_cast<size_t>(in.Range(0, 2)), '0');  // a leading zero stays
  const int sign = in.Range(0, 2);
  const std::string accepted = Blanks(in) + (sign == 1 ? "+" : sign == 2 ? "-" : "") + number + Blanks(in);
  FUZZ_CHECK(TypedPositionDigits(accepted) == number,
             Printable(accepted) + " -> " + Printable(TypedPositionDigits(accepted)));
}

void CheckNumberRow(FuzzInput& in) {
  const int id = in.Range(0, NUMBER_ROW_COUNT - 1);
  const int value = in.I32();
  const NumberRow& row = GetNumberRow(id);
  const std::string command = NumberRowSetCommand(id, value);
  const std::string prefix = row.setPrefix;
  FUZZ_CHECK(command.compare(0, prefix.size(), prefix) == 0 && command.back() == '\r', Printable(command));
  const std::string number = command.substr(prefix.size(), command.size() - prefix.size() - 1);
  FUZZ_CHECK(number == std::to_string(value), Printable(command));
  FUZZ_CHECK(std::string(row.getCommand).size() == 8, row.label);
}

void CheckReplyText(const std::string& bytes, long count) {
  // Any buffer: the text runs to the first zero byte and loses only the
  // line ends at its end.
  const std::string text = SettingsExchange::ReplyText(bytes);
  const std::string received = bytes.substr(0, bytes.find('\0'));
  FUZZ_CHECK(received.compare(0, text.size(), text) == 0, Printable(bytes));
  FUZZ_CHECK(OnlyLineEnds(received.substr(text.size())), Printable(bytes));
  FUZZ_CHECK(text.empty() || (text.back() != '\r' && text.back() != '\n'), Printable(bytes));

  // A reply as a query leaves it: capacity + 1 bytes, the last one zero,
  // and whatever count the port gave.
  QueryReply reply;
  reply.buffer = bytes;
  reply.buffer.push_back('\0');
  reply.count = count;
  const int capacity = reply.Capacity();
  FUZZ_CHECK(capacity == static_cast<int>(bytes.size()), Printable(bytes));
  FUZZ_CHECK(reply.Ok() == (reply.count >= 1), Printable(bytes));
  const std::string got = reply.Bytes();
  const long expectedSize = reply.count <= 0 ? 0 : std::min<long>(reply.count, capacity);
  FUZZ_CHECK(static_cast<long>(got.size()) == expectedSize, Printable(bytes));
  FUZZ_CHECK(reply.buffer.compare(0, got.size(), got) == 0, Printable(bytes));
  const std::string asReceived = reply.AsReceived();
  FUZZ_CHECK(asReceived == received, Printable(bytes));
  FUZZ_CHECK(static_cast<int>(asReceived.size()) <= capacity, Printable(bytes));
  FUZZ_CHECK(SettingsExchange::ReplyText(reply) == text, Printable(bytes));

  // Not even an empty buffer reads outside itself.
  QueryReply empty;
  empty.count = reply.count;
  FUZZ_CHECK(empty.Capacity() == 0 && empty.Bytes().empty() && empty.AsReceived().empty() &&
                 SettingsExchange::ReplyText(empty).empty(),
             "empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzInput in(data, size);
  const uint8_t bank = in.Byte();
  CheckBanks(bank, in);
  CheckBankCommands(bank, in);
  CheckNumberRow(in);
  const std::string reply = in.Piece();
  CheckPositionReply(reply, in);
  const std::string typed = in.Piece();
  CheckTypedPosition(typed, in);
  const long count = in.I32();
  CheckReplyText(in.Rest(), count);
  return 0;
}
