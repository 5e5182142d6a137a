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
  std::string value;  // the bytes of the field, quotes taken off
  int line = 0;       // where its first character is (the opening quote)
  int column = 0;
  bool quoted = false;
};
using CsvRow = std::vector<CsvField>;

struct CsvError {
  int line = 0;
  int column = 0;
  std::string message;
};

// All rows of the text; a line break right at the end ends the last row
// and starts none. False at the first malformed row, with where and why.
bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, CsvError& error);

// Where byte offset of a field's value stands in the text.
void FieldPosition(const CsvField& field, size_t offset, int& line, int& column);

}  // namespace mkdb
