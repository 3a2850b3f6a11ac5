#pragma once
// The barcode commands of the tester: "B1" for linear symbologies and "B2"
// for MaxiCode, PDF417 and QR Code, built from the builders' values.
// No Qt here, so the bytes can be table-tested without a display.
#include <string>
#include <vector>

#include "language/barcode_symbologies.h"

namespace tagwright {

// Values of the 1D barcode builder, with their first-showing defaults.
struct Barcode1DValues {
  float x = 100;
  float y = 100;
  int barcode = 0;  // index into SYMBOLOGY_1D_NAMES
  int narrow = 2;   // narrow bar width
  int wide = 7;     // wide bar width
  int height = 100;
  int rotation = 0;  // index: 0, 90, 180, 270
  int hri = 1;       // 0 "Off", 1 "On"
  bool quietZone = false;
  int quietZoneWidth = 12;
  std::string data = "123456789";
};

extern const std::vector<std::string> BARCODE_ROTATION_NAMES;
extern const std::vector<std::string> BARCODE_HRI_NAMES;

// "B1" X "," Y "," barcode "," narrow "," wide "," height "," rotation ","
// HRI [",", quiet zone] ",'" data "'". No line end.
std::string BuildBarcode1DCommand(const Barcode1DValues& values);

enum Barcode2DSymbology : int { MAXICODE = 0, PDF417 = 1, QR_CODE = 2 };

extern const std::vector<std::string> SYMBOLOGY_2D_NAMES;     // "Maxicode", "PDF417", "QR Code"
extern const std::vector<std::string> MAXICODE_MODE_NAMES;    // "Mode 0", "Mode 2", ...
extern const std::vector<std::string> QR_MODEL_NAMES;         // "Model 1", "Model 2"
extern const std::vector<std::string> PDF417_ECL_NAMES;       // "0" to "8"
extern const std::vector<std::string> QR_ECC_NAMES;           // "L", "M", "Q", "H"
extern const std::vector<std::string> PDF417_COMPRESS_NAMES;  // "Text", "Numeric", "Binary"
extern const std::vector<std::string> PDF417_ORIGIN_NAMES;    // "Upper Left", "Center"

inline constexpr const char* PDF417_SAMPLE_DATA = "VARNELO Label Printer, This is Test Printing.";
inline constexpr const char* QR_SAMPLE_DATA = "ABCDEFGHIJKLMN1234567890";
// The sample data of a MaxiCode mode (index into MAXICODE_MODE_NAMES); the
// "Mode 0" sample for an index out of range.
const char* MaxiCodeSample(int modeIndex);

// The letter a symbology writes into the command: "M", "P" or "Q".
std::string SymbologyLetter(int symbology);

// Values of the 2D barcode builder, with their first-showing defaults.
struct Barcode2DValues {
  float x = 100;
  float y = 100;
  int symbology = MAXICODE;
  std::string typeLetter = "M";  // what the "Type" display shows
  int mode = 0;                  // index into the mode list in force (MaxiCode modes or QR models)
  int maxRow = 30;
  int maxCol = 5;
  int ecl = 0;  // index into the ECL list in force (PDF417 levels or QR letters)
  int compress = 0;
  int hri = 1;
  int origin = 1;
  int moduleWidth = 3;
  int barHeight = 10;  // "Bar Height" for PDF417, "Bar Size" for QR Code
  int rotation = 0;
  std::string data = MaxiCodeSample(0);
};

// "B2" X "," Y "," symbology part ",'" data "'". No line end.
//   MaxiCode: "M," mode number (0, 2, 3, 4)
//   PDF417:   "P," rows "," columns "," ECL "," compress "," HRI "," origin
//             "," module width "," bar height "," rotation
//   QR Code:  "Q," model (1, 2) "," ECC letter "," bar size "," rotation
std::string BuildBarcode2DCommand(const Barcode2DValues& values);

// The multi-line data edit separates lines with LF; the data carries CR LF
// there, as the printer expects. A lone CR is kept as it is.
std::string DataFromEditText(const std::string& editText);
std::string EditTextFromData(const std::string& data);

// A position field as a command carries it: truncated toward zero; values
// beyond the integer range are held at its ends, and NaN gives 0.
long long BarcodeWholePosition(float value);

}  // namespace tagwright
