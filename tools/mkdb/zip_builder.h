// Turning the ZIP table (zip,state,district) into the records of PASZIP.DAT:
// checked rows, sorted by ZIP, then state, then district, repeats dropped.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/zip_lookup.h"
#include "mkdb/database_builder.h"

namespace mkdb {

using ZipRecord = std::array<uint8_t, kZipRecordSize>;

struct ZipTable {
  std::vector<ZipRecord> Records;  // sorted
  // Rows of states the program's state list lacks: a user could not choose
  // them, so they are left out.
  size_t SkippedRows = 0;
  std::vector<std::string> SkippedStates;  // each once, in order of appearance
};

// Columns zip, state and district found by the header. A zip is five
// digits, a state two capitals, a district 0 to 255; the first fault ends
// the build with its file, line and column.
bool BuildZipTable(std::string_view file_name, std::string_view csv, ZipTable& table, BuildError& error);

// Writes OUTDIR/PASZIP.DAT whole under a temporary name, then renames it.
bool WriteZipFile(const ZipTable& table, const std::string& out_dir, std::string& error);

}  // namespace mkdb
