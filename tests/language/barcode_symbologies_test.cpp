// The linear symbologies: the command's number is the list position.
#include "language/barcode_symbologies.h"

#include <gtest/gtest.h>

namespace tagwright {
namespace {

// Six symbologies are sampled, each enumerator cast to its index in the list. The size is asserted
// first, so a list whose length differs from the count ends the test before the loop indexes it
// without a bounds check.
TEST(Symbology1DNames, EveryNumberHasItsNameInTheCommandsOrder) {
  ASSERT_EQ(SYMBOLOGY_1D_NAMES.size(), static_cast<size_t>(SYMBOLOGY_1D_COUNT));
  const struct {
    Symbology1D symbology;
    const char* name;
  } cases[] = {{Symbology1D::Code39, "Code39"}, {Symbology1D::Interleaved2of5, "I2of5"},
               {Symbology1D::UpcE, "UPC-E"},    {Symbology1D::Ean13, "EAN13"},
               {Symbology1D::Ean8, "EAN8"},     {Symbology1D::UccEan128, "UCC/EAN128"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SYMBOLOGY_1D_NAMES[static_cast<size_t>(c.symbology)], c.name);
  }
}

}  // namespace
}  // namespace tagwright
