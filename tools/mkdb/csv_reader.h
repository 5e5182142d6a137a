// Reading CSV text (RFC 4180): fields separated by commas, rows ending in
// CR LF or LF, a field in double quotes may hold commas, line breaks and
// quotes written twice. Positions are 1-based lines and columns, columns
// counted in characters of the UTF-8 text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mkdb {

struct CsvField {
  std::string Value;  // the bytes of the field, quotes taken off
  int Line = 0;       // where its first character is (the opening quote)
  int Column = 0;
  bool Quoted = false;
};
using CsvRow = std::vector<CsvField>;

struct CsvError {
  int Line = 0;
  int Column = 0;
  std::string Message;
};

// All rows of the text; a line break right at the end ends the last row
// and starts none. False at the first malformed row, with where and why.
bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, CsvError& error);

// Where byte offset of a field's value stands in the text.
void FieldPosition(const CsvField& field, size_t offset, int& line, int& column);

}  // namespace mkdb
