#include "ui/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

TEST(Cp437, ControlBytesAndGraphicsHaveTheirGlyphs) {
  struct Case {
    uint8_t Byte;
    char32_t Glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x04, U'\u2666'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'},
      {0x82, U'\u00E9'}, {0x90, U'\u00C9'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'},
      {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xFF, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Glyph) << int{c.Byte};
}

TEST(Cp437, EveryPrintableByteRoundTrips) {
  for (int b = 0x20; b <= 0xFE; ++b) {
    std::optional<uint8_t> back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

TEST(Cp437, TypedCharactersOutsideTheSetAreRefused) {
  for (char32_t cp : {U'\u20AC', U'\u00A0', U'\u0007', U'\u0000', U'\U0001F600', U'\u00C0'})
    EXPECT_FALSE(UnicodeToCp437(cp).has_value()) << static_cast<uint32_t>(cp);
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
}

TEST(Cp437, TextCharactersBecomeTheirPcCharactersOrPlainForms) {
  struct Case {
    char32_t CodePoint;
    std::string Text;  // empty: the set has nothing for it
  };
  // Characters of the set (the house glyph too, though the byte below it is
  // DEL), the typographic marks, and what has no PC form: the euro sign, a
  // low single quote, A grave, an emoji and control codes, which are no text.
  const Case cases[] = {
      {U'A', "A"},         {U' ', " "},         {U'~', "~"},       {U'\u00E9', "\x82"}, {U'\u00DC', "\x9A"},
      {U'\u2500', "\xC4"}, {U'\u2302', "\x7F"}, {U'\u2019', "'"},  {U'\u2018', "'"},    {U'\u02BC', "'"},
      {U'\u201C', "\""},   {U'\u201D', "\""},   {U'\u201E', "\""}, {U'\u2013', "-"},    {U'\u2014', "--"},
      {U'\u2026', "..."},  {U'\u00A0', " "},    {U'\u20AC', ""},   {U'\u201A', ""},     {U'\u00C0', ""},
      {U'\U0001F600', ""}, {U'\u0000', ""},     {U'\t', ""},       {U'\r', ""},         {U'\u007F', ""},
      {U'\u0085', ""},
  };
  for (const Case& c : cases) {
    const std::string_view text = TextCharToCp437(c.CodePoint);
    EXPECT_EQ(std::string(text), c.Text) << static_cast<uint32_t>(c.CodePoint);
    EXPECT_LE(text.size(), kMaxCp437Text);
  }
  // Every printable PC character comes back as itself.
  for (int b = 0x20; b <= 0xFE; ++b)
    EXPECT_EQ(TextCharToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), std::string(1, static_cast<char>(b))) << b;
}

TEST(Cp437, HostNamesAreShownInThePcSetAndTypedNamesGoBackAsUtf8) {
  struct Case {
    std::string Host;    // as on disk
    std::string Screen;  // as shown
  };
  const Case shown[] = {
      {"letter.txt", "letter.txt"},
      {"caf\xC3\xA9.txt", "caf\x82.txt"},   // é
      {"\xE2\x82\xAC-\xC3\x9C", "?-\x9A"},  // the euro sign is not in the set; Ü is
      {"caf\x82.txt", "caf\x82.txt"},       // no UTF-8: byte for byte
      {"a\xC3", "a\xC3"},                   // cut short
  };
  for (const Case& c : shown) EXPECT_EQ(HostNameToScreen(c.Host), c.Screen) << c.Host;
  const Case typed[] = {
      {"letter.txt", "letter.txt"},
      {"caf\xC3\xA9.txt", "caf\x82.txt"},
      {"\xC3\x9C"
       "ber \xE2\x94\x82",
       "\x9A"
       "ber \xB3"},
  };
  for (const Case& c : typed) EXPECT_EQ(ScreenNameToHost(c.Screen), c.Host) << c.Host;
}

}  // namespace
}  // namespace ui
