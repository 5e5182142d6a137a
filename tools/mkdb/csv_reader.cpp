/*
 * Splits UTF-8 CSV text into rows of fields and remembers where each field began, so that later
 * checks can point at a place in the file. ReadCsv drives one Cursor over the text; ReadQuoted and
 * ReadUnquoted stop on the comma or row end after their field and leave it for ReadCsv to consume.
 * FieldPosition recounts from a field's start to a byte of its value.
 */
#include "mkdb/csv_reader.h"

namespace mkdb {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct Cursor {
  std::string_view Text;
  size_t At = 0;
  int Line = 1;
  int Column = 1;

  bool AtEnd() const { return At >= Text.size(); }
  // The '\0' given past the end looks the same as a NUL in the text, so loops test AtEnd first.
  char Peek(size_t ahead = 0) const { return At + ahead < Text.size() ? Text[At + ahead] : '\0'; }
  // LF, CR LF, or a CR that ends the text.
  bool AtRowEnd() const {
    return !AtEnd() && (Peek() == '\n' || (Peek() == '\r' && (At + 1 == Text.size() || Peek(1) == '\n')));
  }
  void Advance() {
    const char c = Text[At++];
    if (c == '\n') {
      ++Line;
      Column = 1;
    } else if (!IsContinuationByte(c)) {
      ++Column;
    }
  }
  void SkipRowEnd() {
    if (Peek() == '\r') ++At;
    if (Peek() == '\n') Advance();
  }
};

bool Fail(CsvError& error, int line, int column, std::string message) {
  error = CsvError{line, column, std::move(message)};
  return false;
}

bool ReadQuoted(Cursor& in, CsvField& field, CsvError& error) {
  in.Advance();  // the opening quote
  for (;;) {
    if (in.AtEnd()) return Fail(error, field.Line, field.Column, "the quoted field has no closing quote");
    if (in.Peek() == '"') {
      if (in.Peek(1) != '"') break;
      field.Value += '"';
      in.Advance();
      in.Advance();
      continue;
    }
    field.Value += in.Peek();
    in.Advance();
  }
  in.Advance();  // the closing quote
  if (!in.AtEnd() && in.Peek() != ',' && !in.AtRowEnd())
    return Fail(error, in.Line, in.Column, "text after the closing quote of a field");
  return true;
}

bool ReadUnquoted(Cursor& in, CsvField& field, CsvError& error) {
  while (!in.AtEnd() && in.Peek() != ',' && !in.AtRowEnd()) {
    if (in.Peek() == '"')
      return Fail(error, in.Line, in.Column,
                  "a double quote in a field without quotes (quote the field and write the quote twice)");
    field.Value += in.Peek();
    in.Advance();
  }
  return true;
}

}  // namespace

bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, CsvError& error) {
  rows.clear();
  Cursor in{text};
  // A byte-order mark is no part of the first field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") in.At = 3;
  // Empty text gives no rows; an empty line gives a row of one empty field, so no row is without
  // fields.
  while (!in.AtEnd()) {
    CsvRow row;
    for (;;) {
      CsvField field;
      field.Line = in.Line;
      field.Column = in.Column;
      field.Quoted = in.Peek() == '"';
      if (!(field.Quoted ? ReadQuoted(in, field, error) : ReadUnquoted(in, field, error))) return false;
      row.push_back(std::move(field));
      if (in.AtEnd()) break;
      if (in.Peek() == ',') {
        // A comma opens another field even at the end of the text: a,b, gives three fields, the
        // last one empty.
        in.Advance();
        continue;
      }
      in.SkipRowEnd();
      break;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

void FieldPosition(const CsvField& field, size_t offset, int& line, int& column) {
  line = field.Line;
  // For a quoted field at column 5 with the value a"b and offset 2, the opening quote makes 6, a
  // makes 7 and the doubled quote makes 9, where b stands.
  column = field.Column + (field.Quoted ? 1 : 0);
  for (size_t k = 0; k < offset && k < field.Value.size(); ++k) {
    const char c = field.Value[k];
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (c == '"') {
      column += 2;  // written twice inside the quotes
    } else if (!IsContinuationByte(c)) {
      ++column;
    }
  }
}

}  // namespace mkdb
