#pragma once
// Tag commands of the RFID write and read windows and of the tester's RFID
// builders, the rules of their data boxes and the reading of a tag's reply.
// Windows add the CR the printer needs; builder lines carry no line end.
#include <array>
#include <string>
#include <vector>

#include "port/port_kind.h"
#include "rfid/core/rfid_lock_payload.h"

namespace tagwright {

enum RfidMemory { RFID_EPC_MEMORY = 0, RFID_USER_MEMORY = 1 };
enum RfidTagKind { RFID_NO_TAG_KIND = -1, RFID_LABEL_TAG = 0, RFID_METAL_TAG = 1 };
enum RfidDataFormat { RFID_HEX = 0, RFID_ASCII = 1 };

// ---- The write and read windows: 64 boxes, box k is block k - 1 ----------
constexpr int RFID_WINDOW_BOXES = 64;
// "0".."16" and "2".."64": the start block is its position, the byte count
// its position + 2.
constexpr int RFID_WINDOW_FIRST_BYTE_COUNT = 2;
constexpr int RFID_WINDOW_RANGE_LIMIT = 69;
std::vector<std::string> RfidStartBlockEntries();
std::vector<std::string> RfidByteCountEntries();
// Start block + byte count may not exceed 69.
bool RfidWindowRangeValid(int startBlock, int byteCount);

// Characters a box holds: 2 for Hex, 1 for ASCII.
int RfidCharsPerBox(int dataFormat);

// ">RFW," (Label) or ">RFw," (Metal or none), "A," or "H," for EPC memory,
// "U," for user memory, start "," count ",'" data "'" CR.
std::string RfidWriteCommand(int memory, int tagKind, int dataFormat, int startBlock, int byteCount,
                             const std::string& data);
// ">RFLP,L,'" payload "'" CR.
std::string RfidLockCommand(const RfidLockPayload& payload);
inline const std::string RFID_UNLOCK_COMMAND = ">RFUL\r";
inline const std::string RFID_LABEL_PRINT = "P1\r";

// The passwords of the write window and the password builder.
constexpr int RFID_PASSWORD_CHARS = 8;
inline const std::string RFID_ZERO_PASSWORD = "00.00.00.00";
// The text with every "." removed.
std::string RemoveDots(const std::string& text);
// Eight characters besides the dots (they are not checked for hex digits).
bool RfidPasswordValid(const std::string& text);
// ">RFZ,'00000000,00000000," access "," kill "'", dots removed.
std::string RfidPasswordLine(const std::string& access, const std::string& kill);
// The password text after the user changed it: a "." is appended when it
// is 2, 5 or 8 characters long, so that the dotted form builds itself.
std::string RfidPasswordAfterEdit(const std::string& text);

// ">RFR," (Label) or ">RFr," (Metal), then "U,"/"u," for user memory or
// "H,"/"A," for EPC memory, start "," count ",S" CR.
std::string RfidReadCommand(int tagKind, int memory, int dataFormat, int startBlock, int byteCount);
// Print: ">RFR," "H,"/"A," start "," count ",P" CR, whatever the tag and memory.
std::string RfidPrintReadCommand(int dataFormat, int startBlock, int byteCount);

constexpr int RFID_READ_PAUSE_MS = 4000;
constexpr int RFID_REPLY_BUFFER = 256;
constexpr int RFID_USB_PIECE = 16;
constexpr int RFID_USB_PAUSE_MS = 200;
// The reply's length: 2 characters a byte in Hex, 1 in ASCII.
int RfidReplyLength(int byteCount, int dataFormat);

// One read of the reply: at most `maximum` bytes into the reply buffer at
// `offset`, then a pause.
struct RfidReadStep {
  int offset = 0;
  int maximum = 0;
  int pauseAfterMs = 0;
  bool operator==(const RfidReadStep&) const = default;
};
// USB: one 16-byte read per whole 16 bytes, each followed by 200 ms, then one
// read of at most 16 for a remainder. Other kinds: one read of the whole
// length (Ethernet's port returns at most 32 bytes of it).
std::vector<RfidReadStep> RfidReadPlan(PortKind kind, int replyLength);

// The 64 boxes after a reply: "-" outside the range, the range filled from
// the buffer's start two characters (Hex) or one (ASCII) a box; a zero byte
// ends a box's text. Boxes beyond 64 are skipped.
std::array<std::string, RFID_WINDOW_BOXES> RfidDistributeReply(const std::string& buffer, int startBlock, int byteCount,
                                                               int dataFormat);

// The first and last box (1-based) of a range; last < first when none.
struct RfidBoxRange {
  int first = 1;
  int last = 0;
  bool operator==(const RfidBoxRange&) const = default;
};
// Boxes offset + 1 to offset + count, clipped to boxCount.
RfidBoxRange RfidBoxesOfRange(int offset, int count, int boxCount);

// ---- The tester's builders: 12 boxes, box k is block k + 3 ---------------
constexpr int RFID_BUILDER_BOXES = 12;
constexpr int RFID_BUILDER_FIRST_BLOCK = 4;
std::vector<std::string> RfidBuilderStartEntries();      // "4".."10"
std::vector<std::string> RfidBuilderReadStartEntries();  // "4".."7", "9", "10"
std::vector<std::string> RfidBuilderByteCountEntries();  // "1".."12"
// Start position + byte count may not exceed 12.
bool RfidBuilderRangeValid(int startPosition, int byteCount);
// ">RFW," "H,"/"A," block "," count ",'" data "'".
std::string RfidWriteBuilderLine(int dataFormat, int startBlock, int byteCount, const std::string& data);
// ">RFR," "H,"/"A," block "," count "," "S"/"P".
std::string RfidReadBuilderLine(int dataFormat, int startBlock, int byteCount, int outputType);
// ">RFLP," "U,'" or "L,'" payload "'".
std::string RfidLockBuilderLine(bool unlock, const RfidLockPayload& payload);
// Automatic mode: ">RFLK" for Lock (0), ">RFUL" for UnLock (1); none: "".
std::string RfidAutoLockLine(int choice);
inline const std::string RFID_KILL_LINE = ">RFKL";

// ---- Where the focus goes when a data box is full ------------------------
enum class RfidGridKind { WriteWindow, WriteBuilder };
struct RfidFocusMove {
  enum Target { BOX, WRITE_BUTTON, SET_DATA_BUTTON, STAY } target = STAY;
  int box = 0;  // for BOX
  bool operator==(const RfidFocusMove&) const = default;
};
// box is 1-based; nextEnabled tells whether box + 1 is enabled. Box 3 always
// moves to box 4. In the window the last box moves to "Set Data" and a
// disabled next box sends the focus to "Write"; in the builder the last box
// and a disabled next box keep the focus.
RfidFocusMove RfidFocusAfterFull(RfidGridKind kind, int box, bool nextEnabled);

}  // namespace tagwright
