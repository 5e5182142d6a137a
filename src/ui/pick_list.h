// Pick lists: entries in one or more columns of a framed window, chosen
// with the cursor keys, letter search and the mouse.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/crt.h"

namespace ui {

// Window, frame, title, highlighted entry, marked entry, marked highlighted.
using PickColorSet = std::array<uint8_t, 6>;

// The text of entry 1..n, fetched whenever it is drawn.
using PickText = std::function<std::string(uint16_t entry)>;

// The unit code handed to the help routine by a pick list.
inline constexpr uint8_t kPickHelpUnit = 1;

// Options of the next pick lists; they stay set until changed.
struct PickOptions {
  int EntriesAcross = 1;
  bool LetterSearch = true;
  // F1 or both mouse buttons: unit code, the list's identity, highlighted entry.
  std::function<void(Crt&, uint8_t unit, const void* list, uint16_t entry)> Help;
};

enum class PickExit : uint8_t { None, Chosen, Escaped };

// Shows the list in rect (frame included; the bottom moves up so the
// interior has no more rows than the list needs), runs it and erases it.
// identity names the list for the help routine. choice: the entry highlighted
// at the start (0 or past the end: 1) and, after the call, when the list
// closed. Returns false when the window could not be shown (choice unchanged).
bool PickList(Crt& crt, const PickOptions& options, const PickText& text, const void* identity, uint16_t count,
              Rect rect, bool framed, const PickColorSet& colors, const std::string& title, uint16_t& choice,
              PickExit& exit);

}  // namespace ui
