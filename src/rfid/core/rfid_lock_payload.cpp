/*
 * Packs the lock flags into a number and writes it as hexadecimal bytes.
 */
#include "rfid/core/rfid_lock_payload.h"

namespace tagwright {

uint32_t RfidLockPayload::Bits() const {
  uint32_t bits = 0;
  for (bool flag : flags) bits = (bits << 1) | (flag ? 1u : 0u);
  return bits;
}

std::string RfidLockPayload::Text() const {
  static const char HEX[] = "0123456789ABCDEF";
  // Flags 4 and 14 alone give 0x08020, shifted 0x080200, and so "08,02,00".
  const uint32_t value = Bits() << 4;
  std::string text;
  for (int shift = 16; shift >= 0; shift -= 8) {
    const unsigned byte = (value >> shift) & 0xFFu;
    if (!text.empty()) text += ',';
    text += HEX[byte >> 4];
    text += HEX[byte & 0x0Fu];
  }
  return text;
}

}  // namespace tagwright
