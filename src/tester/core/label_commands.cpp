#include "tester/core/label_commands.h"

#include "tester/core/units.h"

namespace tagwright {

namespace {

std::string Num(int n) { return std::to_string(n); }
// A position field as commands carry it: truncated toward zero.
std::string Pos(float v) { return std::to_string(TruncateToInt(v)); }

// The item of a fixed list for an index, the first item when out of range.
template <size_t N>
const char* Pick(const char* const (&items)[N], int index) {
  // N is deduced from the array, so the bound follows the list when items are added.
  return index >= 0 && index < static_cast<int>(N) ? items[index] : items[0];
}

}  // namespace

// ---- Label Setting ------------------------------------------------------

std::vector<std::string> BuildLabelSettingLines(const LabelSettingValues& v) {
  static const char* const MEDIA[] = {",24,G", ",0,C", ",24,B"};
  const LengthUnit unit = UnitFromIndex(static_cast<int>(v.currentUnit));
  std::vector<std::string> lines;
  if (v.widthOn) lines.push_back("SW" + Num(ToDots(v.width, unit)));
  if (v.lengthOn) lines.push_back("SL" + Num(ToDots(v.length, unit)) + Pick(MEDIA, static_cast<int>(v.mediaType)));
  if (v.marginOn) lines.push_back("SM" + Num(ToDots(v.xMargin, unit)) + "," + Num(ToDots(v.yMargin, unit)));
  return lines;
}

void ChangeLabelUnit(LabelSettingValues& v, LengthUnit unit) {
  const LengthUnit from = UnitFromIndex(static_cast<int>(v.currentUnit));
  const LengthUnit to = UnitFromIndex(static_cast<int>(unit));
  for (float* value : {&v.width, &v.length, &v.xMargin, &v.yMargin}) *value = ConvertLength(*value, from, to);
  v.unit = to;
  v.currentUnit = to;
}

// ---- Printing Setting ---------------------------------------------------

int DensityFromPosition(int position) {
  // Clamping before the subtraction keeps the result within range: 5 gives 15, -3 gives 20 and 25
  // gives 0.
  if (position < 0) position = 0;
  if (position > DENSITY_MAX) position = DENSITY_MAX;
  return DENSITY_MAX - position;
}

std::string SpeedText(int speed) {
  static const char* const SPEEDS[] = {"2.5 ips", "3.0 ips", "4.0 ips", "5.0 ips", "6.0 ips"};
  // The clamp must agree with SpeedIndex, because the test print shows this text beside the number
  // sent. A speed of 7 gives "6.0 ips" here and 4 there.
  if (speed < 0) speed = 0;
  if (speed > 4) speed = 4;
  return SPEEDS[speed];
}

namespace {
int SpeedIndex(int speed) { return speed < 0 ? 0 : speed > 4 ? 4 : speed; }
const char* DirectionCommand(PrintDirection direction) { return direction == PrintDirection::Bottom ? "SOB" : "SOT"; }
}  // namespace

std::vector<std::string> BuildPrintingSettingLines(const PrintingSettingValues& v) {
  std::vector<std::string> lines;
  if (v.speedOn) lines.push_back("SS" + Num(SpeedIndex(v.speed)));
  if (v.densityOn) lines.push_back("SD" + Num(DensityFromPosition(v.densityPosition)));
  if (v.directionOn) lines.push_back(DirectionCommand(v.direction));
  return lines;
}

std::string BuildPrintingSettingTestPrint(const PrintingSettingValues& v) {
  std::string b;
  // Adds the CR to each command, so the strings below are written without it.
  auto part = [&b](const std::string& s) { b += s + "\r"; };
  part("T100,100,3,1,1,0,0,N,N,'Printer Setting Test'");
  part("T100,150,3,1,1,0,0,N,N,'============================='");
  // Each applied setting adds a line of text describing it and then the command itself, all before
  // the final "P1". The Y positions are fixed, so a setting that is off leaves a gap on the label.
  if (v.speedOn) {
    part("T100,200,3,1,1,0,0,N,N,'Printing Speed     : " + SpeedText(v.speed) + "'");
    part("SS" + Num(SpeedIndex(v.speed)));
  }
  if (v.densityOn) {
    // One string serves both the printed text and the "SD" command, so the two cannot differ.
    const std::string density = Num(DensityFromPosition(v.densityPosition));
    part("T100,250,3,1,1,0,0,N,N,'Density(0~20)      : " + density + "'");
    part("SD" + density);
  }
  if (v.directionOn) {
    part(std::string("T100,300,3,1,1,0,0,N,N,'Printing Direction : ") + DirectionCommand(v.direction) + "'");
    part(DirectionCommand(v.direction));
  }
  part("T100,350,3,1,1,0,0,N,N,'============================='");
  part("BD150,500,495,750,B,15");
  part("BD200,550,300,700,S,30");
  part("BD430,550,330,700,S,30");
  // Adds a lone CR, an empty line before "P1".
  part("");
  part("P1");
  return b;
}

// ---- Printing Copies ----------------------------------------------------

std::string BuildCopiesCommand(int first, int second) { return "P" + Num(first) + "," + Num(second); }

// ---- Bitmap Text ----------------------------------------------------------

std::string BuildBitmapTextCommand(const BitmapTextValues& v) {
  // The rotation goes out as its index, not in degrees, so 90 is written as 1. With the default
  // values and the text A the result is "T20,20,3,1,1,0,0,N,N,'A'".
  return "T" + Pos(v.x) + "," + Pos(v.y) + "," + v.font + "," + Num(v.hMulti) + "," + Num(v.vMulti) + "," +
         Num(v.spaceR) + "," + Num(v.rotation) + "," + v.reverse + "," + v.bold + ",'" + v.text + "'";
}

// ---- Vector Text ------------------------------------------------------------

std::string BuildVectorTextCommand(const VectorTextValues& v) {
  static const char* const BOLD[] = {",N", ",B"};
  static const char* const REVERSE[] = {",N", ",R"};
  static const char* const ITALIC[] = {",N", ",I"};
  static const char* const JUSTIFY[] = {",R", ",C", ",L"};
  return "V" + Pos(v.x) + "," + Pos(v.y) + ",U," + Num(v.width) + "," + Num(v.height) + "," + Num(v.fontSpace) +
         Pick(BOLD, v.bold) + Pick(REVERSE, v.reverse) + Pick(ITALIC, v.italic) + "," + Num(v.rotation) +
         (v.justification >= 0 && v.justification < 3 ? JUSTIFY[v.justification] : ",L") + "," + Num(v.textDirection) +
         ",'" + v.text + "'";
}

// ---- Character Set samples ------------------------------------------------

std::string CharactersUnder80() {
  std::string s;
  for (int c = 0x20; c <= 0x7F; ++c) {
    // The characters end up between apostrophes in a command, where a bare apostrophe would close
    // the text early. The two escapes turn 96 characters into 98 bytes.
    if (c == '\'' || c == '\\') s += '\\';
    s += static_cast<char>(c);
  }
  return s;
}

std::string CharactersOver80() {
  std::string s;
  // The counter is an int because an unsigned char could never exceed 0xFF and the loop would not
  // end. Neither apostrophe nor backslash lies in this range, so nothing is escaped.
  for (int c = 0x80; c <= 0xFF; ++c) s += static_cast<char>(c);
  return s;
}

// The four backslashes in the source are two bytes in the string, the escaped form that SampleLine
// expects, as it adds no escapes itself.
std::string InternationalSample() { return "#$@[\\\\]^`{|}~"; }

namespace {

// The sample line of the character-set window at x, y with characters.
std::string SampleLine(const CharacterSetValues& v, const std::string& x, const std::string& y,
                       const std::string& characters) {
  if (v.fontType == 1)
    return "V" + x + "," + y + ",U," + Num(v.hSize) + "," + Num(v.vSize) + ",+1,N,N,N,0,L,0,'" + characters + "'";
  return "T" + x + "," + y + "," + v.font + "," + Num(v.hSize) + "," + Num(v.vSize) + ",10,0,N,N,'" + characters + "'";
}

std::vector<std::string> CharacterRowWrites(const CharacterSetValues& v, const std::string& characters) {
  // Width and character set are sent before the sample line, and "P1" closes the first write. The
  // second width command is a separate write after it, so it does not affect this label.
  std::string first = "SW780\r";
  first += "CS" + Num(v.characterSet) + "," + Num(v.codeTable) + "\r";
  first += SampleLine(v, Pos(v.x), Pos(v.y), characters) + "\r";
  first += "P1\r";
  return {first, "SW830\r"};
}

}  // namespace

std::vector<std::string> BuildUnder80Writes(const CharacterSetValues& v) {
  return CharacterRowWrites(v, CharactersUnder80());
}

std::vector<std::string> BuildOver80Writes(const CharacterSetValues& v) {
  return CharacterRowWrites(v, CharactersOver80());
}

std::vector<std::string> BuildInternationalWrites(const CharacterSetValues& v) {
  std::vector<std::string> writes;
  for (int k = 0; k < 16; ++k) {
    const int p = 50 + 70 * k;
    writes.push_back("CS" + Num(k) + "," + Num(v.codeTable) + "\r" +
                     SampleLine(v, "30", Num(p), InternationalSample()) + "\r");
  }
  writes.push_back("P1\r");
  return writes;
}

// ---- Block Draw -------------------------------------------------------------

bool BlockTypeHasOptional(const std::string& type) { return type == "S" || type == "B"; }

void ChangeBlockType(BlockDrawValues& v, const std::string& type) {
  v.type = type;
  // Whatever stood in the two fields is overwritten. The other types get Optional 20 as well,
  // though of these only "B" writes it.
  if (type == "S") {
    v.optional = 10;
    v.endY = 300;
  } else {
    v.optional = 20;
    v.endY = 120;
  }
}

std::string BuildBlockDrawCommand(const BlockDrawValues& v) {
  std::string c = "BD" + Pos(v.startX) + "," + Pos(v.startY) + "," + Pos(v.endX) + "," + Pos(v.endY) + "," + v.type;
  // The default values give "BD100,100,800,120,O" without the field; after a change to "S" they
  // give "BD100,100,800,300,S,10".
  if (BlockTypeHasOptional(v.type)) c += "," + Num(v.optional);
  return c;
}

// ---- Unit conversion window ---------------------------------------------

namespace {
// Each conversion's factors, multiplied into the input one after another.
struct Conversion {
  LengthUnit from, to;
  float first, second;
};
Conversion ConversionOf(int index) {
  constexpr float MM_PER_INCH_F = 25.4f;
  constexpr float INCH_PER_MM_F = 0.03937008f;
  constexpr float MM_PER_DOT_F = 0.125f;
  constexpr float DOTS_PER_MM_F = static_cast<float>(DOTS_PER_MM);
  static const Conversion TABLE[CONVERSION_COUNT] = {{LengthUnit::Inch, LengthUnit::Mm, MM_PER_INCH_F, 1.0f},
                                                     {LengthUnit::Inch, LengthUnit::Dots, MM_PER_INCH_F, DOTS_PER_MM_F},
                                                     {LengthUnit::Dots, LengthUnit::Inch, MM_PER_DOT_F, INCH_PER_MM_F},
                                                     {LengthUnit::Dots, LengthUnit::Mm, MM_PER_DOT_F, 1.0f},
                                                     {LengthUnit::Mm, LengthUnit::Inch, INCH_PER_MM_F, 1.0f},
                                                     {LengthUnit::Mm, LengthUnit::Dots, DOTS_PER_MM_F, 1.0f}};
  return index >= 0 && index < CONVERSION_COUNT ? TABLE[index] : TABLE[0];
}
}  // namespace

std::string ConversionInputUnit(int conversion) { return UnitName(ConversionOf(conversion).from); }
std::string ConversionOutputUnit(int conversion) { return UnitName(ConversionOf(conversion).to); }

float ConvertByConversion(int conversion, float input) {
  const Conversion c = ConversionOf(conversion);
  // Every product is rounded to single precision (1.02 dots give 0.00501968
  // inch; a double product would show 0.00501969).
  const float product = input * c.first;
  return product * c.second;
}

}  // namespace tagwright
