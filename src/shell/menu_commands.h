// The menu's command numbers: what MenuChoice returns for each item, and,
// with F1, the item's help topic. The menu tree, the main loop's dispatch
// and the letter editor's menu keys all name them from here.
#pragma once
#include <cstdint>

enum class MenuCommand : uint32_t {
  None = 0,
  AddressMenu = 1,
  SelectDatabase = 2,
  SetHowToSearch = 3,
  SelectInformation = 4,
  SetPlacement = 5,
  Search = 6,
  Write = 7,
  SaveMenu = 8,
  SaveFile = 9,
  SaveTo = 10,
  Print = 11,
  SetPage = 12,
  LoadMenu = 13,
  LoadFile = 14,
  NewEdit = 15,
  NewDir = 16,
  QuitMenu = 17,
  Quit = 18,
  OrvanInfo = 19,
};

constexpr uint32_t CommandNumber(MenuCommand command) { return static_cast<uint32_t>(command); }
