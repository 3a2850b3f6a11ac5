// Fuzz target: the RFID configuration's Get (seven information replies
// and what they set) and Set text, and the reading of a tag's reply and
// its distribution into the read window's boxes, over a real PrinterPort
// of any kind whose printer the input scripts (see scripted_port.h).
//
// Checked on every run:
//  - an information reply stays in its 16 bytes and a zero after them,
//    holds the bytes the printer sent next, and its text stops at the
//    first zero byte;
//  - each reply sets only its own field; the leading number of a reply
//    reads back any int as written and saturates beyond; the transponder
//    position is the reply without its trailing blanks;
//  - a list entry's value sent as a reply sets that entry, and the Set
//    text carries it back;
//  - whatever the replies were, the Set text is two commands, each ending
//    in its one CR (no reply can add a command of its own);
//  - a tag read never asks for more than the 256-byte buffer holds, keeps
//    the zero after it, puts each read's bytes in its slot, and takes its
//    bytes from the printer's replies in order;
//  - the boxes of the range hold their one or two characters of the reply
//    (up to a zero byte), every other box holds "-".
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "port/printer_socket.h"
#include "rfid/core/rfid_config_commands.h"
#include "rfid/core/rfid_exchange.h"
#include "rfid/core/rfid_tag_commands.h"
#include "scripted_port.h"

namespace {

using namespace tagwright;
using fuzz::FuzzInput;
using fuzz::Printable;
using fuzz::ScriptedPort;

bool SameValues(const RfidConfigValues& a, const RfidConfigValues& b) {
  return a.tagType == b.tagType && a.powerPosition == b.powerPosition &&
         a.transponderPosition == b.transponderPosition && a.retryPosition == b.retryPosition &&
         a.labelPosition == b.labelPosition && a.validCount == b.validCount && a.voidCount == b.voidCount;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The Set text: ">RFS," fields CR ">RFTP," position CR, and no other CR.
void CheckSetText(const RfidConfigValues& values, const std::string& what) {
  const std::string text = RfidConfigSetText(values);
  FUZZ_CHECK(text.compare(0, 5, ">RFS,") == 0 && text.back() == '\r', what + " -> " + Printable(text));
  const size_t first = text.find('\r');
  FUZZ_CHECK(text.compare(first + 1, 6, ">RFTP,") == 0, what + " -> " + Printable(text));
  FUZZ_CHECK(std::count(text.begin(), text.end(), '\r') == 2 && text.find('\n') == std::string::npos,
             what + " -> " + Printable(text));
}

void CheckApply(int n, const std::string& reply, const RfidConfigValues& before) {
  RfidConfigValues after = before;
  ApplyRfidInfoReply(n, reply, after);
  const std::string what = "reply " + std::to_string(n) + " " + Printable(reply);
  // Only the field of the reply changes.
  RfidConfigValues others = after;
  switch (n) {
    case 1: {
      const int expected = reply.rfind("GEN2", 0) == 0 ? 0 : !reply.empty() && reply[0] == 'I' ? 1 : before.tagType;
      FUZZ_CHECK(after.tagType == expected, what);
      others.tagType = before.tagType;
      break;
    }
    case 2: {
      const int number = LeadingNumber(reply);
      FUZZ_CHECK(after.powerPosition == (number == INT_MIN ? INT_MIN : number - 1), what);
      others.powerPosition = before.powerPosition;
      break;
    }
    case 3: {
      const std::string& position = after.transponderPosition;
      FUZZ_CHECK(reply.compare(0, position.size(), position) == 0, what);
      FUZZ_CHECK(position.empty() || !Blank(position.back()), what);
      for (size_t i = position.size(); i < reply.size(); ++i) FUZZ_CHECK(Blank(reply[i]), what);
      others.transponderPosition = before.transponderPosition;
      break;
    }
    case 4:
      FUZZ_CHECK(after.retryPosition == LeadingNumber(reply), what);
      others.retryPosition = before.retryPosition;
      break;
    case 5:
      FUZZ_CHECK(after.labelPosition == LeadingNumber(reply), what);
      others.labelPosition = before.labelPosition;
      break;
    case 6:
      FUZZ_CHECK(after.validCount == reply, what);
      others.validCount = before.validCount;
      break;
    case 7:
      FUZZ_CHECK(after.voidCount == reply, what);
      others.voidCount = before.voidCount;
      break;
    default: break;
  }
  FUZZ_CHECK(SameValues(others, before), what);
}

void CheckConfigGet(FuzzInput& in) {
  RfidConfigValues values;
  if (in.Bool()) ApplyRfidDefaults(values);
  ScriptedPort port(in, 10);
  const std::string what =
      "kind " + std::to_string(static_cast<int>(port.Kind())) + " stream " + Printable(port.Stream());
  QueryReply last;
  for (int n = 1; n <= RFID_INFO_QUERY_COUNT; ++n) {
    port.Mark();
    last = RfidInfoExchange(port.Port(), RfidInfoQuery(n));
    FUZZ_CHECK(last.buffer.size() == RFID_INFO_CAPACITY + 1u && last.buffer.back() == '\0', what);
    FUZZ_CHECK(last.count <= RFID_INFO_CAPACITY && last.count >= (port.Kind() == PortKind::Ethernet ? -1 : 0), what);
    const std::string taken = port.Taken();
    FUZZ_CHECK(static_cast<long>(taken.size()) == std::max(last.count, 0L), what);
    std::string expected = taken;
    expected.resize(RFID_INFO_CAPACITY + 1u, '\0');
    FUZZ_CHECK(last.buffer == expected, what + " buffer " + Printable(last.buffer));
    const std::string text = last.AsReceived();
    FUZZ_CHECK(text == taken.substr(0, taken.find('\0')), what);
    CheckApply(n, text, values);
    ApplyRfidInfoReply(n, text, values);
  }
  CheckSetText(values, what);
}

void CheckNumbers(FuzzInput& in) {
  // The leading number: any int as written, after blanks and a sign, and
  // before anything that is no digit.
  const int value = in.I32();
  std::string blanks(in.Range(0, 3), ' ');
  for (char& c : blanks) c = " \t\n\v\f\r"[in.Byte() % 6];
  std::string tail = in.Piece();
  if (!tail.empty() && tail[0] >= '0' && tail[0] <= '9') tail[0] = ',';
  const std::string written = blanks + (value >= 0 && in.Bool() ? "+" : "") + std::to_string(value) + tail;
  FUZZ_CHECK(LeadingNumber(written) == value, Printable(written));
  // Beyond an int: the nearest int of the sign.
  const bool negative = in.Bool();
  const std::string huge = std::string(negative ? "-" : "") + std::string(in.Range(11, 40), '9');
  FUZZ_CHECK(LeadingNumber(huge) == (negative ? INT_MIN : INT_MAX), huge);

  // Anything: a number of the text's sign, and its trim.
  const std::string any = in.Piece();
  const int number = LeadingNumber(any);
  const size_t first = any.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string::npos || any[first] != '-') FUZZ_CHECK(number >= 0, Printable(any));
  const std::string trimmed = TrimTrailingSpace(any);
  FUZZ_CHECK(any.compare(0, trimmed.size(), trimmed) == 0 && (trimmed.empty() || !Blank(trimmed.back())),
             Printable(any));
  RfidConfigValues values;
  for (int n : {0, 8, in.Range(-100, 100)}) CheckApply(n, any, values);

  // The lists: an entry's value as the printer sends it sets the entry,
  // and the Set text sends it back.
  RfidConfigValues chosen;
  chosen.tagType = in.Range(0, 1);
  chosen.powerPosition = in.Range(0, static_cast<int>(RfidPowerEntries().size()) - 1);
  chosen.retryPosition = in.Range(0, static_cast<int>(RfidRetryEntries().size()) - 1);
  chosen.labelPosition = in.Range(0, static_cast<int>(RfidLabelEntries().size()) - 1);
  chosen.transponderPosition = std::to_string(in.Range(0, 9999));
  RfidConfigValues read;
  ApplyRfidInfoReply(1, chosen.tagType == 0 ? "GEN2\r\n" : "ISO-B\r\n", read);
  ApplyRfidInfoReply(2, std::to_string(chosen.powerPosition + 1) + "\r\n", read);
  ApplyRfidInfoReply(3, chosen.transponderPosition + " \r\n", read);
  ApplyRfidInfoReply(4, std::to_string(chosen.retryPosition) + "\r\n", read);
  ApplyRfidInfoReply(5, std::to_string(chosen.labelPosition) + "\r\n", read);
  FUZZ_CHECK(SameValues(read, chosen), "list values");
  const std::string set = RfidConfigSetText(read);
  const std::string expected = std::string(">RFS,") + (chosen.tagType == 0 ? "5," : "2,") +
                               std::to_string(chosen.retryPosition) + "," + std::to_string(chosen.labelPosition) + "," +
                               std::to_string(chosen.powerPosition + 1) + "\r>RFTP," + chosen.transponderPosition +
                               "\r";
  FUZZ_CHECK(set == expected, Printable(set));

  // A position typed or received with control bytes in it.
  chosen.transponderPosition = any;
  CheckSetText(chosen, Printable(any));
}

void CheckTagRead(FuzzInput& in) {
  const int dataFormat = in.Range(0, 1);
  const int startBlock = in.Range(-1, 16);                                // the list, or none
  const int byteCount = in.Range(-1, 62) + RFID_WINDOW_FIRST_BYTE_COUNT;  // the same
  ScriptedPort port(in, 20);
  const int replyLength = RfidReplyLength(byteCount, dataFormat);
  const std::string what = "kind " + std::to_string(static_cast<int>(port.Kind())) + " start " +
                           std::to_string(startBlock) + " count " + std::to_string(byteCount) + " stream " +
                           Printable(port.Stream());
  const std::vector<RfidReadStep> plan = RfidReadPlan(port.Kind(), replyLength);
  for (const RfidReadStep& step : plan)
    FUZZ_CHECK(step.offset >= 0 && step.maximum >= 0 && step.offset + step.maximum <= RFID_REPLY_BUFFER, what);

  port.Mark();
  const QueryReply reply = RfidReadReply(port.Port(), replyLength);
  FUZZ_CHECK(reply.buffer.size() == RFID_REPLY_BUFFER + 1u && reply.buffer.back() == '\0', what);
  const std::string taken = port.Taken();
  // Each read's bytes in its slot, zeros elsewhere.
  std::string expected(RFID_REPLY_BUFFER + 1u, '\0');
  if (port.Kind() == PortKind::Usb) {
    const std::vector<std::string> reads = port.UsbReads();
    FUZZ_CHECK(reads.size() == plan.size(), what);
    std::string all;
    for (size_t i = 0; i < reads.size(); ++i) {
      FUZZ_CHECK(reads[i].size() <= static_cast<size_t>(plan[i].maximum), what);
      expected.replace(static_cast<size_t>(plan[i].offset), reads[i].size(), reads[i]);
      all += reads[i];
    }
    FUZZ_CHECK(all == taken, what);
    if (!reads.empty()) FUZZ_CHECK(reply.count == static_cast<long>(reads.back().size()), what);
  } else {
    const long limit = port.Kind() == PortKind::Ethernet ? std::min<long>(replyLength, PrinterSocket::RECEIVE_LIMIT)
                                                         : std::clamp(replyLength, 0, RFID_REPLY_BUFFER);
    FUZZ_CHECK(reply.count <= limit && static_cast<long>(taken.size()) == std::max(reply.count, 0L), what);
    expected.replace(0, taken.size(), taken);
  }
  FUZZ_CHECK(reply.buffer == expected, what + " buffer " + Printable(reply.buffer));

  const std::array<std::string, RFID_WINDOW_BOXES> boxes =
      RfidDistributeReply(reply.buffer, startBlock, byteCount, dataFormat);
  const size_t width = static_cast<size_t>(RfidCharsPerBox(dataFormat));
  for (int box = 1; box <= RFID_WINDOW_BOXES; ++box) {
    const std::string& text = boxes[static_cast<size_t>(box - 1)];
    const int i = box - startBlock - 1;  // the reply's i-th box
    if (i < 0 || i >= byteCount) {
      FUZZ_CHECK(text == "-", what + " box " + std::to_string(box));
      continue;
    }
    std::string own = reply.buffer.substr(static_cast<size_t>(i) * width, width);
    own = own.substr(0, own.find('\0'));
    FUZZ_CHECK(text == own, what + " box " + std::to_string(box) + " " + Printable(text));
  }
  const RfidBoxRange range = RfidBoxesOfRange(startBlock, byteCount, RFID_WINDOW_BOXES);
  FUZZ_CHECK(range.first >= 1 && range.last <= RFID_WINDOW_BOXES, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzInput in(data, size);
  switch (in.Byte() % 3) {
    case 0: CheckConfigGet(in); break;
    case 1: CheckNumbers(in); break;
    default: CheckTagRead(in); break;
  }
  return 0;
}
