#include "tester/core/barcode_commands.h"

#include <cmath>
#include <limits>

namespace tagwright {

const std::vector<std::string> BARCODE_ROTATION_NAMES = {"0", "90", "180", "270"};
const std::vector<std::string> BARCODE_HRI_NAMES = {"Off", "On"};

const std::vector<std::string> SYMBOLOGY_2D_NAMES = {"Maxicode", "PDF417", "QR Code"};
const std::vector<std::string> MAXICODE_MODE_NAMES = {"Mode 0", "Mode 2", "Mode 3", "Mode 4"};
const std::vector<std::string> QR_MODEL_NAMES = {"Model 1", "Model 2"};
const std::vector<std::string> PDF417_ECL_NAMES = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
const std::vector<std::string> QR_ECC_NAMES = {"L", "M", "Q", "H"};
const std::vector<std::string> PDF417_COMPRESS_NAMES = {"Text", "Numeric", "Binary"};
const std::vector<std::string> PDF417_ORIGIN_NAMES = {"Upper Left", "Center"};

namespace {

// Runs parallel to MAXICODE_MODE_NAMES, whose size bounds the index in MaxiCodeSample. A mode
// added to the names needs an entry here and in MAXICODE_MODE_NUMBERS too, or the lookup runs past
// the array.
constexpr const char* MAXICODE_SAMPLES[] = {
    "999,840,06810,7317,THIS IS A TEST OF MODE 0 STRUCTURED CARRIER MESSAGE ENCODING. THIS IS AN 84 CHAR MSG",
    "999,840,06810,7317,THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 2 ENCODING.THIS IS AN 84 CHAR.",
    "999,840,06810,7317,THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 3 ENCODING.THIS IS AN 84 CHAR.",
    "THIS IS A 93 CHARACTER CODE SET A MESSAGE THAT FILLS A MODE 4,UNAPPENDED,MAXICODE SYMBOL...",
};
// The mode written is not the list index, since the list has no mode 1: index 1 gives 2 and index
// 3 gives 4.
const int MAXICODE_MODE_NUMBERS[] = {0, 2, 3, 4};
const int QR_MODEL_NUMBERS[] = {1, 2};

// An index of a list as the command carries it; a list that somehow has no
// selection (-1), or an index beyond it, gives its first item rather than a
// stray number in the command.
int ListIndex(int index, int count) { return index >= 0 && index < count ? index : 0; }
int ListIndex(int index, const std::vector<std::string>& list) {
  return ListIndex(index, static_cast<int>(list.size()));
}

std::string Num(long long value) { return std::to_string(value); }

}  // namespace

long long BarcodeWholePosition(float value) {
  // NaN fails both range comparisons below and would reach the cast, so it is sorted out first.
  // Infinities are caught by those comparisons. For example -1.9 gives -1 and 3e9 gives
  // 2147483647.
  if (std::isnan(value)) return 0;
  // Compare in double: every int fits exactly there, and the cast below is
  // then always defined.
  const double v = std::trunc(static_cast<double>(value));
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<long long>(v);
}

std::string DataFromEditText(const std::string& editText) {
  std::string data;
  data.reserve(editText.size() + 8);
  for (size_t i = 0; i < editText.size(); ++i) {
    const char c = editText[i];
    // A CR is added only where none stands before the LF, so text that already has CR LF is not
    // doubled: "a\nb" becomes "a\r\nb", and "a\r\nb" stays.
    if (c == '\n' && (i == 0 || editText[i - 1] != '\r')) data += '\r';
    data += c;
  }
  return data;
}

std::string EditTextFromData(const std::string& data) {
  std::string text;
  text.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    // Drops a CR only when an LF follows. The bounds test comes first, so a CR at the very end is
    // kept and nothing is read past the data.
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
    text += data[i];
  }
  return text;
}

const char* MaxiCodeSample(int modeIndex) { return MAXICODE_SAMPLES[ListIndex(modeIndex, MAXICODE_MODE_NAMES)]; }

std::string SymbologyLetter(int symbology) {
  // BuildBarcode2DCommand writes these letters as its own literals, so a change must be made in
  // both places. An unknown symbology counts as MaxiCode in both.
  switch (symbology) {
    case PDF417: return "P";
    case QR_CODE: return "Q";
    default: return "M";
  }
}

std::string BuildBarcode1DCommand(const Barcode1DValues& v) {
  std::string line = "B1" + Num(BarcodeWholePosition(v.x)) + "," + Num(BarcodeWholePosition(v.y)) + "," +
                     Num(ListIndex(v.barcode, SYMBOLOGY_1D_COUNT)) + "," + Num(v.narrow) + "," + Num(v.wide) + "," +
                     Num(v.height) + "," + Num(ListIndex(v.rotation, BARCODE_ROTATION_NAMES)) + "," +
                     Num(ListIndex(v.hri, BARCODE_HRI_NAMES));
  if (v.quietZone) line += "," + Num(v.quietZoneWidth);
  line += ",'" + v.data + "'";
  return line;
}

std::string BuildBarcode2DCommand(const Barcode2DValues& v) {
  std::string part;
  switch (v.symbology) {
    case PDF417:
      part = "P," + Num(v.maxRow) + "," + Num(v.maxCol) + "," + Num(ListIndex(v.ecl, PDF417_ECL_NAMES)) + "," +
             Num(ListIndex(v.compress, PDF417_COMPRESS_NAMES)) + "," + Num(ListIndex(v.hri, BARCODE_HRI_NAMES)) + "," +
             Num(ListIndex(v.origin, PDF417_ORIGIN_NAMES)) + "," + Num(v.moduleWidth) + "," + Num(v.barHeight) + "," +
             Num(ListIndex(v.rotation, BARCODE_ROTATION_NAMES));
      break;
    case QR_CODE:
      part = "Q," + Num(QR_MODEL_NUMBERS[ListIndex(v.mode, QR_MODEL_NAMES)]) + "," +
             QR_ECC_NAMES[ListIndex(v.ecl, QR_ECC_NAMES)] + "," + Num(v.barHeight) + "," +
             Num(ListIndex(v.rotation, BARCODE_ROTATION_NAMES));
      break;
    default: part = "M," + Num(MAXICODE_MODE_NUMBERS[ListIndex(v.mode, MAXICODE_MODE_NAMES)]); break;
  }
  return "B2" + Num(BarcodeWholePosition(v.x)) + "," + Num(BarcodeWholePosition(v.y)) + "," + part + ",'" + v.data +
         "'";
}

}  // namespace tagwright
