// The emergency copy of a changed letter, written when the program is made to
// end (a hang-up, a termination signal, the terminal gone) or is quit with
// unsaved changes, so that no typing is lost. It goes beside the letter file
// as NAME.SAV; where that cannot be written (the directory read-only, full or
// gone), into the first fallback directory that takes it, under a name that
// says which letter it came from. The letter file itself is never touched.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "letter/letter_state.h"

// Result codes of WriteEmergencyCopy.
inline constexpr int kEmergencyCopyWritten = 0;
inline constexpr int kEmergencyCopyNotNeeded = 1;  // no unsaved changes
inline constexpr int kEmergencyCopyFailed = 2;     // no place would take it

struct EmergencyCopy {
  int Result = kEmergencyCopyNotNeeded;
  // NAME.SAV beside the letter, the first place tried (a full path when the
  // current directory is known).
  std::string Beside;
  // Where the copy went; empty unless it was written.
  std::string Name;
  // The places tried after beside.
  std::vector<std::string> Fallbacks;
};

// The letter file's name with its extension replaced by SAV, as the backup
// rule makes the BAK name; a name that already ends in .SAV gets .SAV
// appended, so the copy never takes the letter's place. An empty name is the
// scratch letter's. A relative name stays relative (to the current directory).
std::string EmergencyCopyName(std::string_view letter_file_name);

// The directories a copy goes to when the letter's own will not take it, in
// this order: $XDG_STATE_HOME/inkpost (when that is a full path, otherwise
// ~/.local/state/inkpost), the home directory, /tmp.
std::vector<std::string> EmergencyCopyFallbacks();

// The copy's name in a fallback directory: its full name beside the letter
// with each '/' as '%' ("/home/ann/INKPO.SAV" gives "home%ann%INKPO.SAV"),
// cut from the front at a '%' when too long for a file name.
std::string FallbackCopyName(std::string_view beside);

// Stores the line being edited back into the text; then, when the letter has
// unsaved changes, writes its text in the letter file's format. Beside
// the letter it goes into a new file first, synced, then renamed over any
// older NAME.SAV. Failing that, it goes into a file of its own in the first
// of fallbacks that takes it (made 0700 when missing): created 0600 and
// exclusively, so never over another copy nor through a planted link; a
// taken name gets ".2", ".3" and so on. A failure leaves no half-written
// copy behind.
EmergencyCopy WriteEmergencyCopy(LetterState& letter, const std::vector<std::string>& fallbacks);
inline EmergencyCopy WriteEmergencyCopy(LetterState& letter) {
  return WriteEmergencyCopy(letter, EmergencyCopyFallbacks());
}

// The one line for standard error that says where the copy went, or that it
// could not be written; "" when none was needed.
std::string EmergencyCopyMessage(const EmergencyCopy& copy);
