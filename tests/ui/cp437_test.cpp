#include "ui/cp437.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Cp437, ControlBytesAndGraphicsHaveTheirGlyphs) {
  struct Case {
    uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x04, U'\u2666'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x7F, U'\u2302'},
      {0x82, U'\u00E9'}, {0x90, U'\u00C9'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xCD, U'\u2550'},
      {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xFF, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int{c.byte};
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

}  // namespace
}  // namespace ui
