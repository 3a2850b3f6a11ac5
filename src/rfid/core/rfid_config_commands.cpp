/*
 * Builds the RFID settings commands as text and reads the printer's replies back into
 * RfidConfigValues. RfidConfigSetText turns list positions into the numbers sent, and
 * ApplyRfidInfoReply stores one reply for each query number. Nothing here touches the port.
 */
#include "rfid/core/rfid_config_commands.h"

#include <climits>
#include <cstdlib>

namespace tagwright {

namespace {
std::vector<std::string> Numbers(int from, int to, int skip = -1) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i)
    if (i != skip) out.push_back(std::to_string(i));
  return out;
}
}  // namespace

std::vector<std::string> RfidTagTypeEntries() { return {"GEN2", "ISO-B"}; }
// Without 8, entry "9" stands at position 8, which RfidConfigSetText sends as 9.
std::vector<std::string> RfidPowerEntries() { return Numbers(0, 31, 8); }
std::vector<std::string> RfidRetryEntries() { return Numbers(0, 10); }
std::vector<std::string> RfidLabelEntries() { return Numbers(0, 5); }

void ApplyRfidDefaults(RfidConfigValues& values) {
  values.tagType = 0;
  values.powerPosition = 0;
  values.transponderPosition = "600";
  values.retryPosition = 3;
  values.labelPosition = 2;
}

// The defaults give ">RFS,5,3,2,1", CR, ">RFTP,600", CR. A tag type of -1 leaves its field out
// altogether.
std::string RfidConfigSetText(const RfidConfigValues& values) {
  std::string text = ">RFS,";
  if (values.tagType == 0) text += "5,";
  if (values.tagType == 1) text += "2,";
  text += std::to_string(values.retryPosition) + ",";
  text += std::to_string(values.labelPosition) + ",";
  text += std::to_string(values.powerPosition + 1);
  text += "\r>RFTP,";
  // The position as typed or as the printer's reply left it, but without
  // control bytes: a CR in a reply would end the command early and start
  // one of the reply's own.
  for (char c : values.transponderPosition)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  text += "\r";
  return text;
}

std::string RfidInfoQuery(int n) { return ">RFI," + std::to_string(n) + "\r"; }

int LeadingNumber(const std::string& reply) {
  const std::string text = reply.c_str();  // up to the first zero byte
  const long value = std::strtol(text.c_str(), nullptr, 10);
  // long may be wider than int, so larger values are held at the int limits instead of wrapping.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string TrimTrailingSpace(const std::string& reply) {
  std::string text = reply;
  while (!text.empty()) {
    const char c = text.back();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
    text.pop_back();
  }
  return text;
}

void ApplyRfidInfoReply(int n, const std::string& reply, RfidConfigValues& values) {
  switch (n) {
    case 1:
      // A reply that fits neither type leaves the earlier choice in place.
      if (reply.rfind("GEN2", 0) == 0)
        values.tagType = 0;
      else if (!reply.empty() && reply[0] == 'I')
        values.tagType = 1;
      break;
    case 2: {
      const int number = LeadingNumber(reply);
      // Undoes the + 1 of the Set text: a reply of "5" gives position 4. INT_MIN is kept as it is,
      // because subtracting from it would overflow.
      values.powerPosition = number == INT_MIN ? INT_MIN : number - 1;
      break;
    }
    case 3: values.transponderPosition = TrimTrailingSpace(reply); break;
    case 4: values.retryPosition = LeadingNumber(reply); break;
    case 5: values.labelPosition = LeadingNumber(reply); break;
    case 6: values.validCount = reply; break;
    case 7: values.voidCount = reply; break;
    default: break;
  }
}

}  // namespace tagwright
