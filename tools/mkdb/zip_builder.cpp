/*
 * Turns a CSV table of ZIP codes, states and districts into sorted binary records and writes them
 * to one file. BuildZipTable reads all rows, finds its columns by header name, checks and packs
 * each row, then sorts and drops duplicates. The first bad value ends the build with its position
 * in error. WriteZipFile then writes table.Records in the order they stand, so the sorting has to
 * be done before it.
 */
#include "mkdb/zip_builder.h"

#include <algorithm>

#include "database/criteria_screen.h"
#include "mkdb/csv_reader.h"
#include "mkdb/record_writer.h"

namespace mkdb {
namespace {

// The places here are used as indexes into column: 0 is zip, 1 state, 2 district.
constexpr std::array<std::string_view, 3> kZipColumns = {"zip", "state", "district"};

// Always returns false, so a check can set the error and leave in one statement. FieldPosition
// replaces the two zeros with the line and column where the field starts.
bool Fail(BuildError& error, std::string_view file, const CsvField& at, std::string message) {
  error = BuildError{std::string(file), 0, 0, std::move(message)};
  FieldPosition(at, 0, error.Line, error.Column);
  return false;
}

// Empty text is refused, which also keeps std::stoi from being given nothing to convert.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool BuildZipTable(std::string_view file_name, std::string_view csv, ZipTable& table, BuildError& error) {
  table = ZipTable{};
  std::vector<CsvRow> rows;
  CsvError csv_error;
  if (!ReadCsv(csv, rows, csv_error)) {
    error = BuildError{std::string(file_name), csv_error.Line, csv_error.Column, csv_error.Message};
    return false;
  }
  if (rows.empty()) {
    error = BuildError{std::string(file_name), 1, 1, "the file is empty; a header row is expected"};
    return false;
  }
  const CsvRow& header = rows[0];
  std::array<size_t, 3> column{};
  // Columns may stand in any order and others may lie between them, but a name found twice is
  // refused, as it would be unclear which one counts.
  for (size_t k = 0; k < kZipColumns.size(); ++k) {
    const auto it =
        std::find_if(header.begin(), header.end(), [&](const CsvField& f) { return f.Value == kZipColumns[k]; });
    if (it == header.end())
      return Fail(error, file_name, header[0], "the header has no column '" + std::string(kZipColumns[k]) + "'");
    if (std::count_if(header.begin(), header.end(), [&](const CsvField& f) { return f.Value == kZipColumns[k]; }) > 1)
      return Fail(error, file_name, *it, "column '" + std::string(kZipColumns[k]) + "' appears twice");
    column[k] = static_cast<size_t>(it - header.begin());
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.size() != header.size()) {
      // Points at the first field too many, or at the last one present when some are lacking: with
      // 3 header fields, a row of 5 is reported at its fourth.
      const CsvField& at = row.size() > header.size() ? row[header.size()] : row.back();
      return Fail(error, file_name, at,
                  "the row has " + std::to_string(row.size()) + " fields, the header " + std::to_string(header.size()));
    }
    const CsvField& zip = row[column[0]];
    const CsvField& state = row[column[1]];
    const CsvField& district = row[column[2]];
    if (!IsZipCode(zip.Value)) return Fail(error, file_name, zip, "zip must be five digits, not '" + zip.Value + "'");
    if (state.Value.size() != 2 ||
        !std::all_of(state.Value.begin(), state.Value.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return Fail(error, file_name, state, "state must be two capital letters, not '" + state.Value + "'");
    // The length is tested before std::stoi, so a long run of digits cannot overflow it. "007"
    // passes as 7, "256" is refused.
    if (!AllDigits(district.Value) || district.Value.size() > 3 || std::stoi(district.Value) > 255)
      return Fail(error, file_name, district, "district must be a number from 0 to 255, not '" + district.Value + "'");
    // Comes after the checks, so a malformed row fails the build even when its state is not a
    // known one. Skipped rows are all counted, but each state is listed once.
    if (!KnownState(state.Value)) {
      ++table.SkippedRows;
      if (std::find(table.SkippedStates.begin(), table.SkippedStates.end(), state.Value) == table.SkippedStates.end())
        table.SkippedStates.push_back(state.Value);
      continue;
    }
    ZipRecord record{};
    // The five digits fill bytes 0 to 4, as IsZipCode has made sure of the length. 12345, NY, 21
    // becomes the characters 12345NY and then a byte of value 21.
    std::copy(zip.Value.begin(), zip.Value.end(), record.begin());
    record[5] = static_cast<uint8_t>(state.Value[0]);
    record[6] = static_cast<uint8_t>(state.Value[1]);
    record[7] = static_cast<uint8_t>(std::stoi(district.Value));
    table.Records.push_back(record);
  }
  // Byte order of the records is ZIP, state, district: what the lookup halves on.
  std::sort(table.Records.begin(), table.Records.end());
  // std::unique drops only equal neighbours, so it needs the sort before it. A ZIP with two
  // districts keeps both records.
  table.Records.erase(std::unique(table.Records.begin(), table.Records.end()), table.Records.end());
  return true;
}

bool WriteZipFile(const ZipTable& table, const std::string& out_dir, std::string& error) {
  std::string dir = out_dir.empty() ? "./" : out_dir;
  if (dir.back() != '/') dir += '/';
  RecordWriter writer;
  bool ok = BeginRecords(writer, dir + kZipFileName, error);
  // Once ok is false nothing more is appended, and error keeps the first reason. A table without
  // records still gives a file, an empty one.
  for (size_t i = 0; ok && i < table.Records.size(); ++i)
    ok = AppendRecord(writer, table.Records[i].data(), kZipRecordSize, error);
  ok = ok && FinishRecords(writer, error) && CommitRecords(writer, error);
  // After a commit this finds nothing to remove; after a failure it deletes the temporary file.
  AbandonRecords(writer);
  return ok;
}

}  // namespace mkdb
