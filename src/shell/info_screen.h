// The "Orvan info" command: a window about the program and its maker.
#pragma once
#include <array>
#include <string_view>

#include "ui/crt.h"

struct InfoLine {
  int Row;  // inside the window
  int Col;
  std::string_view Text;
};

extern const std::array<InfoLine, 17> kInfoLines;

// Shows the window, waits for one key (mouse buttons do not close it) and
// restores the screen beneath.
void ShowInformationScreen(ui::Crt& crt);
