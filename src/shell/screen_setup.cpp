#include "shell/screen_setup.h"

void SetUpScreen(ShellState& shell, ui::Crt& crt) {
  // A terminal has no 40-column or 43/50-line modes to leave, no Hercules
  // card and no Ctrl-Break: the backend runs it raw at 80 x 25.
  if (crt.video_mode == 7) {
    shell.FrameColor = 0x0F;
    shell.WindowColor = 0x07;
    shell.PromptColor = 0x0F;
    shell.FieldColor = 0x70;
    shell.SelectedFieldColor = 0x70;
    shell.CtrlCharColor = 0x70;
    shell.HelpColors = kMonoHelpColors;
    shell.MenuColors = kMonoMenuColors;
  } else {
    shell.FrameColor = 0x70;
    shell.WindowColor = 0x70;
    shell.PromptColor = 0x71;
    shell.FieldColor = 0x70;
    shell.SelectedFieldColor = 0x6F;
    shell.CtrlCharColor = 0x6F;
    shell.HelpColors = kColorHelpColors;
    shell.MenuColors = kColorMenuColors;
  }
  shell.MonochromeFlag = crt.video_mode == 7;
  crt.text_attr = shell.PromptColor;
  shell.PickColors = {shell.WindowColor, shell.FrameColor,         shell.FrameColor,
                      shell.SelectedFieldColor, shell.WindowColor, shell.SelectedFieldColor};
}
