#include "app/program.h"

#include <string>

#include "letter/status_line.h"
#include "platform/paths.h"
#include "shell/help_display.h"
#include "shell/info_screen.h"
#include "shell/menu_tree.h"
#include "shell/messages.h"
#include "shell/screen_setup.h"
#include "ui/menu.h"

namespace {

constexpr uint8_t kSelectKeyF1 = 128 + 59;

}  // namespace

void StartUp(Program& program, ui::Backend& backend) {
  ui::Crt& crt = program.Crt;
  ShellState& shell = program.Shell;
  LetterState& letter = program.Letter;

  ui::InitCrt(crt, backend);
  crt.text_attr = shell.StartUpAttr;
  ui::ClearScreen(crt);

  SetUpScreen(shell, crt);

  letter.WorkDrive.clear();
  letter.WorkDirectory = platform::CurrentDirectory();

  // Every unit reads keys through the program's key reader.
  crt.key_source = WaitKeyOrMouse;

  letter.PageLength = 55;
  BuildMenu(shell);
  ui::HiddenCursor(crt);
  crt.prompt_options.window_relative = true;
  std::bitset<256> select_keys;
  select_keys.set(kSelectKeyF1);
  ui::SetMenuSelectKeys(shell.Menu, select_keys);

  letter.LetterFileName = (letter.WorkDirectory + kScratchLetterName).substr(0, kFileNameCapacity);
  DrawStatusLine(crt, StatusInfo{}, letter.LetterFileName, true, StatusAttr(shell.MonochromeFlag));

  ui::EnableMenuMouse(shell.Menu, crt.mouse_present);
  shell.QuitRequested = false;
}

void Dispatch(Program& program, int command) {
  ui::Crt& crt = program.Crt;
  ShellState& shell = program.Shell;
  switch (command) {
    case 18:  // Quit
      ui::EraseMenuOpenLevel(crt, shell.Menu);
      shell.QuitRequested = true;
      break;
    case 19:  // Orvan info
      ShowInformationScreen(crt);
      break;
    default:
      // The bar items (1, 8, 13, 17) have no command of their own.
      break;
  }
}

void MainLoop(Program& program) {
  ShellState& shell = program.Shell;
  while (!shell.QuitRequested) {
    const uint32_t key = ui::MenuChoice(program.Crt, shell.Menu, shell.SelectKey);
    if (shell.SelectKey == kSelectKeyF1) {
      ShowHelpTopic(program.Crt, shell, static_cast<uint16_t>(key & 0xFFFF));
      continue;
    }
    Dispatch(program, static_cast<int>(key & 0xFF));
  }
}

void ShutDown(Program& program) {
  ui::Crt& crt = program.Crt;
  crt.text_attr = program.Shell.StartUpAttr;
  ui::ClearScreen(crt);
  ui::NormalCursor(crt);
  ui::Present(crt);
}
