/*
 * Holds the table of the four status queries and turns their replies into check box states.
 * WholeStatusReply first decides which bytes of a strict query count as a reply, and DecodeStatus
 * then maps them to boxes by position. Box numbers are indexes into the caption lists of the
 * table, so captions and decoding must change together.
 */
#include "calibration/core/status_decoders.h"

#include <cstdint>

namespace tagwright {

namespace {

// Top six bits of a ^cp / ^cu byte, most significant first.
const std::vector<const char*> ERROR_BITS = {"Paper Empty",           "Cover Open",          "Cutter jammed",
                                             "Thermal Head overheat", "Gap Detection Error", "Ribbon End Error"};

// Takes the first list by value, so appending leaves ERROR_BITS unchanged for the next row.
std::vector<const char*> Join(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rows are indexed by StatusQuery and must keep its order. ERROR_BITS has to stay defined above,
// because Join reads it while this table is being initialised.
const StatusQueryInfo QUERIES[STATUS_QUERY_COUNT] = {
    {"^cp Command", "^CP Command Test", "Printer Status", "^cp\r", 50, 2, false,
     Join(ERROR_BITS, {"On Building label", "On Printing label", "Issued label is pasued", "Status OK"})},
    {"^cu Command", "^CU Command Test", "Printer Status", "^cu\r", 50, 1, false, Join(ERROR_BITS, {"Status OK"})},
    {"^ee Command",
     "^ee Command Test",
     "Printer Status(Only Seral)",
     "^ee\r",
     30,
     4,
     true,
     {"No Error", "Syntax Error", "Exceeded Border", "BarCode Error", "Insufficant Mem", "Memory Error", "RS-232 Error",
      "Empty", "Duplicate Name", "Name Not Found", "Not in Data Entry", "Print Head Up", "Pause Mode", "Printer Busy",
      "Undefined", "Cutter Jammed", "AutoSense", "Illegal Interrupt", "Excessive Feeding"}},
    {"CPS Command",
     "CPS Command Test",
     "Printer Status",
     "CPS\r",
     50,
     1,
     false,
     {"Cover Open", "Paper Empty", "Paper Jam", "TPH overheat", "Not defined", "Not defined", "Not defined",
      "Not defined", "Status OK"}},
};

uint8_t ByteAt(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }

// The box of an ^ee code, or -1.
int EeBox(char group, char condition) {
  // Code 07 gives box 7, 12 gives box 12, 50 gives box 13 and 32 gives box 16. Group 5 must be
  // tested before the last rule, which would otherwise claim it.
  if (group == '0' && condition >= '0' && condition <= '9') return condition - '0';
  if (group == '1' && condition >= '0' && condition <= '2') return 10 + (condition - '0');
  if (group == '5') return condition == '0' ? 13 : -1;
  if (group != '0' && group != '1' && condition >= '0' && condition <= '4') return 14 + (condition - '0');
  return -1;
}

}  // namespace

const StatusQueryInfo& StatusQueryOf(StatusQuery query) { return QUERIES[query]; }

std::vector<bool> DecodeStatus(StatusQuery query, const std::string& reply) {
  const StatusQueryInfo& info = QUERIES[query];
  std::vector<bool> boxes(info.boxes.size(), false);
  switch (query) {
    case STATUS_CP:
    case STATUS_CU: {
      const uint8_t first = ByteAt(reply, 0);
      // Bit 7 is box 0, so 0x40 checks box 1, Cover Open. The two lowest bits have no box, but
      // still keep Status OK clear.
      for (int bit = 0; bit < 6; ++bit) boxes[static_cast<size_t>(bit)] = first & (0x80 >> bit);
      uint8_t second = 0;
      if (query == STATUS_CP) {
        second = ByteAt(reply, 1);
        for (int bit = 0; bit < 3; ++bit) boxes[static_cast<size_t>(6 + bit)] = second & (0x80 >> bit);
      }
      // For ^cu second stays 0, so its single byte alone decides Status OK.
      boxes.back() = first == 0 && second == 0;
      break;
    }
    case STATUS_CPS: {
      const uint8_t byte = ByteAt(reply, 0);
      // This query counts from the lowest bit, the reverse of ^cp and ^cu: 0x02 checks box 1,
      // Paper Empty.
      for (int bit = 0; bit < 8; ++bit) boxes[static_cast<size_t>(bit)] = byte & (1 << bit);
      boxes.back() = byte == 0;
      break;
    }
    case STATUS_EE: {
      const int box = EeBox(static_cast<char>(ByteAt(reply, 0)), static_cast<char>(ByteAt(reply, 1)));
      // An unknown code leaves every box clear, although the reply itself was read.
      if (box >= 0) boxes[static_cast<size_t>(box)] = true;
      break;
    }
    case STATUS_QUERY_COUNT: break;
  }
  return boxes;
}

bool EeReplyWellFormed(const std::string& buffer, long count) {
  // The size test keeps the indexing in range even if count and buffer disagree.
  return count == 4 && buffer.size() >= 4 && buffer[2] == '\r' && buffer[3] == '\n';
}

std::optional<std::string> WholeStatusReply(StatusQuery query, const StrictReply& reply) {
  const StatusQueryInfo& info = QUERIES[query];
  const long size = info.replyBytes;
  auto accept = [&](const std::string& bytes) -> std::optional<std::string> {
    if (static_cast<long>(bytes.size()) != size) return std::nullopt;
    if (query == STATUS_EE && !EeReplyWellFormed(bytes, size)) return std::nullopt;
    return bytes;
  };
  if (reply.passed) return accept(reply.firstBytes);
  if (!reply.reread) return std::nullopt;
  // A full second read takes precedence over joining, and if accept rejects it the pieces are not
  // tried.
  if (reply.secondCount == size) return accept(reply.secondBytes);
  // An ^ee reply split into 3 and 1 bytes is joined here, and accept still requires its CR and LF.
  // One-byte replies can never meet this condition.
  if (reply.count > 0 && reply.count < size && reply.secondCount > 0 && reply.count + reply.secondCount == size)
    return accept(reply.firstBytes + reply.secondBytes);
  return std::nullopt;
}

}  // namespace tagwright
