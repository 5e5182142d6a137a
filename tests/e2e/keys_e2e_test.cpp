// Every key the program acts on reaches it as its PC key code from a real
// terminal, and every byte of the character set shows as its glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_harness.h"

namespace e2e {
namespace {

struct KeyCase {
  std::vector<std::string> TmuxKeys;  // one key as tmux names it ...
  std::vector<unsigned char> Bytes;   // ... or as raw bytes
  std::string Code;                   // what the program must receive
};

const std::vector<KeyCase>& KeyCases() {
  static const std::vector<KeyCase> cases = {
      {{"F1"}, {}, "3B00"},
      {{"F2"}, {}, "3C00"},
      {{"C-F2"}, {}, "5F00"},
      {{"M-F1"}, {}, "6800"},
      {{"M-a"}, {}, "1E00"},
      {{"M-s"}, {}, "1F00"},
      {{"M-l"}, {}, "2600"},
      {{"M-q"}, {}, "1000"},
      {{"M-r"}, {}, "1300"},
      {{"Enter"}, {}, "1C0D"},
      {{"Tab"}, {}, "0F09"},
      {{"BTab"}, {}, "0F00"},
      {{"BSpace"}, {}, "0E08"},
      {{"C-BSpace"}, {}, "0E7F"},
      {{"IC"}, {}, "5200"},
      {{"DC"}, {}, "5300"},
      {{"Home"}, {}, "4700"},
      {{"End"}, {}, "4F00"},
      {{"PPage"}, {}, "4900"},
      {{"NPage"}, {}, "5100"},
      {{"Up"}, {}, "4800"},
      {{"Down"}, {}, "5000"},
      {{"Left"}, {}, "4B00"},
      {{"Right"}, {}, "4D00"},
      {{"C-Left"}, {}, "7300"},
      {{"C-Right"}, {}, "7400"},
      {{"C-Home"}, {}, "7700"},
      {{"C-End"}, {}, "7500"},
      {{"C-PPage"}, {}, "8400"},
      {{"C-NPage"}, {}, "7600"},
      {{"C-a"}, {}, "1E01"},
      {{"C-b"}, {}, "3002"},
      {{"C-k"}, {}, "250B"},
      {{"C-p"}, {}, "1910"},
      {{"C-q"}, {}, "1011"},
      {{"C-s"}, {}, "1F13"},
      {{"C-z"}, {}, "2C1A"},
      {{"C-h"}, {}, "2308"},
      {{"a"}, {}, "1E61"},
      {{"Z"}, {}, "2C5A"},
      {{"Space"}, {}, "3920"},
      {{}, {0xC3, 0xA9}, "0082"},  // é
      {{}, {0xC3, 0x9C}, "009A"},  // Ü
      // An unknown sequence is dropped whole; the key after it arrives.
      {{}, {0x1B, 0x5B, 0x39, 0x39, 0x7A, 0x78}, "2D78"},
      // Mouse presses in the form the program asked for (X10 here: button, column, row + 32).
      {{}, {0x1B, 0x5B, 0x4D, 0x20, 0x2A, 0x25}, "EF00 mouse at column 10, row 5"},
      {{}, {0x1B, 0x5B, 0x4D, 0x22, 0x70, 0x39}, "EE00 mouse at column 80, row 25"},
      {{"Escape"}, {}, "011B"},
  };
  return cases;
}

TEST(Keys, EveryKeyArrivesAsItsPcKeyCode) {
  TmuxSession s({INKPOST_KEYS_BINARY});
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForSubstring("Press keys to see their codes"));
  const std::string mouse_format = s.Display("#{mouse_sgr_flag}");
  int n = 0;
  for (const KeyCase& c : KeyCases()) {
    if (!c.Bytes.empty() && c.Bytes.size() == 6 && c.Bytes[2] == 0x4D && mouse_format == "1") {
      continue;  // the terminal asked for SGR reports; X10 bytes would not be its own
    }
    ASSERT_TRUE(c.TmuxKeys.empty() ? s.SendHex(c.Bytes) : s.SendKeys(c.TmuxKeys));
    ++n;
    const std::string expected = std::to_string(n) + ": " + c.Code;
    EXPECT_TRUE(s.WaitFor(
        [&](const Screen& screen) {
          for (const std::string& row : screen)
            if (row.rfind(expected, 0) == 0) return true;
          return false;
        },
        "a line starting \"" + expected + "\""))
        << "key " << (c.TmuxKeys.empty() ? std::string("(bytes)") : c.TmuxKeys[0]);
  }
}

TEST(Keys, CharacterSetShowsGlyphsAndNoControlBytes) {
  TmuxSession s({INKPOST_KEYS_BINARY});
  ASSERT_TRUE(s.Started()) << s.Error();
  ASSERT_TRUE(s.WaitForSubstring("Character set:"));
  const Screen screen = s.Capture();
  // Bytes 0-63, 64-127, 128-191 and 192-255 from column 8 of rows 22-25.
  EXPECT_EQ(Columns(screen[21], 8, 64), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?");
  EXPECT_EQ(Columns(screen[22], 8, 64), "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂");
  EXPECT_EQ(Columns(screen[23], 8, 64), "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐");
  EXPECT_EQ(Columns(screen[24], 8, 64), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ");
  // The rows keep their place: no byte moved the terminal's cursor.
  EXPECT_EQ(Columns(screen[24], 1, 7), "C0-FF: ");
}

}  // namespace
}  // namespace e2e
