/*
 * Builds the text of the tag commands and holds the arithmetic around them: which ranges are
 * accepted, how a reply is split into reads and how its characters spread over the boxes. The
 * functions work on their arguments alone and send nothing. The reply length, the read plan and
 * the distribution must agree on the characters per box, which is why the length and the
 * distribution both ask RfidCharsPerBox.
 */
#include "rfid/core/rfid_tag_commands.h"

#include <algorithm>

namespace tagwright {

namespace {
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}
// Any format other than ASCII counts as Hex, the same choice RfidCharsPerBox makes, so the letter
// sent and the box width stay in step.
const char* FormatField(int dataFormat) { return dataFormat == RFID_ASCII ? "A," : "H,"; }
std::string Range(int startBlock, int byteCount) {
  return std::to_string(startBlock) + "," + std::to_string(byteCount);
}
}  // namespace

std::vector<std::string> RfidStartBlockEntries() { return Numbers(0, 16); }
std::vector<std::string> RfidByteCountEntries() { return Numbers(RFID_WINDOW_FIRST_BYTE_COUNT, 64); }

// The limit lies above the 64 boxes: block 16 with 53 bytes gives 69 and passes, though its last
// five boxes, 65 to 69, do not exist and RfidDistributeReply skips them.
bool RfidWindowRangeValid(int startBlock, int byteCount) { return startBlock + byteCount <= RFID_WINDOW_RANGE_LIMIT; }

int RfidCharsPerBox(int dataFormat) { return dataFormat == RFID_ASCII ? 1 : 2; }

std::string RfidWriteCommand(int memory, int tagKind, int dataFormat, int startBlock, int byteCount,
                             const std::string& data) {
  std::string text = tagKind == RFID_LABEL_TAG ? ">RFW," : ">RFw,";
  // User memory sends no data format, and its letter stays upper case for every tag kind, unlike
  // in RfidReadCommand.
  text += memory == RFID_USER_MEMORY ? "U," : FormatField(dataFormat);
  text += Range(startBlock, byteCount) + ",'" + data + "'\r";
  return text;
}

std::string RfidLockCommand(const RfidLockPayload& payload) { return ">RFLP,L,'" + payload.Text() + "'\r"; }

std::string RemoveDots(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '.') out += c;
  return out;
}

bool RfidPasswordValid(const std::string& text) {
  return RemoveDots(text).size() == static_cast<size_t>(RFID_PASSWORD_CHARS);
}

std::string RfidPasswordLine(const std::string& access, const std::string& kill) {
  return ">RFZ,'00000000,00000000," + RemoveDots(access) + "," + RemoveDots(kill) + "'";
}

// Typing "12" gives "12.", and "12.34" gives "12.34."; at 11 characters the text is complete and
// gets no further dot.
std::string RfidPasswordAfterEdit(const std::string& text) {
  const size_t n = text.size();
  return n == 2 || n == 5 || n == 8 ? text + "." : text;
}

std::string RfidReadCommand(int tagKind, int memory, int dataFormat, int startBlock, int byteCount) {
  const bool label = tagKind == RFID_LABEL_TAG;
  std::string text = label ? ">RFR," : ">RFr,";
  if (memory == RFID_USER_MEMORY)
    text += label ? "U," : "u,";
  else
    text += FormatField(dataFormat);
  return text + Range(startBlock, byteCount) + ",S\r";
}

std::string RfidPrintReadCommand(int dataFormat, int startBlock, int byteCount) {
  return std::string(">RFR,") + FormatField(dataFormat) + Range(startBlock, byteCount) + ",P\r";
}

int RfidReplyLength(int byteCount, int dataFormat) { return byteCount * RfidCharsPerBox(dataFormat); }

std::vector<RfidReadStep> RfidReadPlan(PortKind kind, int replyLength) {
  std::vector<RfidReadStep> plan;
  // The clamp keeps every step inside the reply buffer, and a negative length becomes an empty
  // read.
  const int length = std::clamp(replyLength, 0, RFID_REPLY_BUFFER);
  if (kind != PortKind::Usb) {
    plan.push_back({0, length, 0});
    return plan;
  }
  int offset = 0;
  for (int i = 0; i < length / RFID_USB_PIECE; ++i, offset += RFID_USB_PIECE)
    plan.push_back({offset, RFID_USB_PIECE, RFID_USB_PAUSE_MS});
  // The remainder still asks for a full piece: 24 characters give reads of 16 at offsets 0 and 16.
  // This cannot pass the buffer's end, because 256 is a multiple of 16.
  if (length % RFID_USB_PIECE != 0) plan.push_back({offset, RFID_USB_PIECE, 0});
  return plan;
}

// Offset 60 with count 10 gives boxes 61 to 64 of 64. Offset 64 gives first 65 and last 64, which
// is the empty range.
RfidBoxRange RfidBoxesOfRange(int offset, int count, int boxCount) {
  RfidBoxRange range;
  range.first = std::max(offset + 1, 1);
  range.last = std::min(offset + count, boxCount);
  return range;
}

std::array<std::string, RFID_WINDOW_BOXES> RfidDistributeReply(const std::string& buffer, int startBlock, int byteCount,
                                                               int dataFormat) {
  std::array<std::string, RFID_WINDOW_BOXES> boxes;
  boxes.fill("-");
  const size_t width = static_cast<size_t>(RfidCharsPerBox(dataFormat));
  for (int i = 0; i < byteCount; ++i) {
    const int box = startBlock + 1 + i;
    if (box < 1 || box > RFID_WINDOW_BOXES) continue;
    std::string text;
    // The position follows the byte, not the box, so a skipped box still uses up its characters.
    // With start block 4 in Hex, box 5 takes characters 0 and 1, box 6 takes 2 and 3.
    const size_t at = static_cast<size_t>(i) * width;
    // A box inside the range that the reply does not reach ends up empty instead of "-".
    for (size_t j = at; j < at + width && j < buffer.size() && buffer[j] != '\0'; ++j) text += buffer[j];
    boxes[static_cast<size_t>(box - 1)] = text;
  }
  return boxes;
}

std::vector<std::string> RfidBuilderStartEntries() { return Numbers(4, 10); }
// Without "8", position 4 means block 9, so a block cannot be worked out as position + 4 beyond
// the first four entries.
std::vector<std::string> RfidBuilderReadStartEntries() { return {"4", "5", "6", "7", "9", "10"}; }
std::vector<std::string> RfidBuilderByteCountEntries() { return Numbers(1, 12); }

// startPosition counts from 0 and is not a block number: block 10 is position 6 in
// RfidBuilderStartEntries and leaves room for 6 bytes.
bool RfidBuilderRangeValid(int startPosition, int byteCount) { return startPosition + byteCount <= RFID_BUILDER_BOXES; }

std::string RfidWriteBuilderLine(int dataFormat, int startBlock, int byteCount, const std::string& data) {
  return std::string(">RFW,") + FormatField(dataFormat) + Range(startBlock, byteCount) + ",'" + data + "'";
}

std::string RfidReadBuilderLine(int dataFormat, int startBlock, int byteCount, int outputType) {
  return std::string(">RFR,") + FormatField(dataFormat) + Range(startBlock, byteCount) + "," +
         (outputType == 1 ? "P" : "S");
}

std::string RfidLockBuilderLine(bool unlock, const RfidLockPayload& payload) {
  return std::string(">RFLP,") + (unlock ? "U,'" : "L,'") + payload.Text() + "'";
}

std::string RfidAutoLockLine(int choice) {
  if (choice == 0) return ">RFLK";
  if (choice == 1) return ">RFUL";
  return "";
}

// The order of the tests matters: box 3 is handled before nextEnabled is looked at, and the last
// box before it too, since that one has no next box.
RfidFocusMove RfidFocusAfterFull(RfidGridKind kind, int box, bool nextEnabled) {
  const bool window = kind == RfidGridKind::WriteWindow;
  const int last = window ? RFID_WINDOW_BOXES : RFID_BUILDER_BOXES;
  if (box == 3) return {RfidFocusMove::BOX, 4};
  if (box >= last) return window ? RfidFocusMove{RfidFocusMove::SET_DATA_BUTTON, 0} : RfidFocusMove{};
  if (nextEnabled) return {RfidFocusMove::BOX, box + 1};
  return window ? RfidFocusMove{RfidFocusMove::WRITE_BUTTON, 0} : RfidFocusMove{};
}

}  // namespace tagwright
