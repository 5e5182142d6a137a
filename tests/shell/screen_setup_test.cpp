/*
 * Runs SetUpScreen on a colour and on a monochrome display and compares the attributes it leaves
 * in ShellState and Crt with fixed sets.
 */
#include "shell/screen_setup.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

TEST(SetUpScreen, ChoosesTheSetByDisplay) {
  struct Case {
    bool Color;
    std::array<uint8_t, 6> Pick;
    uint8_t Frame, Window, TextAttr;
    uint8_t MenuHelpLine;
  };
  const Case cases[] = {
      {true, {0x70, 0x70, 0x70, 0x6F, 0x70, 0x6F}, 0x70, 0x70, 0x71, 0x0C},
      {false, {0x07, 0x0F, 0x0F, 0x70, 0x07, 0x70}, 0x0F, 0x07, 0x0F, 0x70},
  };
  for (const Case& c : cases) {
    // The constructor argument decides the kind of display. Backend, Crt and ShellState are new
    // for each case, so no value can be left over from the other set.
    ui::MemoryBackend backend(c.Color);
    ui::Crt crt;
    ui::InitCrt(crt, backend);
    ShellState shell;
    SetUpScreen(shell, crt);
    EXPECT_EQ(shell.PickColors, c.Pick);
    EXPECT_EQ(shell.FrameColor, c.Frame);
    EXPECT_EQ(shell.WindowColor, c.Window);
    EXPECT_EQ(crt.TextAttr, c.TextAttr);
    EXPECT_EQ(shell.MenuColors[5], c.MenuHelpLine);
    EXPECT_EQ(shell.MonochromeFlag, !c.Color);
  }
}

}  // namespace
