#include "console/Cp866.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/Glyphs.h"

using namespace poplab;

TEST(Cp866, ConvertsRussianTextBothWays) {
  const std::string bytes = cp866::fromUtf8("АЯапряЁё №1999г.");
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x80);  // А
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x9F);  // Я
  EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0xA0);  // а
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0xAF);  // п
  EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0xE0);  // р
  EXPECT_EQ(static_cast<unsigned char>(bytes[5]), 0xEF);  // я
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 0xF0);  // Ё
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 0xF1);  // ё
  EXPECT_EQ(static_cast<unsigned char>(bytes[9]), 0xFC);  // №
  EXPECT_EQ(cp866::toUtf8(bytes), "АЯапряЁё №1999г.");
}

TEST(Cp866, RejectsWhatItCannotHold) {
  EXPECT_THROW(cp866::fromUtf8("€"), std::invalid_argument);
  EXPECT_THROW(cp866::fromUtf8("\xD0"), std::invalid_argument);      // cut-off sequence
  EXPECT_THROW(cp866::fromUtf8("\xC0\xAF"), std::invalid_argument);  // overlong form
}

TEST(Glyphs, EachByteTakesTheGlyphOfItsCharacter) {
  // In the work font, Cyrillic letters that look like Latin ones take the very same glyph from
  // the font's Unicode table (the title font draws its Cyrillic letters in a style of their own);
  // letters of their own differ from every Latin one.
  const std::pair<char, char> lookalikes[] = {{'\x80', 'A'}, {'\x82', 'B'}, {'\x85', 'E'},
                                              {'\x8D', 'H'}, {'\x8E', 'O'}, {'\x90', 'P'},
                                              {'\x91', 'C'}, {'\x92', 'T'}, {'\x95', 'X'}};
  for (const auto& [cyrillic, latin] : lookalikes) {
    const auto c = static_cast<unsigned char>(cyrillic), l = static_cast<unsigned char>(latin);
    EXPECT_EQ(0, std::memcmp(glyphs::kCell8x14[c], glyphs::kCell8x14[l], 14)) << int(c);
  }
  // Г, П and Ф: drawn as themselves in the title font.
  for (const unsigned char own : {0x83, 0x8F, 0x94}) {
    for (int latin = 'A'; latin <= 'Z'; ++latin) {
      EXPECT_NE(0, std::memcmp(glyphs::kCell8x8[own], glyphs::kCell8x8[latin], 8)) << int(own);
      EXPECT_NE(0, std::memcmp(glyphs::kCell8x14[own], glyphs::kCell8x14[latin], 14)) << int(own);
    }
  }
  // Every letter has ink; the blank has none.
  for (int b = 0x80; b < 0xB0; ++b) {
    int ink = 0;
    for (int r = 0; r < 14; ++r) ink += glyphs::kCell8x14[b][r] != 0;
    EXPECT_GT(ink, 0) << b;
  }
  for (int r = 0; r < 14; ++r) EXPECT_EQ(glyphs::kCell8x14[' '][r], 0);
}
