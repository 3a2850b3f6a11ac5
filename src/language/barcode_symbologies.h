#pragma once
// The linear symbologies of the "B1" command. The number the command carries
// is the position in this list; the tester's builder offers the list in this
// order and the preview draws by it, so it is written here once.
#include <string>
#include <vector>

namespace tagwright {

enum class Symbology1D : int {
  Code39 = 0,
  Code128 = 1,
  Interleaved2of5 = 2,
  Codabar = 3,
  Code93 = 4,
  UpcA = 5,
  UpcE = 6,
  Ean13 = 7,
  Ean8 = 8,
  UccEan128 = 9,
};

inline constexpr int SYMBOLOGY_1D_COUNT = 10;

// The names the builder shows, indexed by the command's number.
extern const std::vector<std::string> SYMBOLOGY_1D_NAMES;

}  // namespace tagwright
