// The letter: its buffer and editor state, its names and print settings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "ui/memo.h"

struct LetterState {
  // No drive letters on this system: WorkDrive stays empty.
  std::string WorkDrive;
  // The default directory for all file operations, ending in '/'.
  std::string WorkDirectory;
  // The file shown in the editor (at most 79 characters).
  std::string LetterFileName;
  // Printed lines per page, 50 to 66.
  int PageLength = 55;

  // Taken once at start-up and kept.
  std::vector<uint8_t> LetterBuffer;
  uint16_t LetterBufferSize = 0;
  ui::Memo LetterMemo;

  // Open for the whole run; also used by the placements.
  platform::PrinterChannel Printer;
};

inline constexpr size_t kFileNameCapacity = 79;
inline constexpr const char* kScratchLetterName = "INKPO.TMP";
