#include "shell/screen_setup.h"

namespace {

struct ColourSet {
  uint8_t frame, window, prompt, field, selected_field, ctrl_char;
  std::array<uint8_t, 8> help;
  ui::MenuColorSet menu;
};

constexpr ColourSet kColourSet = {0x70, 0x70, 0x71, 0x70, 0x6F, 0x6F, kColorHelpColors, kColorMenuColors};
constexpr ColourSet kMonochromeSet = {0x0F, 0x07, 0x0F, 0x70, 0x70, 0x70, kMonoHelpColors, kMonoMenuColors};

}  // namespace

void SetUpScreen(ShellState& shell, ui::Crt& crt) {
  // A terminal has no 40-column or 43/50-line modes to leave, no Hercules
  // card and no Ctrl-Break: the backend runs it raw at 80 x 25.
  shell.MonochromeFlag = crt.video_mode == 7;
  const ColourSet& set = shell.MonochromeFlag ? kMonochromeSet : kColourSet;
  shell.FrameColor = set.frame;
  shell.WindowColor = set.window;
  shell.PromptColor = set.prompt;
  shell.FieldColor = set.field;
  shell.SelectedFieldColor = set.selected_field;
  shell.CtrlCharColor = set.ctrl_char;
  shell.HelpColors = set.help;
  shell.MenuColors = set.menu;
  crt.text_attr = shell.PromptColor;
  shell.PickColors = {shell.WindowColor, shell.FrameColor,         shell.FrameColor,
                      shell.SelectedFieldColor, shell.WindowColor, shell.SelectedFieldColor};
}
