// Fuzz input as typed keys, shared by the targets that drive a screen.
#pragma once
#include <cstdint>
#include <span>

#include "ui/keys.h"
#include "ui/memory_backend.h"
#include "ui/screen.h"

// Bytes 0x20-0x7E type themselves, 1-26 are their Ctrl keys, the rest pick
// from table. A mouse button takes the next two bytes as its cell, on rows
// first_row to first_row + rows - 1. An Esc ends the script.
inline void ScriptFuzzKeys(ui::MemoryBackend& backend, std::span<const uint8_t> keys,
                           std::span<const ui::KeyCode> table, int first_row, int rows) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint8_t b = keys[i];
    if (b >= 0x20 && b <= 0x7E) {
      backend.Script(ui::CharKey(b));
      continue;
    }
    if (b >= 1 && b <= 26) {
      backend.Script(ui::CtrlKey(static_cast<char>('a' + b - 1)));
      continue;
    }
    const ui::KeyCode key = table[b % table.size()];
    if (ui::IsMouseKey(key)) {
      const int col = i + 1 < keys.size() ? 1 + keys[i + 1] % ui::kScreenCols : 1;
      const int row = i + 2 < keys.size() ? first_row + keys[i + 2] % rows : 1;
      backend.ScriptMouse(key, col, row);
      i += 2;
    } else {
      backend.Script(key);
    }
  }
  backend.Script(ui::kKeyEsc);
}
