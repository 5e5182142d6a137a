// The bytes the program's own drawing costs on a terminal like xterm (TERM
// xterm-256color, which has bce), through the encoder: each figure has a
// ceiling, and every frame read back must be exactly the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "temp_dir.h"
#include "ui/escaped_bytes.h"
#include "ui/memory_backend.h"
#include "ui/terminal_output.h"
#include "ui/virtual_terminal.h"

namespace {

using namespace ui;

// The bytes of each frame the user sees (one per wait for a key) after the
// keys and the typed text, each read back by a virtual xterm.
// With a charset: as in a locale other than UTF-8 (ISO-8859-1 where latin1).
std::vector<std::string> FramesFor(const std::vector<KeyCode>& keys, std::string_view text = "",
                                   std::shared_ptr<const TerminalCharset> charset = nullptr, bool latin1 = false) {
  testing_support::InTempDir temp{"inkpost-bytes"};
  MemoryBackend backend;
  ::Program program;
  StartUp(program, backend);
  for (KeyCode key : keys) backend.Script(key);
  backend.ScriptText(text);
  try {
    MainLoop(program);
  } catch (const ScriptExhausted&) {}
  TerminalOutput out;
  out.BackColourErase = true;
  out.Charset = charset;
  VirtualTerminal vt(kScreenCols, kScreenRows, true);
  vt.Charset = charset.get();
  vt.Latin1 = latin1;
  std::vector<std::string> frames;
  for (const Screen& screen : backend.ShownAtWaits()) {
    frames.push_back(EncodeFrame(out, screen));
    vt.Feed(frames.back());
    EXPECT_EQ(ScreenDifferences(vt, screen, false), "") << "frame " << frames.size();
  }
  EXPECT_EQ(frames.size(), keys.size() + text.size() + 1);
  return frames;
}

// GNU nano 7.2 sends 595 bytes for its first frame at 80 x 25.
TEST(TerminalBytes, FirstFrameCostsNoMoreThanNanos) {
  std::vector<std::string> frames = FramesFor({});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_LE(frames[0].size(), 595u) << EscapedBytes(frames[0]);
}

TEST(TerminalBytes, MovesInTheMenusStayUnderTheirCeilings) {
  struct Case {
    std::vector<KeyCode> Keys;
    size_t Most;
  };
  const Case cases[] = {
      {{kKeyRight}, 70},       // on the bar: two items and the help line
      {{'a', kKeyDown}, 150},  // in a sub-menu: two items and the help line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Most);
    std::vector<std::string> frames = FramesFor(c.Keys);
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.back().size(), c.Most) << EscapedBytes(frames.back());
  }
}

// A line typed in the letter editor, one key at a time: each character
// inside the line (with the status line's column, one digit or both) at most
// 22 bytes; the whole line at most 1.15 times GNU nano 7.2's 396 bytes.
TEST(TerminalBytes, TypedLineCostsLittleMoreThanNanos) {
  const std::string line = "Dear Senator Smith,";
  std::vector<std::string> frames = FramesFor({'w'}, line);
  ASSERT_EQ(frames.size(), line.size() + 2);
  size_t total = 0;
  for (size_t i = 2; i < frames.size(); ++i) {
    SCOPED_TRACE("after '" + line.substr(0, i - 1) + "'");
    total += frames[i].size();
    // The first key also marks the letter changed in the status line.
    if (i > 2) {
      EXPECT_LE(frames[i].size(), 22u) << EscapedBytes(frames[i]);
    }
  }
  EXPECT_LE(total, 455u);
}

// Outside UTF-8 on xterm (ASCII, or ISO-8859-1 with a letter typed): every
// frame holds only what the terminal shows, reads back exactly, and costs
// little more than in UTF-8: a line-drawing cell is one byte, a shift three.
TEST(TerminalBytes, OtherLocalesCostNoMoreThanUtf8Does) {
  const TerminalLineDrawing xterm{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B", ""};
  for (bool latin1 : {false, true}) {
    SCOPED_TRACE(latin1 ? "ISO-8859-1" : "ASCII");
    const auto charset =
        std::make_shared<const TerminalCharset>(BuildTerminalCharset(latin1 ? "ISO-8859-1" : "ANSI_X3.4-1968", xterm));
    const std::vector<KeyCode> keys = {'a', kKeyDown, kKeyEsc, 'w'};
    const std::vector<std::string> frames = FramesFor(keys, "caf\x82", charset, latin1);
    const std::vector<std::string> utf8 = FramesFor(keys, "caf\x82");
    ASSERT_EQ(frames.size(), utf8.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      for (char b : frames[i])
        ASSERT_TRUE(static_cast<unsigned char>(b) < 0x80 || (latin1 && static_cast<unsigned char>(b) >= 0xA0))
            << EscapedBytes(frames[i]);
      EXPECT_LE(frames[i].size(), utf8[i].size() + 12) << EscapedBytes(frames[i]) << "\n" << EscapedBytes(utf8[i]);
    }
    // The Address menu's box, in the line-drawing set; the typed e acute.
    EXPECT_NE(frames[1].find("\x1b(0lqq"), std::string::npos) << EscapedBytes(frames[1]);
    EXPECT_NE(frames.back().find(latin1 ? "\xe9" : "e"), std::string::npos) << EscapedBytes(frames.back());
  }
}

}  // namespace
