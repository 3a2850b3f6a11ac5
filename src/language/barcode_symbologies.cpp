/*
 * Lists the linear symbologies' display names in Symbology1D order: index 7 gives "EAN13".
 */
#include "language/barcode_symbologies.h"

namespace tagwright {

const std::vector<std::string> SYMBOLOGY_1D_NAMES = {"Code39", "Code128", "I2of5", "Codabar", "Code93",
                                                     "UPC-A",  "UPC-E",   "EAN13", "EAN8",    "UCC/EAN128"};

}  // namespace tagwright
