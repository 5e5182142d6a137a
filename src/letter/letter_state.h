// The letter's names and print settings.
#pragma once
#include <string>

struct LetterState {
  // No drive letters on this system: WorkDrive stays empty.
  std::string WorkDrive;
  // The default directory for all file operations, ending in '/'.
  std::string WorkDirectory;
  // The file shown in the editor (at most 79 characters).
  std::string LetterFileName;
  // Printed lines per page, 50 to 66.
  int PageLength = 55;
};

inline constexpr size_t kFileNameCapacity = 79;
inline constexpr const char* kScratchLetterName = "INKPO.TMP";
