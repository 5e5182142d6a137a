#include "shell/screen_setup.h"

#include <gtest/gtest.h>

#include "ui/memory_backend.h"

namespace {

TEST(SetUpScreen, ChoosesTheSetByDisplay) {
  struct Case {
    bool color;
    std::array<uint8_t, 6> pick;
    uint8_t frame, window, text_attr;
    uint8_t menu_help_line;
  };
  const Case cases[] = {
      {true, {0x70, 0x70, 0x70, 0x6F, 0x70, 0x6F}, 0x70, 0x70, 0x71, 0x0C},
      {false, {0x07, 0x0F, 0x0F, 0x70, 0x07, 0x70}, 0x0F, 0x07, 0x0F, 0x70},
  };
  for (const Case& c : cases) {
    ui::MemoryBackend backend(c.color);
    ui::Crt crt;
    ui::InitCrt(crt, backend);
    ShellState shell;
    SetUpScreen(shell, crt);
    EXPECT_EQ(shell.PickColors, c.pick);
    EXPECT_EQ(shell.FrameColor, c.frame);
    EXPECT_EQ(shell.WindowColor, c.window);
    EXPECT_EQ(crt.text_attr, c.text_attr);
    EXPECT_EQ(shell.MenuColors[5], c.menu_help_line);
    EXPECT_EQ(shell.MonochromeFlag, !c.color);
  }
}

}  // namespace
