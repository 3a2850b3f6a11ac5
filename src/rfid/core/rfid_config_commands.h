#pragma once
// The RFID encoder settings: the Set text, the seven information queries
// and what their replies give. List choices are positions, -1 for none.
#include <string>
#include <vector>

namespace tagwright {

struct RfidConfigValues {
  int tagType = -1;        // "GEN2" 0, "ISO-B" 1
  int powerPosition = -1;  // "0".."7", "9".."31": the printer value is position + 1
  std::string transponderPosition;
  int retryPosition = -1;  // "0".."10": the position is the count
  int labelPosition = -1;  // "0".."5"
  std::string validCount;  // shown as received
  std::string voidCount;
};

// The list entries, in their order (the power list has no "8").
std::vector<std::string> RfidTagTypeEntries();
std::vector<std::string> RfidPowerEntries();
std::vector<std::string> RfidRetryEntries();
std::vector<std::string> RfidLabelEntries();

// What "Default Setting" puts in (the counters are left alone).
void ApplyRfidDefaults(RfidConfigValues& values);

// ">RFS," [tag "5," / "2,"] retries "," labels "," power+1 CR ">RFTP," position CR.
// Control bytes of the position (a reply may carry them into the edit box)
// are left out, so the text is always these two commands.
std::string RfidConfigSetText(const RfidConfigValues& values);

constexpr int RFID_INFO_QUERY_COUNT = 7;
constexpr int RFID_INFO_PAUSE_MS = 100;
constexpr int RFID_INFO_CAPACITY = 16;
// ">RFI," n CR, n from 1 to 7.
std::string RfidInfoQuery(int n);
// Stores what the reply of query n gives (the reply as received, up to its
// first zero byte).
void ApplyRfidInfoReply(int n, const std::string& reply, RfidConfigValues& values);

// The reply's leading decimal number as a string-to-integer conversion
// reads it: blanks skipped, optional sign, digits; 0 without digits.
int LeadingNumber(const std::string& reply);
// The reply without trailing spaces, tabs, CR and LF.
std::string TrimTrailingSpace(const std::string& reply);

// Commands without a reply.
inline const std::string RFID_RESET_COUNTS = ">RFVR\r";
inline const std::string RFID_AUTO_CALIBRATION = ">RFCP\r";

}  // namespace tagwright
