// Scripts of keys for the memo editor's tests, and its text in a readable
// form for their failure messages.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/keys.h"

namespace ui {

// A key or a run of typed characters in a script.
struct K {
  std::vector<KeyCode> Keys;
  K(KeyCode k) : Keys{k} {}  // NOLINT: scripts read best without casts
  K(const char* text) {      // NOLINT
    for (const char* p = text; *p != 0; ++p) Keys.push_back(CharKey(static_cast<uint8_t>(*p)));
  }
};

inline KeyCode C(char letter) { return CtrlKey(letter); }

// CR and LF as \r and \n, other control bytes as ^X.
inline std::string Escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (static_cast<uint8_t>(c) < 32) out += "^" + std::string(1, static_cast<char>(c + 64));
    else out += c;
  }
  return out;
}

}  // namespace ui
