// The label commands of the setting, text and drawing builders, the
// character-set samples and the unit conversions.
#include "tester/core/label_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tester/core/units.h"

namespace tagwright {
namespace {

using Lines = std::vector<std::string>;

// ---- Units ------------------------------------------------------------------

TEST(Units, DotsPerMmIsTheResolutionOfEveryConversion) {
  // One inch is 25.4 mm, so 25.4 x 8 = 203.2 dots, and one dot is 1 / 8 = 0.125 mm.
  EXPECT_EQ(DOTS_PER_MM, 8);
  EXPECT_FLOAT_EQ(ConvertLength(1, LengthUnit::Inch, LengthUnit::Dots), 203.2f);
  EXPECT_FLOAT_EQ(ConvertLength(1, LengthUnit::Dots, LengthUnit::Mm), 0.125f);
}

TEST(Units, FourInchesShowAs101Point6MmAnd812Point8Dots) {
  const float mm = ConvertLength(4, LengthUnit::Inch, LengthUnit::Mm);
  EXPECT_EQ(mm, 101.6f);
  EXPECT_EQ(ConvertLength(mm, LengthUnit::Mm, LengthUnit::Dots), 812.8f);
  EXPECT_EQ(ToDots(812.8f, LengthUnit::Dots), 812);
}

TEST(Units, TruncationIsTowardZeroAndNeverUndefined) {
  // The fraction is cut toward zero on both sides, so -3.7 gives -3, not -4. Values beyond int are
  // held at its limits and NaN becomes 0, because casting them directly would be undefined
  // behaviour.
  EXPECT_EQ(TruncateToInt(99.99), 99);
  EXPECT_EQ(TruncateToInt(99.9f), 99);
  EXPECT_EQ(TruncateToInt(-3.7), -3);
  EXPECT_EQ(TruncateToInt(1e20), std::numeric_limits<int>::max());
  EXPECT_EQ(TruncateToInt(-1e20), std::numeric_limits<int>::min());
  EXPECT_EQ(TruncateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

// ---- Label Setting ------------------------------------------------------

struct LabelCase {
  // A row holds a change to the default values, not a full set. std::function gives the
  // differently typed lambdas of the table one common field type.
  const char* name;
  std::function<void(LabelSettingValues&)> change;
  Lines lines;
};

class LabelSettingLines : public ::testing::TestWithParam<LabelCase> {};

// The result is a list of lines without terminators, in the fixed order width, length, margins; an
// unticked setting leaves no entry.
TEST_P(LabelSettingLines, YieldsTheTickedSettingsInOrder) {
  LabelSettingValues v;
  GetParam().change(v);
  EXPECT_EQ(BuildLabelSettingLines(v), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelSettingLines,
    ::testing::Values(
        LabelCase{"Defaults", [](LabelSettingValues&) {}, {"SW812", "SL1219,24,G", "SM40,40"}},
        LabelCase{"WidthInDotsIsTruncated",
                  [](LabelSettingValues& v) {
                    // Both unit fields are set directly, without ChangeLabelUnit, so the numbers
                    // already in the struct are not converted but simply read as dots.
                    v.unit = v.currentUnit = LengthUnit::Dots;
                    v.width = 2.99f;
                    v.lengthOn = v.marginOn = false;
                  },
                  {"SW2"}},
        LabelCase{"MmContinuous",
                  [](LabelSettingValues& v) {
                    // The length of 100 mm becomes 100 x 8 = 800 dots. The closing letter follows
                    // the media type: G by default, C for continuous and B for black mark.
                    v.unit = v.currentUnit = LengthUnit::Mm;
                    v.length = 100;
                    v.mediaType = LabelMedia::Continuous;
                    v.widthOn = v.marginOn = false;
                  },
                  {"SL800,0,C"}},
        LabelCase{"BlackMark",
                  [](LabelSettingValues& v) {
                    v.mediaType = LabelMedia::BlackMark;
                    v.widthOn = v.marginOn = false;
                  },
                  {"SL1219,24,B"}},
        LabelCase{"MarginsInch",
                  [](LabelSettingValues& v) {
                    // A margin of 0 is still written. The other margin is 0.2 inch, and 0.2 x
                    // 203.2 = 40.64 is cut to 40.
                    v.yMargin = 0;
                    v.widthOn = v.lengthOn = false;
                  },
                  {"SM40,0"}},
        LabelCase{"NothingTicked", [](LabelSettingValues& v) { v.widthOn = v.lengthOn = v.marginOn = false; }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabelSettingUnit, ChangesConvertFromTheCurrentUnitAndKeepTheRest) {
  LabelSettingValues v;
  v.mediaType = LabelMedia::Continuous;
  v.lengthOn = false;
  // The stored numbers are converted from currentUnit, which then moves on to the new unit. If it
  // lagged behind, the next change would multiply by the wrong factor.
  ChangeLabelUnit(v, LengthUnit::Mm);
  EXPECT_EQ(v.width, 101.6f);
  EXPECT_EQ(v.currentUnit, LengthUnit::Mm);
  // The second step starts from 101.6 mm, not from the original 4 inches: 101.6 x 8 = 812.8.
  ChangeLabelUnit(v, LengthUnit::Dots);
  EXPECT_EQ(v.width, 812.8f);
  EXPECT_EQ(v.currentUnit, LengthUnit::Dots);
  EXPECT_EQ(v.unit, LengthUnit::Dots);
  // The stored width keeps its fraction; only the line cuts it to 812. The SL line is absent
  // because the length is unticked, which a unit change must not undo.
  EXPECT_EQ(BuildLabelSettingLines(v), (Lines{"SW812", "SM40,40"}));
  EXPECT_EQ(v.mediaType, LabelMedia::Continuous);
  EXPECT_FALSE(v.lengthOn);
  // The same unit again changes nothing.
  ChangeLabelUnit(v, LengthUnit::Dots);
  EXPECT_EQ(v.width, 812.8f);
  // Back to inch through 0.125 x 0.03937008.
  ChangeLabelUnit(v, LengthUnit::Inch);
  // The factor 0.03937008 is a rounded 1 / 25.4, so the way back is not an exact inverse and a
  // tolerance is needed here, unlike on the way out. Margins are converted along with the width.
  EXPECT_NEAR(v.width, 4.0f, 1e-5);
  EXPECT_NEAR(v.xMargin, 0.2f, 1e-6);
}

// ---- Printing Setting ---------------------------------------------------

TEST(PrintingSetting, LinesOfTheAppliedSettings) {
  // Speed goes onto the line as its list index, density as 20 minus the slider position, and
  // direction as T or B after "SO".
  PrintingSettingValues v;
  EXPECT_EQ(BuildPrintingSettingLines(v), (Lines{"SS3", "SD20", "SOT"}));
  v.densityPosition = 20;
  v.direction = PrintDirection::Bottom;
  v.speed = 0;
  EXPECT_EQ(BuildPrintingSettingLines(v), (Lines{"SS0", "SD0", "SOB"}));
  v.speedOn = v.densityOn = v.directionOn = false;
  EXPECT_EQ(BuildPrintingSettingLines(v), Lines{});
}

TEST(PrintingSetting, DensityIsTwentyMinusTheSliderPosition) {
  // The slider runs opposite to the density: position 0 is the darkest setting, 20, and position
  // 20 is 0.
  EXPECT_EQ(DensityFromPosition(0), 20);
  EXPECT_EQ(DensityFromPosition(7), 13);
  EXPECT_EQ(DensityFromPosition(20), 0);
}

// The lines every sample label begins and ends with.
const std::string SAMPLE_TITLE =
    "T100,100,3,1,1,0,0,N,N,'Printer Setting Test'\r"
    "T100,150,3,1,1,0,0,N,N,'============================='\r";
// These positions are fixed, so the closing rule stays at y = 350 however many settings are
// ticked. The lone CR before "P1" is an empty line and belongs to the expected bytes.
const std::string SAMPLE_END =
    "T100,350,3,1,1,0,0,N,N,'============================='\r"
    "BD150,500,495,750,B,15\r"
    "BD200,550,300,700,S,30\r"
    "BD430,550,330,700,S,30\r"
    "\r"
    "P1\r";

TEST(PrintingSetting, TestPrintWithDefaults) {
  // Each ticked setting adds a text row describing it and then the command that applies it. Speed
  // index 3 is shown as 5.0 ips but sent as SS3.
  const std::string expected = SAMPLE_TITLE +
                               "T100,200,3,1,1,0,0,N,N,'Printing Speed     : 5.0 ips'\r"
                               "SS3\r"
                               "T100,250,3,1,1,0,0,N,N,'Density(0~20)      : 20'\r"
                               "SD20\r"
                               "T100,300,3,1,1,0,0,N,N,'Printing Direction : SOT'\r"
                               "SOT\r" +
                               SAMPLE_END;
  EXPECT_EQ(BuildPrintingSettingTestPrint(PrintingSettingValues{}), expected);
}

TEST(PrintingSetting, TestPrintWithOnlyDirectionBottm) {
  PrintingSettingValues v;
  v.speedOn = v.densityOn = false;
  v.direction = PrintDirection::Bottom;
  // The direction row stays at y = 300 although the speed and density rows above it are missing;
  // rows do not close up.
  const std::string expected = SAMPLE_TITLE +
                               "T100,300,3,1,1,0,0,N,N,'Printing Direction : SOB'\r"
                               "SOB\r" +
                               SAMPLE_END;
  EXPECT_EQ(BuildPrintingSettingTestPrint(v), expected);
}

TEST(PrintingSetting, TestPrintSpeedTextsAndDensity) {
  PrintingSettingValues v;
  v.directionOn = false;
  v.speed = 0;
  // Position 12 gives density 20 - 12 = 8, and both the text and the SD command must show that
  // converted value.
  v.densityPosition = 12;
  const std::string b = BuildPrintingSettingTestPrint(v);
  EXPECT_NE(b.find("'Printing Speed     : 2.5 ips'\rSS0\r"), std::string::npos);
  EXPECT_NE(b.find("'Density(0~20)      : 8'\rSD8\r"), std::string::npos);
  // Searching the whole label for "SO" works because neither the fixed title nor the fixed ending
  // contains those letters; it rules out both the direction text and its command.
  EXPECT_EQ(b.find("SO"), std::string::npos);
}

// ---- One-line builders ------------------------------------------------------

struct CommandCase {
  // The builder call is stored as a function and runs inside the test body, so one table can mix
  // builders that take quite different value structs.
  const char* name;
  std::function<std::string()> build;
  std::string expected;
};

class OneLineCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(OneLineCommands, Build) { EXPECT_EQ(GetParam().build(), GetParam().expected); }

// Starts from the defaults and applies one change, so a row names only the fields it is about. The
// next two helpers do the same for vector text and drawing blocks.
BitmapTextValues Bitmap(const std::function<void(BitmapTextValues&)>& f) {
  BitmapTextValues v;
  f(v);
  return v;
}
VectorTextValues Vector(const std::function<void(VectorTextValues&)>& f) {
  VectorTextValues v;
  f(v);
  return v;
}
BlockDrawValues Block(const std::function<void(BlockDrawValues&)>& f) {
  BlockDrawValues v;
  f(v);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneLineCommands,
    ::testing::Values(CommandCase{"CopiesDefaults", [] { return BuildCopiesCommand(1, 1); }, "P1,1"},
                      CommandCase{"CopiesThreeTwo", [] { return BuildCopiesCommand(3, 2); }, "P3,2"},
                      CommandCase{"BitmapDefaults", [] { return BuildBitmapTextCommand({}); },
                                  "T20,20,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
                      CommandCase{"BitmapRotation270GivesIndex3",
                                  [] { return BuildBitmapTextCommand(Bitmap([](auto& v) { v.rotation = 3; })); },
                                  "T20,20,3,1,1,0,3,N,N,'VARNELO Label Printer'"},
                      CommandCase{"BitmapXTruncated",
                                  [] { return BuildBitmapTextCommand(Bitmap([](auto& v) { v.x = 12.7f; })); },
                                  "T12,20,3,1,1,0,0,N,N,'VARNELO Label Printer'"},
                      CommandCase{"BitmapAllFields",
                                  [] {
                                    // Each field gets a value of its own so that a swap would
                                    // show: horizontal before vertical multiplier (4, then 2),
                                    // then spacing, rotation, reverse and bold. The y of 0.5 is
                                    // cut to 0, and quotes and backslashes in the text pass
                                    // through unescaped.
                                    return BuildBitmapTextCommand(Bitmap([](auto& v) {
                                      v.x = 999;
                                      v.y = 0.5f;
                                      v.font = "e";
                                      v.hMulti = 4;
                                      v.vMulti = 2;
                                      v.spaceR = 100;
                                      v.rotation = 1;
                                      v.reverse = "R";
                                      v.bold = "B";
                                      v.text = "it's \\ raw";
                                    }));
                                  },
                                  "T999,0,e,4,2,100,1,R,B,'it's \\ raw'"},
                      CommandCase{"VectorDefaults", [] { return BuildVectorTextCommand({}); },
                                  "V20,20,U,35,35,1,N,N,N,0,L,0,'VARNELO Label Printer'"},
                      CommandCase{"VectorSpaceBoldCenterRightToLeft",
                                  [] {
                                    // A switched-on style is written as its letter and an off one
                                    // as N, so bold = 1 turns the first N into B. Justification
                                    // index 1 becomes C.
                                    return BuildVectorTextCommand(Vector([](auto& v) {
                                      v.fontSpace = -5;
                                      v.bold = 1;
                                      v.justification = 1;
                                      v.textDirection = 1;
                                    }));
                                  },
                                  "V20,20,U,35,35,-5,B,N,N,0,C,1,'VARNELO Label Printer'"},
                      CommandCase{"VectorReverseItalicRightRotated",
                                  [] {
                                    // The line holds two Rs with different meanings: the one after
                                    // the bold field is reverse, the later one is right
                                    // justification, which is index 0. The two zeros and ones
                                    // cannot stand for each other, since width is 100 and height
                                    // 1.
                                    return BuildVectorTextCommand(Vector([](auto& v) {
                                      v.x = 55.9f;
                                      v.reverse = 1;
                                      v.italic = 1;
                                      v.rotation = 2;
                                      v.justification = 0;
                                      v.width = 100;
                                      v.height = 1;
                                    }));
                                  },
                                  "V55,20,U,100,1,1,N,R,I,2,R,0,'VARNELO Label Printer'"},
                      CommandCase{"BlockDefaults", [] { return BuildBlockDrawCommand({}); }, "BD100,100,800,120,O"},
                      CommandCase{"BlockTypeS",
                                  [] { return BuildBlockDrawCommand(Block([](auto& v) { ChangeBlockType(v, "S"); })); },
                                  "BD100,100,800,300,S,10"},
                      CommandCase{"BlockTypeBAfterS",
                                  [] {
                                    // Changing the type also resets the values that belong to it.
                                    // S brings 300 and 10; going on to B must give 120 and 20,
                                    // with nothing left over from S. D and the default O end after
                                    // the type letter.
                                    return BuildBlockDrawCommand(Block([](auto& v) {
                                      ChangeBlockType(v, "S");
                                      ChangeBlockType(v, "B");
                                    }));
                                  },
                                  "BD100,100,800,120,B,20"},
                      CommandCase{"BlockTypeDHasNoOptional",
                                  [] { return BuildBlockDrawCommand(Block([](auto& v) { ChangeBlockType(v, "D"); })); },
                                  "BD100,100,800,120,D"},
                      CommandCase{"BlockStartXTruncated",
                                  [] { return BuildBlockDrawCommand(Block([](auto& v) { v.startX = 99.99f; })); },
                                  "BD99,100,800,120,O"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Character Set samples ------------------------------------------------

TEST(CharacterSet, RowsUnderAndOver80H) {
  // Codes 20H to 7FH are 96 characters, and the apostrophe and the backslash each get a backslash
  // in front, which makes 98. Bitmap text is sent raw by its builder, so the sample has to carry
  // these escapes itself.
  const std::string under = CharactersUnder80();
  ASSERT_EQ(under.size(), 98u);
  EXPECT_EQ(under.substr(0, 2), " !");
  EXPECT_EQ(under.substr(under.size() - 2), "~\x7F");
  EXPECT_NE(under.find("&\\'("), std::string::npos);
  EXPECT_NE(under.find("[\\\\]"), std::string::npos);
  const std::string over = CharactersOver80();
  ASSERT_EQ(over.size(), 128u);
  // The cast is needed because plain char may be signed, and 80H would then compare as -128. No
  // code in this half needs an escape, so byte i is exactly 80H + i.
  for (size_t i = 0; i < over.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(over[i]), 0x80 + i);
}

TEST(CharacterSet, Under80HWithDefaults) {
  // The sample goes out as two separate writes: the complete label including "P1", and then a
  // second one that sets the width again, from 780 to 830.
  const auto writes = BuildUnder80Writes({});
  ASSERT_EQ(writes.size(), 2u);
  const std::string expected = "SW780\rCS0,0\rT20,20,3,1,1,10,0,N,N,'" + CharactersUnder80() + "'\rP1\r";
  EXPECT_EQ(writes[0], expected);
  // The first 35 characters are 6 for the SW line, 6 for the CS line and 23 for the text line up
  // to its opening quote.
  EXPECT_EQ(writes[0].substr(0, 35), "SW780\rCS0,0\rT20,20,3,1,1,10,0,N,N,'");
  EXPECT_EQ(writes[0].substr(writes[0].size() - 7), std::string("~\x7F'\rP1\r"));
  EXPECT_EQ(writes[1], "SW830\r");
}

TEST(CharacterSet, Over80HVectorFontSendsTheRowOnceInsideTheVLine) {
  CharacterSetValues v;
  // Font type 1 switches from the T line to a V line. The spacing there is written "+1" with its
  // sign, while the ordinary vector text builder writes a plain "1".
  v.fontType = 1;
  v.hSize = v.vSize = 35;
  v.x = 55.5f;
  v.characterSet = 3;
  v.codeTable = 22;
  const auto writes = BuildOver80Writes(v);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], "SW780\rCS3,22\rV55,20,U,35,35,+1,N,N,N,0,L,0,'" + CharactersOver80() + "'\rP1\r");
  EXPECT_EQ(writes[1], "SW830\r");
}

TEST(CharacterSet, MagnificationsInTheSampleLine) {
  CharacterSetValues v;
  v.hSize = 2;
  // Offset 12 is where the text line starts, after "SW780" and "CS0,0" with a CR each. hSize is
  // the horizontal multiplier and comes first.
  EXPECT_EQ(BuildUnder80Writes(v)[0].find("T20,20,3,2,1,10,0,N,N,'"), 12u);
}

TEST(CharacterSet, InternationalPrintsOneLineForEachSet) {
  CharacterSetValues v;
  v.codeTable = 21;
  v.characterSet = 9;  // plays no part
  const auto writes = BuildInternationalWrites(v);
  // Sixteen character sets, 0 to 15, with one write each, plus a final write that prints the
  // label.
  ASSERT_EQ(writes.size(), 17u);
  // Twelve characters in 13 bytes, because the backslash (5CH) is doubled.
  EXPECT_EQ(InternationalSample(), "\x23\x24\x40\x5B\x5C\x5C\x5D\x5E\x60\x7B\x7C\x7D\x7E");
  for (int k = 0; k < 16; ++k) {
    // Rows are 70 dots apart starting at y = 50, so set 15 lands at 50 + 70 x 15 = 1100. The x of
    // 30 is fixed here; the other samples take theirs from the values.
    EXPECT_EQ(writes[k], "CS" + std::to_string(k) + ",21\rT30," + std::to_string(50 + 70 * k) + ",3,1,1,10,0,N,N,'" +
                             InternationalSample() + "'\r");
  }
  EXPECT_EQ(writes[15].substr(0, 16), "CS15,21\rT30,1100");
  EXPECT_EQ(writes[16], "P1\r");
  for (const auto& w : writes) EXPECT_EQ(w.find("SW"), std::string::npos);
  v.fontType = 1;
  v.hSize = v.vSize = 35;
  // Set 1 is at 50 + 70 = 120 in the vector font too: the font type changes the line's form, not
  // the spacing of the rows.
  EXPECT_EQ(BuildInternationalWrites(v)[1], "CS1,21\rV30,120,U,35,35,+1,N,N,N,0,L,0,'" + InternationalSample() + "'\r");
}

// ---- Unit conversion window ---------------------------------------------

struct ConversionCase {
  // Index into the list of conversions; the table below covers all of 0 to 5, so reordering that
  // list breaks these rows.
  int conversion;
  float input;
  float output;
  const char* in;
  const char* out;
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, MultiplyInSinglePrecision) {
  const auto& c = GetParam();
  // Exactly the single-precision product, and the same six digits shown.
  EXPECT_EQ(ConvertByConversion(c.conversion, c.input), c.output);
  EXPECT_EQ(ConversionInputUnit(c.conversion), c.in);
  EXPECT_EQ(ConversionOutputUnit(c.conversion), c.out);
}

// Expected products are written with float factors in the order they are applied, since rounding
// after each step makes the order matter. For 203.2 dots the product is about 1.00000003 inch,
// closer to 1 than to the next float, so an exact 1 is expected.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(ConversionCase{0, 1, 25.4f, "inch", "mm"}, ConversionCase{1, 1, 203.2f, "inch", "dots"},
                      ConversionCase{2, 203.2f, 1, "dots", "inch"}, ConversionCase{3, 1, 0.125f, "dots", "mm"},
                      ConversionCase{4, 25.4f, 1, "mm", "inch"}, ConversionCase{5, 10, 80, "mm", "dots"},
                      // Products that a double would round differently.
                      ConversionCase{2, 1.02f, 1.02f * 0.125f * 0.03937008f, "dots", "inch"},
                      ConversionCase{1, 0.3f, 0.3f * 25.4f * 8.0f, "inch", "dots"},
                      ConversionCase{4, 3.3f, 3.3f * 0.03937008f, "mm", "inch"}));

TEST(Conversions, ShowSixDigitsOfTheSinglePrecisionProduct) {
  char shown[32];
  // The exact product, 1.02 x 0.125 x 0.03937008 = 0.0050196852, would show as 0.00501969. Floats
  // of this size are about 4.7e-10 apart, and the single-precision result falls just below the
  // rounding point, so the last digit is 8. Computing in double would change what is shown.
  std::snprintf(shown, sizeof shown, "%.6g", static_cast<double>(ConvertByConversion(2, 1.02f)));
  EXPECT_STREQ(shown, "0.00501968");
}

}  // namespace
}  // namespace tagwright
