// The emergency copy of a changed letter, written when the program is made to
// end (a hang-up, a termination signal, the terminal gone) so that no typing
// is lost. It goes beside the letter file as NAME.SAV; the letter file itself
// is never touched.
#pragma once
#include <string>
#include <string_view>

#include "letter/letter_state.h"

// Result codes of WriteEmergencyCopy.
inline constexpr int kEmergencyCopyWritten = 0;
inline constexpr int kEmergencyCopyNotNeeded = 1;  // no unsaved changes
inline constexpr int kEmergencyCopyFailed = 2;     // not created, written, synced or renamed

// The letter file's name with its extension replaced by SAV, as the backup
// rule makes the BAK name; a name that already ends in .SAV gets .SAV
// appended, so the copy never takes the letter's place. An empty name is the
// scratch letter's. A relative name stays relative (to the current directory).
std::string EmergencyCopyName(std::string_view letter_file_name);

// Stores the line being edited back into the text; then, when the letter has
// unsaved changes, writes its text up to and including the end mark to the
// copy's name: into a new file beside it first, synced, then renamed over any
// older copy. copy_name receives the name tried. A failure leaves no
// half-written copy behind.
int WriteEmergencyCopy(LetterState& letter, std::string& copy_name);
