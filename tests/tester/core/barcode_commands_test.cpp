// The "B1" and "B2" command lines, byte for byte.
#include "tester/core/barcode_commands.h"

#include <gtest/gtest.h>

#include <limits>

namespace tagwright {
namespace {

// Compares the lines that the two barcode builders produce with expected strings, character for
// character. Each table row starts from a default-constructed value struct, a small lambda changes
// the fields under test, and a parameterised test hands the result to the builder. Fields left
// alone keep their defaults, so changing a default in the value struct breaks many rows at once.
// Plain tests cover what a table of lines shows poorly: position truncation, code numbering,
// sample texts, and the step between edit text with LF and data with CR LF.
struct Case1D {
  const char* name;
  Barcode1DValues values;
  std::string expected;
};

// The change is applied to a fresh copy of the defaults, so no row can affect another. The
// parameter is a template placeholder, which lets each row pass its own lambda type.
Barcode1DValues With1D(auto change) {
  Barcode1DValues v;
  change(v);
  return v;
}

class Barcode1DCommandTest : public testing::TestWithParam<Case1D> {};

TEST_P(Barcode1DCommandTest, BuildsTheLine) {
  EXPECT_EQ(BuildBarcode1DCommand(GetParam().values), GetParam().expected);
}

// Field order after "B1" is x, y, code, narrow, wide, height, rotation, HRI, an optional quiet
// zone width, then the quoted data. "B1100,100" is therefore "B1" followed by x = 100, with no
// separator. Row names become part of the test names, so googletest needs them unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, Barcode1DCommandTest,
    testing::Values(
        Case1D{"Defaults", {}, "B1100,100,0,2,7,100,0,1,'123456789'"},
        Case1D{"Ean13Rotated90HriOffQuietZone12", With1D([](auto& v) {
                 // The ticked quiet zone adds a ninth number, 12, between the HRI flag and the
                 // data. Without the tick that field is left out altogether, not written as 0.
                 v.barcode = 7, v.rotation = 1, v.hri = 0, v.quietZone = true, v.quietZoneWidth = 12;
               }),
               "B1100,100,7,2,7,100,1,0,12,'123456789'"},
        Case1D{"PositionTruncatedAndRunTogetherWithCode", With1D([](auto& v) { v.x = 100.9f, v.y = 0.99f; }),
               "B1100,0,0,2,7,100,0,1,'123456789'"},
        Case1D{"NegativePositionTruncatesTowardZero", With1D([](auto& v) { v.x = -5.7f; }),
               "B1-5,100,0,2,7,100,0,1,'123456789'"},
        Case1D{"QuietZoneZeroStillWritten", With1D([](auto& v) { v.quietZone = true, v.quietZoneWidth = 0; }),
               "B1100,100,0,2,7,100,0,1,0,'123456789'"},
        Case1D{"QuietZoneWidthIgnoredWhenUnticked", With1D([](auto& v) { v.quietZoneWidth = 20; }),
               "B1100,100,0,2,7,100,0,1,'123456789'"},
        Case1D{"EveryNumberField",
               With1D([](auto& v) { v.barcode = 9, v.narrow = 1, v.wide = 100, v.height = 0, v.rotation = 3; }),
               "B1100,100,9,1,100,0,3,1,'123456789'"},
        Case1D{"DataExactlyAsTypedWithCrLfAndQuotes", With1D([](auto& v) { v.data = "AB\r\nC'D\\"; }),
               "B1100,100,0,2,7,100,0,1,'AB\r\nC'D\\'"},
        Case1D{"EmptyData", With1D([](auto& v) { v.data.clear(); }), "B1100,100,0,2,7,100,0,1,''"},
        Case1D{"NoSelectionFallsBackToFirstItem", With1D([](auto& v) { v.barcode = -1, v.rotation = -1, v.hri = 2; }),
               "B1100,100,0,2,7,100,0,0,'123456789'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Barcode1DCommand, BarcodeIndexFollowsTheListOrder) {
  // The list index itself is the number on the line, so inserting or reordering an entry in the 1D
  // list changes the printed code of those after it.
  for (int i = 0; i < SYMBOLOGY_1D_COUNT; ++i) {
    Barcode1DValues v;
    v.barcode = i;
    EXPECT_EQ(BuildBarcode1DCommand(v), "B1100,100," + std::to_string(i) + ",2,7,100,0,1,'123456789'");
  }
}

TEST(BarcodeWholePosition, OutOfRangeValuesAreHeldNotUndefined) {
  // The fraction is dropped, not rounded: 999.99 gives 999, and -0.5 gives 0.
  EXPECT_EQ(BarcodeWholePosition(999.99f), 999);
  EXPECT_EQ(BarcodeWholePosition(-0.5f), 0);
  // Converting a float outside the range of int is undefined in C++, so such values must be held
  // at the nearest limit before the cast; NaN has no nearest limit and becomes 0.
  EXPECT_EQ(BarcodeWholePosition(1e30f), std::numeric_limits<int>::max());
  EXPECT_EQ(BarcodeWholePosition(-1e30f), std::numeric_limits<int>::min());
  EXPECT_EQ(BarcodeWholePosition(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(BarcodeWholePosition(std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
}

struct Case2D {
  const char* name;
  Barcode2DValues values;
  std::string expected;
};

Barcode2DValues With2D(auto change) {
  Barcode2DValues v;
  change(v);
  return v;
}

// Mode 0 text shared by the MaxiCode rows and the defaults test, so the expected line and the
// expected default data cannot drift apart.
const std::string MODE0 =
    "999,840,06810,7317,THIS IS A TEST OF MODE 0 STRUCTURED CARRIER MESSAGE ENCODING. THIS IS AN 84 CHAR MSG";

class Barcode2DCommandTest : public testing::TestWithParam<Case2D> {};

TEST_P(Barcode2DCommandTest, BuildsTheLine) {
  EXPECT_EQ(BuildBarcode2DCommand(GetParam().values), GetParam().expected);
}

// The fields after the type letter depend on the symbology. MaxiCode writes only the mode, where
// list indexes 0, 1, 2 and 3 become modes 0, 2, 3 and 4. QR writes index + 1 as the model, then
// the error level as L, M, Q or H, the size taken from barHeight, and the rotation.
INSTANTIATE_TEST_SUITE_P(
    Lines, Barcode2DCommandTest,
    testing::Values(
        Case2D{"MaxiCodeDefaults", {}, "B2100,100,M,0,'" + MODE0 + "'"},
        Case2D{"MaxiCodeMode2", With2D([](auto& v) { v.mode = 1, v.data = MaxiCodeSample(1); }),
               "B2100,100,M,2,'999,840,06810,7317,THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 2 "
               "ENCODING.THIS IS AN 84 CHAR.'"},
        Case2D{"MaxiCodeMode3", With2D([](auto& v) { v.mode = 2, v.data = MaxiCodeSample(2); }),
               "B2100,100,M,3,'999,840,06810,7317,THIS IS A TEST OF VARNELO LABEL PRINTER LX5018.MODE 3 "
               "ENCODING.THIS IS AN 84 CHAR.'"},
        Case2D{"MaxiCodeMode4", With2D([](auto& v) { v.mode = 3, v.data = MaxiCodeSample(3); }),
               "B2100,100,M,4,'THIS IS A 93 CHARACTER CODE SET A MESSAGE THAT FILLS A MODE 4,UNAPPENDED,"
               "MAXICODE SYMBOL...'"},
        Case2D{"MaxiCodeIgnoresThePdfAndQrFields", With2D([](auto& v) { v.ecl = 3, v.rotation = 2, v.maxRow = 9; }),
               "B2100,100,M,0,'" + MODE0 + "'"},
        Case2D{"Pdf417Defaults",
               With2D([](auto& v) { v.symbology = PDF417, v.typeLetter = "P", v.data = PDF417_SAMPLE_DATA; }),
               "B2100,100,P,30,5,0,0,1,1,3,10,0,'VARNELO Label Printer, This is Test Printing.'"},
        Case2D{"Pdf417EveryField", With2D([](auto& v) {
                 // typeLetter stays at its default "M" here, yet the line says P: the letter
                 // written follows symbology. Every number differs from its default, so two
                 // swapped fields would show.
                 v.symbology = PDF417, v.maxRow = 90, v.maxCol = 30, v.ecl = 8, v.compress = 2, v.hri = 0, v.origin = 0,
                 v.moduleWidth = 9, v.barHeight = 99, v.rotation = 3, v.data = "x";
               }),
               "B2100,100,P,90,30,8,2,0,0,9,99,3,'x'"},
        Case2D{"QrDefaults", With2D([](auto& v) { v.symbology = QR_CODE, v.barHeight = 4, v.data = QR_SAMPLE_DATA; }),
               "B2100,100,Q,1,L,4,0,'ABCDEFGHIJKLMN1234567890'"},
        Case2D{"QrModel2EccH", With2D([](auto& v) {
                 // Index 1 is written as model 2 and error level index 3 as H. barHeight is set to
                 // 4 because the struct's default of 10, seen in the PDF417 row, is shared between
                 // the symbologies.
                 v.symbology = QR_CODE, v.mode = 1, v.ecl = 3, v.barHeight = 4, v.data = QR_SAMPLE_DATA;
               }),
               "B2100,100,Q,2,H,4,0,'ABCDEFGHIJKLMN1234567890'"},
        Case2D{"QrEccMQAndRotations",
               With2D([](auto& v) { v.symbology = QR_CODE, v.ecl = 1, v.barHeight = 1, v.rotation = 3, v.data = "d"; }),
               "B2100,100,Q,1,M,1,3,'d'"},
        Case2D{"QrEccQRotation180", With2D([](auto& v) {
                 v.symbology = QR_CODE, v.mode = 1, v.ecl = 2, v.barHeight = 2, v.rotation = 2, v.data = "d";
               }),
               "B2100,100,Q,2,Q,2,2,'d'"},
        Case2D{"DataWithCrLfBetweenTheQuotes",
               With2D([](auto& v) { v.symbology = QR_CODE, v.barHeight = 4, v.data = "LINE1\r\nLINE2"; }),
               "B2100,100,Q,1,L,4,0,'LINE1\r\nLINE2'"},
        Case2D{"PositionsTruncated", With2D([](auto& v) { v.x = 12.7f, v.y = 999.9f, v.data = "a"; }),
               "B212,999,M,0,'a'"},
        Case2D{"NoSelectionFallsBackToFirstItem",
               With2D([](auto& v) { v.symbology = QR_CODE, v.mode = -1, v.ecl = -1, v.barHeight = 4, v.data = "a"; }),
               "B2100,100,Q,1,L,4,0,'a'"},
        Case2D{"Pdf417NoSelectionFallsBackToFirstItem", With2D([](auto& v) {
                 // An index outside its list gives the first item, not the struct's default: hri
                 // and origin default to 1 but come out as 0 here. The error level 9 is just past
                 // the highest level used above, 8, and also becomes 0.
                 v.symbology = PDF417, v.ecl = 9, v.compress = -1, v.hri = -1, v.origin = -1, v.rotation = -1,
                 v.data = "a";
               }),
               "B2100,100,P,30,5,0,0,0,0,3,10,0,'a'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Barcode2DCommand, DefaultsAreTheMaxiCodeMode0Sample) {
  Barcode2DValues v;
  EXPECT_EQ(v.data, MODE0);
  EXPECT_EQ(v.typeLetter, "M");
  EXPECT_EQ(SymbologyLetter(PDF417), "P");
  EXPECT_EQ(SymbologyLetter(QR_CODE), "Q");
  // An index with no sample of its own gets the mode 0 text.
  EXPECT_STREQ(MaxiCodeSample(7), MODE0.c_str());
}

TEST(Barcode2DData, EditLinesBecomeCrLfAndBack) {
  struct {
    std::string edit, data;
  } cases[] = {{"", ""},
               {"ONE", "ONE"},
               {"A\nB", "A\r\nB"},
               {"\nA\n\n", "\r\nA\r\n\r\n"},
               {"A\r\nB", "A\r\nB"}};  // an edit that already holds CR LF gets no second CR
  for (const auto& c : cases) EXPECT_EQ(DataFromEditText(c.edit), c.data) << c.edit;
  // Only the pair CR LF is folded into LF.
  EXPECT_EQ(EditTextFromData("A\r\nB\r\n"), "A\nB\n");
  EXPECT_EQ(EditTextFromData("A\rB"), "A\rB");  // a lone CR stays
  EXPECT_EQ(DataFromEditText(EditTextFromData("X\r\nY")), "X\r\nY");
}

}  // namespace
}  // namespace tagwright
