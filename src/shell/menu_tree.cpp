/*
 * Builds the menu bar and its drop-down lists from one constant table. BuildMenu walks the table
 * in order and turns it into nested calls on the menu kit: a bar item is added first, then its
 * list, if it has one, is opened, filled and closed before the next bar item. Texts, positions,
 * command numbers and help lines all come from the table, so a change to an item is made there.
 */
#include "shell/menu_tree.h"

#include "shell/menu_commands.h"

#include <vector>

namespace {

// One item, on the bar or in a list. DisplayPos is its column on the bar or its row in a list.
// SelectPos counts the characters of Text from 1: the 8 of "Select Database of Addresses" points
// at the D.
struct ItemRow {
  const char* Text;
  int DisplayPos;
  int SelectPos;
  MenuCommand Command;
  const char* Help;
};

// A bar item together with the list that drops from it; Left matters only when Items is not empty.
struct SubMenu {
  ItemRow BarItem;
  int Left;  // column of the sub-menu (0: none)
  std::vector<ItemRow> Items;
};

// The table is made on the first call and kept for the rest of the run, so the returned reference
// stays valid. Within each list the letters picked by SelectPos differ: "Save File" has the S, so
// "Save to..." uses its a and "Set Page" its e.
const std::vector<SubMenu>& MenuTable() {
  static const std::vector<SubMenu> table = {
      {{"Address", 5, 1, MenuCommand::AddressMenu, "Select a person's address for the letter."},
       1,
       {{"Select Database of Addresses", 1, 8, MenuCommand::SelectDatabase,
         "This menu item will allow you to select a particular address file."},
        {"Set How to search", 2, 5, MenuCommand::SetHowToSearch,
         "This will enter you into the search criteria selection screen."},
        {"Select what Information", 3, 13, MenuCommand::SelectInformation,
         "This allows you to select what information to retrieve from the database."},
        {"Set where to Place info", 4, 14, MenuCommand::SetPlacement,
         "This will allow you to select where to place the information from the database."},
        {"Search through Database", 5, 1, MenuCommand::Search,
         "This will start the search process through the selected database."}}},
      {{"Write", 26, 1, MenuCommand::Write, "Write a letter."}, 0, {}},
      {{"Save", 42, 1, MenuCommand::SaveMenu, "Save the letter to a file on disk."},
       38,
       {{"Save File", 1, 1, MenuCommand::SaveFile, "Save the file in editor to its current file name."},
        {"Save to...", 2, 2, MenuCommand::SaveTo, "Save the current editor to a file name you input."},
        {"Print", 3, 1, MenuCommand::Print, "Print the current editor file."},
        {"Set Page", 4, 2, MenuCommand::SetPage, "This will allow you to set the number of lines per page printed."}}},
      {{"Load", 56, 1, MenuCommand::LoadMenu, "Load a letter from a file on disk."},
       54,
       {{"Load File", 1, 1, MenuCommand::LoadFile, "Load the editor with a selected file from disk."},
        {"New edit", 2, 1, MenuCommand::NewEdit, "Clear the editor of current information."},
        {"New DIR", 3, 5, MenuCommand::NewDir, "Select a new default directory for all file operations."}}},
      {{"Quit", 73, 1, MenuCommand::QuitMenu, "Quit Inkpost and Orvan information."},
       65,
       {{"Quit", 1, 1, MenuCommand::Quit, "Exit this session of Inkpost. See you soon!"},
        {"Orvan info", 2, 1, MenuCommand::OrvanInfo, "Information about the creators of Inkpost."}}},
  };
  return table;
}

}  // namespace

void BuildMenu(ShellState& shell) {
  ui::Menu& menu = shell.Menu;
  ui::NewMenu(menu);
  ui::AddMenuLevel(menu, 1, 2, 1, ui::MenuOrientation::Horizontal, ui::kNoFrame, shell.MenuColors, "");
  for (const SubMenu& sub : MenuTable()) {
    const ItemRow& b = sub.BarItem;
    ui::AddMenuItem(menu, b.Text, b.DisplayPos, b.SelectPos, CommandNumber(b.Command), b.Help);
    // "Write" has no list, so no level is opened for it and its Left of 0 is not read.
    if (sub.Items.empty()) continue;
    // No argument names the parent item: the level belongs to the bar item added just before,
    // which is why the two calls must stay in this order.
    ui::AddMenuLevel(menu, sub.Left, 3, 1, ui::MenuOrientation::Vertical, ui::kSingleFrame, shell.MenuColors, "");
    for (const ItemRow& i : sub.Items)
      ui::AddMenuItem(menu, i.Text, i.DisplayPos, i.SelectPos, CommandNumber(i.Command), i.Help);
    ui::EndMenuLevel(menu);
  }
  // Closes the bar's own level, opened before the loop; the lists have closed theirs by now.
  ui::EndMenuLevel(menu);
  ui::ResetMenu(menu);
}
