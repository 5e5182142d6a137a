#include "mkdb/csv_reader.h"

namespace mkdb {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct Cursor {
  std::string_view text;
  size_t at = 0;
  int line = 1;
  int column = 1;

  bool AtEnd() const { return at >= text.size(); }
  char Peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
  // LF, CR LF, or a CR that ends the text.
  bool AtRowEnd() const {
    return !AtEnd() && (Peek() == '\n' || (Peek() == '\r' && (at + 1 == text.size() || Peek(1) == '\n')));
  }
  void Advance() {
    const char c = text[at++];
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (!IsContinuationByte(c)) {
      ++column;
    }
  }
  void SkipRowEnd() {
    if (Peek() == '\r') ++at;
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
    if (in.AtEnd()) return Fail(error, field.line, field.column, "the quoted field has no closing quote");
    if (in.Peek() == '"') {
      if (in.Peek(1) != '"') break;
      field.value += '"';
      in.Advance();
      in.Advance();
      continue;
    }
    field.value += in.Peek();
    in.Advance();
  }
  in.Advance();  // the closing quote
  if (!in.AtEnd() && in.Peek() != ',' && !in.AtRowEnd())
    return Fail(error, in.line, in.column, "text after the closing quote of a field");
  return true;
}

bool ReadUnquoted(Cursor& in, CsvField& field, CsvError& error) {
  while (!in.AtEnd() && in.Peek() != ',' && !in.AtRowEnd()) {
    if (in.Peek() == '"')
      return Fail(error, in.line, in.column,
                  "a double quote in a field without quotes (quote the field and write the quote twice)");
    field.value += in.Peek();
    in.Advance();
  }
  return true;
}

}  // namespace

bool ReadCsv(std::string_view text, std::vector<CsvRow>& rows, CsvError& error) {
  rows.clear();
  Cursor in{text};
  // A byte-order mark is no part of the first field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") in.at = 3;
  while (!in.AtEnd()) {
    CsvRow row;
    for (;;) {
      CsvField field;
      field.line = in.line;
      field.column = in.column;
      field.quoted = in.Peek() == '"';
      if (!(field.quoted ? ReadQuoted(in, field, error) : ReadUnquoted(in, field, error))) return false;
      row.push_back(std::move(field));
      if (in.AtEnd()) break;
      if (in.Peek() == ',') {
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
  line = field.line;
  column = field.column + (field.quoted ? 1 : 0);
  for (size_t k = 0; k < offset && k < field.value.size(); ++k) {
    const char c = field.value[k];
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
