#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tagwright {

// A hierarchical key/value store of device settings. Linux has none: its
// implementation finds no key, so the logic above it does nothing there.
class Registry {
 public:
  virtual ~Registry() = default;
  // Reads a string value of at most maxBytes; false when key or value is missing.
  virtual bool ReadString(const std::string& key, const std::string& value,
                          size_t maxBytes, std::string& out) = 0;
  // Lists the subkeys; false when the key cannot be opened.
  virtual bool EnumSubkeys(const std::string& key, std::vector<std::string>& subkeys) = 0;
  // Sets a 32-bit value; false when the key cannot be opened or written.
  virtual bool SetDword(const std::string& key, const std::string& value, uint32_t data) = 0;
};

}  // namespace tagwright
