// The messages a test's program showed for a time: row 1 while it waited,
// trailing blanks cut, with how long it waited.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "ui/memory_backend.h"

namespace testing_support {

inline std::vector<std::pair<std::string, int>> TimedMessages(const ui::MemoryBackend& backend) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& s : backend.Sleeps()) {
    std::string row = s.Screen.RowText(1);
    row.erase(row.find_last_not_of(' ') + 1);
    out.emplace_back(row, s.Ms);
  }
  return out;
}

// The same as "text @ms", one string each.
inline std::vector<std::string> TimedMessageTexts(const ui::MemoryBackend& backend) {
  std::vector<std::string> out;
  for (const auto& [text, ms] : TimedMessages(backend)) out.push_back(text + " @" + std::to_string(ms));
  return out;
}

}  // namespace testing_support
