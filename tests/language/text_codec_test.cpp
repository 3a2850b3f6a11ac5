// The code pages text is written in: every byte comes back as itself, and
// known words give the bytes of each code page's standard table.
#include "language/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/code_pages.h"

namespace tagwright::test {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// The result is unwrapped without a test, so every word passed in must be valid UTF-8.
std::u16string Utf16(std::string_view utf8) { return Utf16OfUtf8(utf8).value(); }

// Keeps the order of TextCodePages(), so a single comparison checks both which tables are listed
// and their order.
std::vector<std::string> ShortNames() {
  std::vector<std::string> names;
  for (const CodePage* page : TextCodePages()) names.emplace_back(page->shortName);
  return names;
}

TEST(CodePagesTest, TheTesterListsEveryTableOfTheBankAndTheFourTwoByteTables) {
  EXPECT_EQ(ShortNames(),
            (std::vector<std::string>{"PC437", "PC850",   "PC852",   "PC860",   "PC863",   "PC865", "WPC1252",
                                      "PC857", "PC737",   "WPC1250", "WPC1253", "WPC1254", "PC855", "PC862",
                                      "PC866", "WPC1251", "WPC1255", "PC928",   "PC864",   "PC775", "WPC1257",
                                      "PC858", "KS5601",  "GB2312",  "BIG5",    "JIS"}));
  EXPECT_EQ(DefaultTextCodePage().item, "WPC1252 - Latin I");
  // Two more than the 22 one-byte tables among the names above, so the two lists do not run in
  // step.
  EXPECT_EQ(BankCodePages().size(), 24u);
  // PC928 is entry 19 here but entry 17 of the text list, so an index into one list must not be
  // used in the other.
  EXPECT_EQ(BankCodePages()[19].item, "PC928 -  Greek");
}

// The lookup ignores case but takes no other spelling: "CP437" finds nothing, and the item text of
// PC864 is given with both of its spaces. An unknown or empty name gives null, not the default
// page.
TEST(CodePagesTest, ANameIsFoundByItsItemTextOrShortFormInEitherCase) {
  const struct {
    const char* name;
    const char* item;  // null: no code page
  } cases[] = {
      {"PC437", "PC437 - USA"},
      {"wpc1252", "WPC1252 - Latin I"},
      {"PC864 -  Arabic", "PC864 -  Arabic"},
      {"big5", "BIG5"},
      {"JIS", "JIS"},
      {"Factory Default CodePage", nullptr},
      {"PC865 + WPC1252 - European Combined", nullptr},
      {"CP437", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const CodePage* page = FindTextCodePage(c.name);
    if (c.item == nullptr) {
      EXPECT_EQ(page, nullptr) << c.name;
    } else {
      ASSERT_NE(page, nullptr) << c.name;
      EXPECT_EQ(page->item, c.item);
    }
  }
}

TEST(TextCodecTest, UnderEveryCodePageEachByteAndTheWholeByteRangeComeBackAsThemselves) {
  // All byte values but zero, rising and then falling, so a possible lead byte meets different
  // followers: 0x81 stands before 0x82 in the first half and before 0x80 in the second. Under a
  // two-byte table some of these pairs merge into one character, so only the round trip is
  // compared, not the length of the text.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  for (int b = 255; b > 0; --b) all += static_cast<char>(b);
  for (const CodePage* page : TextCodePages()) {
    const TextCodec& codec = TextCodec::Of(*page);
    for (int b = 0; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      const std::u16string text = codec.Decode(byte);
      // One unit per byte holds for the two-byte tables too, where a lead byte on its own must
      // still decode to something. The assertion also guards the read of text[0] below.
      ASSERT_EQ(text.size(), 1u) << page->item << " byte " << b;
      // The lower half is plain ASCII under every page, JIS included: 0x5C has to decode to a
      // backslash, not to a yen sign.
      if (b < 0x80) {
        EXPECT_EQ(text[0], static_cast<char16_t>(b)) << page->item;
      }
      std::string back;
      // Encode returns the character it could not write, so an empty result means that the whole
      // text was encoded.
      EXPECT_FALSE(codec.Encode(text, back)) << page->item << " byte " << b;
      EXPECT_EQ(back, byte) << page->item << " byte " << b;
    }
    std::string back;
    EXPECT_FALSE(codec.Encode(codec.Decode(all), back)) << page->item;
    EXPECT_EQ(back, all) << page->item;
  }
}

TEST(TextCodecTest, KnownWordsGiveTheBytesOfTheStandardTable) {
  const struct {
    const char* page;
    const char* word;
    // The same character may differ between related pages: the euro sign is 0x80 in WPC1252, 0x88
    // in WPC1251, 0xA4 in PC928 and 0xD5 in PC858. A trail byte can lie in the ASCII range, as
    // 0x7E does in the BIG5 bytes BA 7E, so bytes cannot be classified one at a time.
    std::string bytes;
  } cases[] = {
      {"PC437", "Müller", "M\x81ller"},
      {"PC850", "Müller", "M\x81ller"},
      {"PC852", "Müller", "M\x81ller"},
      {"PC860", "Müller", "M\x81ller"},
      {"PC863", "Müller", "M\x81ller"},
      {"PC865", "Müller", "M\x81ller"},
      {"PC775", "Müller", "M\x81ller"},
      {"PC858", "Müller", "M\x81ller"},
      {"WPC1252", "Müller", "M\xFCller"},
      {"WPC1250", "Müller", "M\xFCller"},
      {"WPC1257", "Müller", "M\xFCller"},
      {"PC857", "İstanbul", "\x98stanbul"},
      {"WPC1254", "İstanbul", "\xDDstanbul"},
      {"PC737", "Ελλάδα", Bytes({0x84, 0xA2, 0xA2, 0xE1, 0x9B, 0x98})},
      {"WPC1253", "Ελλάδα", Bytes({0xC5, 0xEB, 0xEB, 0xDC, 0xE4, 0xE1})},
      {"PC928", "Ελλάδα", Bytes({0xC5, 0xEB, 0xEB, 0xDC, 0xE4, 0xE1})},
      {"PC855", "Москва", Bytes({0xD3, 0xD6, 0xE3, 0xC6, 0xEB, 0xA0})},
      {"PC866", "Москва", Bytes({0x8C, 0xAE, 0xE1, 0xAA, 0xA2, 0xA0})},
      {"WPC1251", "Москва", Bytes({0xCC, 0xEE, 0xF1, 0xEA, 0xE2, 0xE0})},
      {"PC862", "שלום", Bytes({0x99, 0x8C, 0x85, 0x8D})},
      {"WPC1255", "שלום", Bytes({0xF9, 0xEC, 0xE5, 0xED})},
      {"PC864", "٠١٢ﺱ", Bytes({0xB0, 0xB1, 0xB2, 0xBC})},
      {"WPC1252", "€", "\x80"},
      {"WPC1250", "€", "\x80"},
      {"WPC1251", "€", "\x88"},
      {"WPC1253", "€", "\x80"},
      {"WPC1254", "€", "\x80"},
      {"WPC1255", "€", "\x80"},
      {"WPC1257", "€", "\x80"},
      {"PC928", "€", "\xA4"},
      {"PC858", "€", "\xD5"},
      {"KS5601", "한국", Bytes({0xC7, 0xD1, 0xB1, 0xB9})},
      {"KS5601", "漢字", Bytes({0xF9, 0xD3, 0xED, 0xAE})},
      {"GB2312", "中文", Bytes({0xD6, 0xD0, 0xCE, 0xC4})},
      {"GB2312", "日本", Bytes({0xC8, 0xD5, 0xB1, 0xBE})},
      {"BIG5", "中文", Bytes({0xA4, 0xA4, 0xA4, 0xE5})},
      {"BIG5", "漢字", Bytes({0xBA, 0x7E, 0xA6, 0x72})},
      {"JIS", "日本", Bytes({0x93, 0xFA, 0x96, 0x7B})},
      {"JIS", "漢字", Bytes({0x8A, 0xBF, 0x8E, 0x9A})},
      // ASCII stays one byte next to two-byte characters.
      {"JIS", "A日B", Bytes({0x41, 0x93, 0xFA, 0x42})},
      {"BIG5", "P1\r\n中", Bytes({0x50, 0x31, 0x0D, 0x0A, 0xA4, 0xA4})},
  };
  for (const auto& c : cases) {
    // The lookup result is dereferenced unchecked, so a page name in the table must be one that
    // FindTextCodePage knows.
    const TextCodec& codec = TextCodec::Of(*FindTextCodePage(c.page));
    std::string bytes;
    EXPECT_FALSE(codec.Encode(Utf16(c.word), bytes)) << c.page << " " << c.word;
    EXPECT_EQ(bytes, c.bytes) << c.page << " " << c.word;
    EXPECT_EQ(codec.Decode(c.bytes), Utf16(c.word)) << c.page << " " << c.word;
  }
}

TEST(TextCodecTest, TheFirstCharacterACodePageLacksIsNamedAndNothingPastItIsWritten) {
  const struct {
    const char* page;
    const char* text;
    // Counted in UTF-16 units, not in bytes: in "한국 Müller" the ü has index 4, although six bytes
    // were written before it.
    size_t index;
    // A whole code point, even where the text holds a surrogate pair: for "x😀" the index is 1,
    // that of the pair's first half.
    char32_t character;
    std::string before;
  } cases[] = {
      {"PC437", "Preis 5€", 7, U'€', "Preis 5"},
      {"WPC1252", "Москва", 0, U'М', ""},
      {"PC866", "Müller", 1, U'ü', "M"},
      {"KS5601", "한국 Müller", 4, U'ü', "\xC7\xD1\xB1\xB9 M"},
      {"GB2312", "x😀", 1, U'😀', "x"},
      {"WPC1252", "a\xEF\x9E\x81", 1, U'\uF781', "a"},  // a character of the private area that stands for no byte
  };
  for (const auto& c : cases) {
    const TextCodec& codec = TextCodec::Of(*FindTextCodePage(c.page));
    std::string bytes;
    const std::optional<Unencodable> missing = codec.Encode(Utf16(c.text), bytes);
    ASSERT_TRUE(missing) << c.page << " " << c.text;
    EXPECT_EQ(missing->index, c.index) << c.page;
    EXPECT_EQ(missing->character, c.character) << c.page;
    // A failed call still leaves the encoded beginning in the output, so a caller has to look at
    // the result before using the bytes.
    EXPECT_EQ(bytes, c.before) << c.page;
  }
  EXPECT_EQ(UnencodableMessage(*FindTextCodePage("PC437"), U'€', 3),
            "The character \"€\" (U+20AC) in line 3 is not in the code page \"PC437 - USA\".");
  EXPECT_EQ(LineAt(u"a\nb\u2029c\u2028d", 6), 4);
  EXPECT_EQ(LineAt(u"abc", 2), 1);
}

TEST(TextCodecTest, BytesOutsideTheTableStandForThemselves) {
  // 0x81 is no character of the Western Windows table, a lone lead byte or
  // a lead byte before a byte that is no trail byte no two-byte character.
  const struct {
    const char* page;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"WPC1252", "\x81\x80", u"\u0081€"}, {"KS5601", "\xB0", u"\uF7B0"},         {"KS5601", "\xB0\x41", u"\uF7B0A"},
      {"JIS", "\x81\r\n", u"\u0081\r\n"},  {"BIG5", "\xA4\xA4\xA4", u"中\uF7A4"},
  };
  for (const auto& c : cases) {
    const TextCodec& codec = TextCodec::Of(*FindTextCodePage(c.page));
    EXPECT_EQ(codec.Decode(c.bytes), c.text) << c.page;
  }
}

TEST(TextCodecTest, Utf8TextIsToldFromOtherBytes) {
  const struct {
    std::string bytes;
    // False does not mean malformed: plain ASCII gives false as well, since it offers no evidence
    // either way.
    bool utf8;
  } cases[] = {
      {"M\xC3\xBCller", true},    {"\xEF\xBB\xBFP1", true},  // a byte-order mark before plain ASCII
      {"P1\r\n", false},                                     // plain ASCII is the same in every table
      {"M\xFCller", false},       {"\xC3", false},          {"\xC0\x80", false},  // an overlong form
      {"\xED\xA0\x80", false},                                                    // a surrogate
      {"\xF0\x9F\x98\x80", true},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeUtf8Text(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(Utf16OfUtf8("\xF0\x9F\x98\x80").value(), u"😀");
  // A terminal's argument to the bytes of a code page.
  std::string bytes;
  EXPECT_FALSE(EncodeUtf8In(*FindTextCodePage("PC437"), "'M\xC3\xBCller'", bytes));
  EXPECT_EQ(bytes, "'M\x81ller'");
  bytes.clear();
  const std::optional<Unencodable> invalid = EncodeUtf8In(*FindTextCodePage("PC437"), "M\xFCller", bytes);
  ASSERT_TRUE(invalid);
  // Character 0 marks input that is not valid UTF-8, here the lone 0xFC, as opposed to a character
  // the page lacks, which is named by its code point as in the next case.
  EXPECT_EQ(invalid->character, 0u);
  const std::optional<Unencodable> lacking = EncodeUtf8In(*FindTextCodePage("PC866"), "ab\xE2\x82\xAC", bytes);
  ASSERT_TRUE(lacking);
  EXPECT_EQ(lacking->character, U'€');
  EXPECT_EQ(Utf8Of(U'😀'), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace tagwright::test
