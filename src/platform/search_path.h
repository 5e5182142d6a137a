// Finding a data file: the current directory, then the user's data
// directory (where inkpost-refresh writes a newer database), then the
// program's own directory, then ../share/inkpost/ beside it (the installed
// layout), then each directory of PATH in order.
#pragma once
#include <string>

namespace platform {

// The directory the running program was started from, ending in '/';
// empty when it cannot be told.
std::string ProgramDirectory();

// $XDG_DATA_HOME/inkpost/, or ~/.local/share/inkpost/ when XDG_DATA_HOME
// is unset, empty or relative (such a value is to be ignored); ends in
// '/'. Empty when there is no home directory either.
std::string UserDataDirectory();

// Looks for name in the places above, program_directory standing for the
// program's own directory (empty: skipped, with the share directory). A
// found name must be a regular file (a link to one counts). full_name gets
// the absolute path it was found under; unchanged when not found.
bool LocateDataFile(const std::string& name, const std::string& program_directory, std::string& full_name);

}  // namespace platform
