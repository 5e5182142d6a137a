// The database builder over any text: the CSV reader and the building of
// both tables and the label.
//
// Input: bytes 0-1 the label, then the committee table up to the first
// byte 0xFF (which no UTF-8 text holds), the rest the member table.
// Checked:
// - every error of the reader and of the builder names the file it is in,
//   a line of that text (lines end at LF) and a column from 1 to one past
//   that line's last character;
// - every field the reader gives starts inside the text, and the rows of a
//   text without quotes are its lines split at commas;
// - a database that builds has one committee record per row below the
//   header, one member record per row and the information record last.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mkdb/csv_reader.h"
#include "mkdb/database_builder.h"

namespace {

void Fail() { __builtin_trap(); }

constexpr std::string_view kMembersName = "members.csv";
constexpr std::string_view kCommitteesName = "committees.csv";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Line and column are a place in text: the line exists and the column is
// at most one past its last character.
bool InsideText(std::string_view text, int line, int column) {
  if (line < 1 || column < 1) return false;
  size_t start = 0;
  for (int l = 1; l < line; ++l) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  const size_t end = std::min(text.find('\n', start), text.size());
  const std::string_view row = text.substr(start, end - start);
  const auto characters = std::count_if(row.begin(), row.end(), [](char c) { return !IsContinuationByte(c); });
  return column <= characters + 1;
}

void CheckRead(std::string_view text) {
  std::vector<mkdb::CsvRow> rows;
  mkdb::CsvError error;
  if (!mkdb::ReadCsv(text, rows, error)) {
    if (!InsideText(text, error.Line, error.Column) || error.Message.empty()) Fail();
    return;
  }
  for (const mkdb::CsvRow& row : rows) {
    if (row.empty()) Fail();
    for (const mkdb::CsvField& field : row)
      if (!InsideText(text, field.Line, field.Column)) Fail();
  }
  // Without quotes the text is its lines (CR LF or LF, a CR at the very
  // end) split at every comma; a mark in front is no part of it.
  if (text.find('"') != std::string_view::npos) return;
  std::string_view rest = text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
  size_t r = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (r >= rows.size()) Fail();
    size_t f = 0;
    for (;;) {
      const size_t comma = line.find(',');
      if (f >= rows[r].size() || rows[r][f].Value != line.substr(0, comma)) Fail();
      ++f;
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
    if (f != rows[r].size()) Fail();
    ++r;
  }
  if (r != rows.size()) Fail();
}

size_t DataRows(std::string_view text) {
  std::vector<mkdb::CsvRow> rows;
  mkdb::CsvError error;
  if (!mkdb::ReadCsv(text, rows, error) || rows.empty()) Fail();
  return rows.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view label = input.substr(0, std::min<size_t>(2, size));
  const std::string_view tables = input.substr(label.size());
  const size_t split = std::min(tables.find('\xFF'), tables.size());
  const std::string_view committees = tables.substr(0, split);
  const std::string_view members = split < tables.size() ? tables.substr(split + 1) : std::string_view();

  CheckRead(committees);
  CheckRead(members);

  std::string label_cp437, why;
  if (!mkdb::LabelToCp437(label, label_cp437, why)) label_cp437 = "26";
  mkdb::Database database;
  mkdb::BuildError error;
  if (!mkdb::BuildDatabase(kMembersName, members, kCommitteesName, committees, label_cp437, database, error)) {
    if (error.Message.empty()) Fail();
    if (error.File == kMembersName) {
      if (!InsideText(members, error.Line, error.Column)) Fail();
    } else if (error.File == kCommitteesName) {
      if (!InsideText(committees, error.Line, error.Column)) Fail();
    } else {
      Fail();
    }
    return 0;
  }
  if (database.Committees.size() != DataRows(committees)) Fail();
  if (database.Members.size() != DataRows(members) + 1) Fail();
  if (InformationLabel(database.Members.back()) != label_cp437) Fail();
  return 0;
}
