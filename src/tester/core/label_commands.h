#pragma once
// The label commands of the tester's setting, text and drawing builders and
// of the character-set samples, as plain functions of each window's values.
// The value structs are the windows' own value structs; their initialisers
// are the first-showing defaults. Commands carry no line end.
#include <string>
#include <vector>

#include "tester/core/units.h"

namespace tagwright {

// ---- Label Setting ------------------------------------------------------

// Numbered as the media radio buttons are: "Gap", "Continuous", "BlackMark".
enum class LabelMedia { Gap = 0, Continuous = 1, BlackMark = 2 };

struct LabelSettingValues {
  LengthUnit unit = LengthUnit::Inch;
  LabelMedia mediaType = LabelMedia::Gap;
  float width = 4;
  bool widthOn = true;
  float length = 6;
  bool lengthOn = true;
  float xMargin = 0.2f;
  float yMargin = 0.2f;
  bool marginOn = true;
  LengthUnit currentUnit = LengthUnit::Inch;  // the unit the four numbers are held in
};

// "SW..", "SL..,24,G" and "SM..,.." for the ticked settings, in that order.
std::vector<std::string> BuildLabelSettingLines(const LabelSettingValues& v);
// Converts the four numbers from the current unit to unit and makes it the
// current unit; check boxes and media type stay as they are.
void ChangeLabelUnit(LabelSettingValues& v, LengthUnit unit);

// ---- Printing Setting ---------------------------------------------------

inline constexpr int DENSITY_MAX = 20;

// Numbered as the direction radio buttons are: "Top", "Bottm".
enum class PrintDirection { Top = 0, Bottom = 1 };

struct PrintingSettingValues {
  int speed = 3;  // "2.5 ips" (0) .. "6.0 ips" (4)
  bool speedOn = true;
  int densityPosition = 0;  // slider: 0 at the top (density 20) to 20
  bool densityOn = true;
  PrintDirection direction = PrintDirection::Top;
  bool directionOn = true;
};

// 20 minus the slider position, kept within 0..20.
int DensityFromPosition(int position);
// The speed radio captions; index out of range gives the closest one.
std::string SpeedText(int speed);
// "SS3", "SD20", "SOT" for the applied settings.
std::vector<std::string> BuildPrintingSettingLines(const PrintingSettingValues& v);
// The sample label of "Test Print", in one buffer ending "\rP1\r".
std::string BuildPrintingSettingTestPrint(const PrintingSettingValues& v);

// ---- Printing Copies ----------------------------------------------------

std::string BuildCopiesCommand(int first, int second);

// ---- Bitmap Text ----------------------------------------------------------

struct BitmapTextValues {
  float x = 20;
  float y = 20;
  std::string font = "3";
  int hMulti = 1;
  int vMulti = 1;
  int spaceR = 0;
  int rotation = 0;  // index of "0", "90", "180", "270"
  std::string reverse = "N";
  std::string bold = "N";
  std::string text = "VARNELO Label Printer";
};

std::string BuildBitmapTextCommand(const BitmapTextValues& v);

// ---- Vector Text ------------------------------------------------------------

struct VectorTextValues {
  float x = 20;
  float y = 20;
  int font = 0;  // the single item "U"
  int width = 35;
  int height = 35;
  int fontSpace = 1;
  int bold = 0;           // "None", "Bold"
  int reverse = 0;        // "None", "Reverse"
  int italic = 0;         // "None", "Italic"
  int rotation = 0;       // "0", "90", "180", "270"
  int justification = 2;  // "Right", "Center", "Left"
  int textDirection = 0;  // "Left to Right", "Right to Left"
  std::string text = "VARNELO Label Printer";
};

std::string BuildVectorTextCommand(const VectorTextValues& v);

// ---- Character Set samples ------------------------------------------------

struct CharacterSetValues {
  int characterSet = 0;  // international set, 0..15
  int codeTable = 0;     // 0..22
  int fontType = 0;      // "Bitmap Font" (0), "Vector Font" (1)
  float x = 20;
  float y = 20;
  std::string font = "3";
  int hSize = 1;
  int vSize = 1;
};

// The bytes 0x20..0x7F with the apostrophe and the backslash escaped by a
// backslash (98 bytes).
std::string CharactersUnder80();
// The bytes 0x80..0xFF (128 bytes).
std::string CharactersOver80();
// The twelve characters that differ between the international sets, with
// the backslash doubled (13 bytes).
std::string InternationalSample();
// The two writes of "Under 80H" and of "Over 80H".
std::vector<std::string> BuildUnder80Writes(const CharacterSetValues& v);
std::vector<std::string> BuildOver80Writes(const CharacterSetValues& v);
// The seventeen writes of "International": one for each set, then "P1".
std::vector<std::string> BuildInternationalWrites(const CharacterSetValues& v);

// ---- Block Draw -------------------------------------------------------------

struct BlockDrawValues {
  float startX = 100;
  float startY = 100;
  float endX = 800;
  float endY = 120;
  std::string type = "O";  // "O", "E", "D", "S", "B"
  int optional = 20;
};

// True for the types that carry the optional field ("S" and "B").
bool BlockTypeHasOptional(const std::string& type);
// A new type: Optional 10 and End Y 300 for "S", Optional 20 and End Y 120
// for every other type.
void ChangeBlockType(BlockDrawValues& v, const std::string& type);
std::string BuildBlockDrawCommand(const BlockDrawValues& v);

// ---- Unit conversion window ---------------------------------------------

// Conversions numbered as the radio buttons: inch to mm, inch to dots,
// dots to inch, dots to mm, mm to inch, mm to dots.
inline constexpr int CONVERSION_COUNT = 6;
// The units of the input and output captions.
std::string ConversionInputUnit(int conversion);
std::string ConversionOutputUnit(int conversion);
// The output of a conversion, multiplied in single precision.
float ConvertByConversion(int conversion, float input);

}  // namespace tagwright
