// What --version says: the program's version, the member data the program
// would use if started here (found as at start: see search_path.h) with its
// Congress and date from PASEXT.DAT, and the licence.
#pragma once
#include <string>

#include "ui/backend.h"

// program_directory as platform::ProgramDirectory() gives it; today decides
// whether the data's Congress has ended.
std::string VersionText(const std::string& program_directory, const ui::CalendarDate& today);
