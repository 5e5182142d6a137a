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
  // The file shown in the editor (a full path as a rule).
  std::string LetterFileName;
  // Printed lines per page, 50 to 66.
  int PageLength = 55;
  // The letter named on the command line, opened at start instead of the
  // scratch letter; empty: the scratch letter.
  std::string StartLetterName;
  // New letters (the scratch letter, New edit, a FILE that does not exist
  // yet) are kept as UTF-8 with LF line ends instead of the PC format:
  // --unix or INKPOST_FORMAT=unix.
  bool NewLettersUnix = false;

  // Taken once at start-up and kept.
  std::vector<uint8_t> LetterBuffer;
  uint16_t LetterBufferSize = 0;
  ui::Memo LetterMemo;

  // Open for the whole run; also used by the placements.
  platform::PrinterChannel Printer;
};

// Paths here are longer than the 79 characters of a DOS name: a name cut
// to fit would name another file, so the letter's name holds a whole path.
inline constexpr size_t kFileNameCapacity = 255;
// The letter's buffer: its text, the line being edited and the end mark.
inline constexpr uint16_t kLetterBufferSize = ui::kMemoMaxBufferSize;
inline constexpr const char* kScratchLetterName = "INKPO.TMP";
