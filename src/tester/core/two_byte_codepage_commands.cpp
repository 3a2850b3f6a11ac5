/*
 * Turns a range of lead bytes into print buffers, one label for each lead byte. The table index
 * picks the font letter and the byte ranges; the lead range comes from the table when everything
 * is printed and from the two typed block texts otherwise. A block text that does not parse ends
 * the build before any buffer is made, so an error and labels never come back together.
 */
#include "tester/core/two_byte_codepage_commands.h"

namespace tagwright {

const std::vector<TwoByteCodeTable>& TwoByteCodeTables() {
  static const std::vector<TwoByteCodeTable> tables = {
      {"KS5601", "A1 to F7", "A1", "F7", {"a", "b", "c", "d", "e", "f"}, 3, 'K', 0xA1, 0xF7, 0xA1, 0xFE},
      {"GB2312", "A1 to F7", "A1", "F7", {"m"}, 0, 'G', 0xA1, 0xF7, 0xA1, 0xFE},
      {"BIG5", "A1 to E8", "A1", "E8", {"n"}, 0, 'B', 0xA1, 0xE8, 0x40, 0xFE},
      {"JIS", "81 to EE, FA to FC", "81", "EE", {"j"}, 0, 'J', 0x81, 0xFC, 0x3F, 0xFE},
  };
  return tables;
}

const TwoByteCodeTable& TwoByteCodeTableAt(int index) {
  const auto& tables = TwoByteCodeTables();
  return index >= 0 && index < static_cast<int>(tables.size()) ? tables[index] : tables[0];
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<unsigned char> ParseBlockValue(const std::string& text) {
  if (text.size() != 2) return std::nullopt;
  const int high = HexDigit(text[0]);
  const int low = HexDigit(text[1]);
  if (high < 0 || low < 0) return std::nullopt;
  // The size check above makes both reads valid. "A1" gives the digits 10 and 1, so 10 * 16 + 1 =
  // 161.
  return static_cast<unsigned char>(high * 16 + low);
}

std::string CodepageRowPrefix(const TwoByteCodepageValues& v) {
  if (v.fontType == 1) {
    const TwoByteCodeTable& table = TwoByteCodeTableAt(v.codeTable);
    // Starting from a std::string makes each + a concatenation; vectorFont is a single char and
    // joins as a letter.
    return std::string("V20,20,") + table.vectorFont + "," + v.vectorWidth + "," + v.vectorHeight + ",1,N,N,N,0,L,0,'";
  }
  return "T20,20," + v.bitmapFont + ",1,1,0,0,N,N,'";
}

CodepageLabels BuildCodepageLabels(const TwoByteCodepageValues& v) {
  CodepageLabels labels;
  const TwoByteCodeTable& table = TwoByteCodeTableAt(v.codeTable);
  int first = table.allFirst;
  int last = table.allLast;
  if (!v.printAll) {
    const auto start = ParseBlockValue(v.startBlock);
    if (!start) {
      labels.error = CodepageError::StartBlock;
      return labels;
    }
    const auto end = ParseBlockValue(v.endBlock);
    if (!end) {
      labels.error = CodepageError::EndBlock;
      return labels;
    }
    first = *start;
    last = *end;
  }
  const std::string prefix = CodepageRowPrefix(v);
  // The counters are int because a typed end of FF would wrap an unsigned char back to 0 and the
  // loop would never finish.
  for (int lead = first; lead <= last; ++lead) {
    std::string buffer = prefix;
    // Reserves room for the pairs and the closing text: trail bytes A1 to FE are 94 values, so 188
    // bytes of pairs.
    buffer.reserve(prefix.size() + 2 * (table.trailLast - table.trailFirst + 1) + 6);
    for (int trail = table.trailFirst; trail <= table.trailLast; ++trail) {
      buffer += static_cast<char>(lead);
      buffer += static_cast<char>(trail);
    }
    buffer += "'\rP1\r";
    labels.buffers.push_back(std::move(buffer));
  }
  return labels;
}

}  // namespace tagwright
