/*
 * Brings the subsystems up on one Program, turns menu choices into calls on them, and puts the
 * screen back at the end. RunProgram calls StartUp, then MainLoop, then ShutDown; when StartUp
 * gives false the other two are skipped and the terminal is given back at once. MainLoop takes a
 * key from the menu and hands it either to the help or to Dispatch, which passes the command the
 * parts of the state it needs. The loop ends through Shell.QuitRequested, set by the Quit command.
 */
#include "app/program.h"

#include <string>

#include "database/criteria_screen.h"
#include "database/search_run.h"
#include "database/settings.h"
#include "letter/letter_editor.h"
#include "letter/letter_files.h"
#include "letter/printing.h"
#include "letter/status_line.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "platform/search_path.h"
#include "shell/help_display.h"
#include "shell/help_open.h"
#include "shell/info_screen.h"
#include "shell/menu_tree.h"
#include "shell/messages.h"
#include "shell/screen_setup.h"
#include "shell/title_picture.h"
#include "ui/menu.h"

namespace {

// 187. StartUp adds it to the keys that end a menu choice and MainLoop compares SelectKey with it,
// so both must go on using this one value.
constexpr uint8_t kSelectKeyF1 = 128 + 59;

}  // namespace

bool StartUp(Program& program, ui::Backend& backend) {
  ui::Crt& crt = program.Crt;
  ShellState& shell = program.Shell;
  LetterState& letter = program.Letter;

  // The printer channel is open for the whole run.
  platform::OpenPrinter(letter.Printer);

  ui::InitCrt(crt, backend);
  crt.LeftOutRoutine = TellLeftOut;
  WatchPrinterWaits(crt, letter.Printer);
  // The attribute has to be set before the clear, which fills the screen with it.
  crt.TextAttr = shell.StartUpAttr;
  ui::ClearScreen(crt);

  ShowTitlePicture(crt);
  SetUpScreen(shell, crt);

  letter.WorkDrive.clear();
  letter.WorkDirectory = platform::CurrentDirectory();

  SetUpLetterEditor(crt, shell, letter);
  // The editor's own help command goes through the program's help hook.
  letter.LetterMemo.HelpRoutine = [&shell](ui::Crt& c, uint16_t index) {
    // The shell is held by reference, so the Program must stay at its address for as long as the
    // editor can call this.
    HelpHook(c, shell, kHelpFromEditor, nullptr, index);
  };

  DatabaseState& db = program.Database;
  db.ProgramDirectory = platform::ProgramDirectory();
  SetUpSearchCriteria(crt, shell, db);
  // StartError is left empty on this path, so RunProgram ends with code 1 and prints no reason of
  // its own.
  if (db.SetUpFailed) return false;

  letter.PageLength = 55;
  BuildMenu(shell);
  ui::HiddenCursor(crt);
  crt.PromptOptions.WindowRelative = true;
  std::bitset<256> select_keys;
  select_keys.set(kSelectKeyF1);
  ui::SetMenuSelectKeys(shell.Menu, select_keys);
  OpenHelp(shell);

  // Filled on either outcome: after a failure it is the reason passed on in StartError, after a
  // success a notice that waits until the menu bar is drawn.
  std::string start_message;
  if (!StartLetter(crt, shell, letter, start_message)) {
    program.StartError = start_message;
    return false;
  }
  DrawLetterStatus(crt, shell, letter, true);
  // What the start's letter and a letter kept from an earlier run tell is
  // shown with the menu bar and the letter's name in place.
  ui::ShowMenuBar(crt, shell.Menu);
  if (!start_message.empty()) ShowHostMessage(crt, start_message);
  KeepLeftoverLetters(crt, letter);

  ui::EnableMenuMouse(shell.Menu, crt.MousePresent);
  shell.QuitRequested = false;
  return true;
}

void Dispatch(Program& program, MenuCommand command) {
  ui::Crt& crt = program.Crt;
  ShellState& shell = program.Shell;
  LetterState& letter = program.Letter;
  DatabaseState& db = program.Database;
  switch (command) {
    case MenuCommand::SelectDatabase: SelectDatabase(crt, shell, db); break;
    case MenuCommand::SetHowToSearch:
      // The search criteria exist for database kind 1 only; with another kind the choice does
      // nothing.
      if (db.DatabaseKind != 1) break;
      if (db.CommitteeFileFound) EditSearchCriteria(crt, shell, db);
      else
        ShowTimedMessage(crt, std::string(kCommitteeFileName) + " not found - needed for operation.", kTimedMessageMs);
      break;
    case MenuCommand::SelectInformation: SelectInformation(crt, shell, db); break;
    case MenuCommand::SetPlacement: SelectPlacement(crt, shell, db); break;
    case MenuCommand::Search: SearchCommand(crt, shell, letter, db); break;
    case MenuCommand::Write: EditLetter(crt, shell, letter); break;
    case MenuCommand::SaveFile: SaveLetter(crt, shell, letter); break;
    case MenuCommand::SaveTo: SaveLetterAs(crt, shell, letter); break;
    case MenuCommand::Print: PrintLetter(crt, letter); break;
    case MenuCommand::SetPage: SetPageLength(crt, shell, letter); break;
    case MenuCommand::LoadFile: OpenLetter(crt, shell, letter, false); break;
    case MenuCommand::NewEdit: NewLetter(crt, shell, letter); break;
    case MenuCommand::NewDir: ChangeWorkDrive(crt, shell, letter); break;
    case MenuCommand::Quit:
      ui::EraseMenuOpenLevel(crt, shell.Menu);
      // Only noted here: MainLoop sees it once Dispatch has returned.
      shell.QuitRequested = true;
      break;
    case MenuCommand::OrvanInfo: ShowInformationScreen(crt); break;
    case MenuCommand::None:
    case MenuCommand::AddressMenu:
    case MenuCommand::SaveMenu:
    case MenuCommand::LoadMenu:
    case MenuCommand::QuitMenu:
      // The bar items have no command of their own.
      break;
  }
}

void MainLoop(Program& program) {
  ShellState& shell = program.Shell;
  while (!shell.QuitRequested) {
    const uint32_t key = ui::MenuChoice(program.Crt, shell.Menu, shell.SelectKey);
    if (shell.SelectKey == kSelectKeyF1) {
      // With F1 the low 16 bits are a help topic, otherwise the low 8 bits are a command: 0x0203
      // is topic 0x0203 here but would be command 3 below. The continue keeps a topic from being
      // run as a command.
      ShowHelpTopic(program.Crt, shell, static_cast<uint16_t>(key & 0xFFFF));
      continue;
    }
    Dispatch(program, static_cast<MenuCommand>(key & 0xFF));
  }
}

void ShutDown(Program& program) {
  ui::Crt& crt = program.Crt;
  // Attribute, clear and cursor come before Present, which brings them to the terminal while it is
  // still held. The letter itself is left alone, as RunProgram writes the emergency copy from it
  // afterwards.
  crt.TextAttr = program.Shell.StartUpAttr;
  ui::ClearScreen(crt);
  CloseHelp(program.Shell);
  ui::NormalCursor(crt);
  ui::Present(crt);
  platform::ClosePrinter(program.Letter.Printer);
}
