#include "shell/screen_setup.h"

namespace {

struct ColourSet {
  uint8_t Frame, Window, Prompt, Field, SelectedField, CtrlChar;
  std::array<uint8_t, 8> Help;
  ui::MenuColorSet Menu;
};

constexpr ColourSet kColourSet = {0x70, 0x70, 0x71, 0x70, 0x6F, 0x6F, kColorHelpColors, kColorMenuColors};
constexpr ColourSet kMonochromeSet = {0x0F, 0x07, 0x0F, 0x70, 0x70, 0x70, kMonoHelpColors, kMonoMenuColors};

}  // namespace

void SetUpScreen(ShellState& shell, ui::Crt& crt) {
  // A terminal has no 40-column or 43/50-line modes to leave, no Hercules
  // card and no Ctrl-Break: the backend runs it raw at 80 x 25.
  shell.MonochromeFlag = crt.VideoMode == 7;
  const ColourSet& set = shell.MonochromeFlag ? kMonochromeSet : kColourSet;
  shell.FrameColor = set.Frame;
  shell.WindowColor = set.Window;
  shell.PromptColor = set.Prompt;
  shell.FieldColor = set.Field;
  shell.SelectedFieldColor = set.SelectedField;
  shell.CtrlCharColor = set.CtrlChar;
  shell.HelpColors = set.Help;
  shell.MenuColors = set.Menu;
  crt.TextAttr = shell.PromptColor;
  shell.PickColors = {shell.WindowColor,        shell.FrameColor,  shell.FrameColor,
                      shell.SelectedFieldColor, shell.WindowColor, shell.SelectedFieldColor};
}
