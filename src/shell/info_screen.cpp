/*
 * Shows a fixed page of text in a pop-up window until a key is pressed. The text sits in a
 * constant table of rows and columns, which the display function writes out line by line between
 * opening and closing the window.
 */
#include "shell/info_screen.h"

#include "shell/popup_window.h"

#include "ui/keys.h"
#include "ui/window.h"

// Rows 11, 14 and 19 have no entry and stay blank between the paragraphs. The count of 17 is
// repeated in the header's declaration and must change with it; a count larger than the list would
// add empty entries at row 0.
const std::array<InfoLine, 17> kInfoLines = {{
    {1, 4, "Inkpost helps a citizen write a letter to members of the United"},
    {2, 4, "States Congress. Find your own senators and representatives by name,"},
    {3, 4, "state, district, party, chamber, marital status or committees; look"},
    {4, 4, "at each match in turn, and place the member's address and a salutation at"},
    {5, 4, "the top of your letter, into a simple file, into a WordPerfect merge"},
    {6, 4, "file or straight onto the printer. Then write the letter itself in the"},
    {7, 4, "built-in editor, save it, load it again later on and print it with the"},
    {8, 4, "page length you choose. Help is only one keystroke away: press your F1"},
    {9, 4, "key on a menu item, in the editor or on the search criteria to read about"},
    {10, 4, "it; F1 in help shows all the topics. Make your voice heard in Washington."},
    {12, 5, "Orvan Software, 141 Quill Court, Millbrook, NY 12545 US"},
    {13, 5, "Telephone (555) 014-2201 Fax (555) 014-2202"},
    {15, 1, "Also from Orvan Software"},
    {16, 5, "Orvan Ledger keeps your household accounts: checks, deposits, bills"},
    {17, 5, "and budgets, with monthly reports that fit on one printed page each."},
    {18, 5, "Ask for it where you got Inkpost, or write us at the address."},
    {20, 23, "Thank you for using Inkpost"},
}};

void ShowInformationScreen(ui::Crt& crt) {
  ui::Window window;
  OpenPopUpWindow(crt, window, ui::Rect{1, 3, 80, 24}, " Orvan Info ");
  // Positions are relative to the window and given row first, unlike the rectangle above, which
  // starts with the column. 0x0F equals kPopUpWindowAttr, so the text matches the window's own
  // colour.
  for (const InfoLine& line : kInfoLines) ui::FastWriteWindow(crt, line.Text, line.Row, line.Col, 0x0F);
  // A key from the keyboard closes it; mouse buttons are passed over.
  while (ui::IsMouseKey(ui::ReadKeyFromBackend(crt))) {}
  ClosePopUpWindow(crt, window);
}
