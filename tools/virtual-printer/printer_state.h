// Everything the printer remembers between connections, and its JSON form
// (the --state preset and the --dump file use the same format).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vp {

// One injected misbehaviour of the replies. `command` is "*" for every
// reply, or a command key or its prefix ("^PI5,0", "^PI5", "^MBR", ">RFI").
struct ReplyFault {
  enum class Kind { NoReply, Short, Split, Delay, Close };
  Kind kind = Kind::NoReply;
  std::string command = "*";
  int bytes = -1;   // Short: bytes kept (default half); Split: first piece (default half); Close: bytes sent before
                    // closing (default 0)
  int gapMs = 50;   // Split: pause between the two pieces
  int delayMs = 0;  // Delay (and, added, any other kind): wait before the first byte
  int times = 0;    // how many more replies it applies to; 0 = every one
};

struct Faults {
  std::vector<ReplyFault> replies;
  bool refuseConnections = false;  // the port is bound but not listening
  int refuseForMs = 0;             // with refuseConnections: start listening after this long (0 = never)
  int resetConnections = 0;        // accept and reset the next N connections
  int closeAfterBytes = 0;         // close each connection after it has carried N bytes (0 = off)
  int refuseFrom = 0;              // refuse TCP connections from the n-th on (0 = off)
  int resetAfterBytes = 0;         // reset a connection (RST) once it has carried N bytes (0 = off) ...
  int resetAfterBytesConn = 0;     // ... only the connection with this number (0 = every connection)
  int slowReadBytes = 0;           // a busy printer: read at most this many bytes ...
  int slowReadIntervalMs = 0;      // ... per interval (0 = read at once)
};

// The lock and permalock bit of one of the tag's five lockable areas.
struct LockBits {
  bool lock = false;
  bool permalock = false;
};

// The areas in the order of the lock payload: kill password, access
// password, EPC, TID and user memory.
constexpr int LOCK_AREAS = 5;
extern const char* const LOCK_AREA_NAMES[LOCK_AREAS];  // "kill", "access", "epc", "tid", "user"
constexpr int LOCK_EPC = 2;
constexpr int LOCK_USER = 4;

struct RfidState {
  std::string tagType = "GEN2";  // or "ISO-B"
  int power = 1;                 // printer value 1 to 31
  std::string position = "600";
  int retries = 3;
  int labels = 2;
  int validCount = 0;
  int voidCount = 0;
  std::vector<std::uint8_t> epc = std::vector<std::uint8_t>(128, 0);
  std::vector<std::uint8_t> user = std::vector<std::uint8_t>(128, 0);
  std::string accessPassword = "00000000";
  std::string killPassword = "00000000";
  std::string lockPayload = "00,00,00";
  std::string lockMode = "";  // "L" or "U" of the last >RFLP
  std::array<LockBits, LOCK_AREAS> lockBits{};
  bool locked = false;  // some area is locked (kept in step with lockBits)
  bool killed = false;
  bool calibrated = false;
  int calibrations = 0;  // >RFCP received
  int printedReads = 0;  // >RFR...,P labels
};

struct SensingState {
  // Counts per sensor level for a label of referenceDots dots; a
  // measurement of another length scales them.
  std::array<std::uint32_t, 32> gap{};
  std::array<std::uint32_t, 32> blackMark{};
  int referenceDots = 1200;
  bool scaleWithDots = true;  // false: the counts are replied as they stand, whatever the dot count
  int threshold = 0;          // saved by ^MXs
  int gapCount = 0;
  int saves = 0;  // ^MXs received
  int measurements = 0;
  int lastDots = -1;      // dot count of the last ^MXd (-1: none yet)
  std::string lastMedia;  // "G" or "B" of the last ^MXd
  int cancels = 0;
};

struct ManualCalibration {
  std::string detectCount;
  std::string detectMargin;
  std::string labelLength;
  int executions = 0;
  int cancels = 0;
};

struct PaperSettings {
  int width = 832;
  int length = 1200;
  int gapLength = 24;
  int horizontalMargin = 0;
  int verticalMargin = 0;
  int density = 10;
  int offset = 0;   // -999 to 999, ^SA / SA
  int tearOff = 0;  // ^PI4,2 / TA
  bool labelLengthCheck = false;
};

// The settings that label commands leave behind (SW, SL, SM, SS, SD, SO, CS).
struct JobSettings {
  int width = 0, length = 0, gap = 0, marginX = 0, marginY = 0;
  std::string media;  // "G", "C" or "B"
  int speed = -1, density = -1;
  std::string direction;  // "T" or "B"
  int ics = -1, codeTable = -1;
};

struct PrinterState {
  std::string modelName = "VL-4200";
  std::string modelType = "VL-4200T";
  std::string firmwareVersion = "1.42";
  int headTemperature = 32;
  std::array<std::string, 3> identity = {"A1", "VL0000000001", "PRN0001"};
  std::array<std::string, 3> identityFactory = {"A1", "VL0000000001", "PRN0001"};
  std::array<std::uint8_t, 4> banks = {0, 0, 0, 0};  // banks 1 to 4
  std::array<int, 4> staged = {-1, -1, -1, -1};      // ^MBS value not yet applied by ^MBA
  std::array<std::uint8_t, 4> banksFactory = {0, 0, 0, 0};
  PaperSettings paper;
  PaperSettings paperFactory;
  SensingState sensing;
  ManualCalibration manual;
  std::array<std::uint8_t, 2> statusCp = {0, 0};
  std::uint8_t statusCu = 0;
  std::string statusEe = "00";
  std::string statusEeTail = "\r\n";  // what follows the two ^ee digits
  int statusQueries = 0;              // ^cp, ^cu, ^ee and CPS answered
  std::uint8_t statusCps = 0;
  RfidState rfid;
  std::map<std::string, std::string> images;  // name -> bytes
  JobSettings job;
  int labelsPrinted = 0;
  std::string replyLineEnd = "\r\n";  // after every text reply
  char tcpChannel = '2';              // the ^MBR channel digit answered over TCP
  char ptyChannel = '1';              // and over the pty
  bool imageInfoReply = false;        // II answers with the image list
  Faults faults;
};

PrinterState DefaultState();

// Reads a preset (JSON text) over the state; unknown members are errors,
// so that a typo in a test's state file does not go unnoticed. False, with
// the reason, when the text is not a valid preset.
bool ApplyStateText(PrinterState& state, const std::string& text, std::string& error);
nlohmann::json StateToJson(const PrinterState& state);

std::string FaultKindName(ReplyFault::Kind kind);
// "--fault KIND[@COMMAND][:key=value]..." as on the command line.
bool ParseFaultOption(const std::string& text, ReplyFault& fault, std::string& error);

std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string& bytes);

}  // namespace vp
