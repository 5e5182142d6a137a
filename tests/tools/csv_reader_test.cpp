/*
 * Runs ReadCsv on short literal texts and checks the rows it gives for good input, the line and
 * column it reports for bad input, and the position it records for a field. FieldPosition is then
 * tried on fields that ReadCsv has filled, turning an offset in the value back into a place in the
 * text.
 */
#include "mkdb/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mkdb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Values(const std::vector<CsvRow>& rows) {
  Rows values;
  for (const CsvRow& row : rows) {
    values.emplace_back();
    for (const CsvField& field : row) values.back().push_back(field.Value);
  }
  return values;
}

TEST(CsvReader, ReadsTrickyInputs) {
  struct Case {
    std::string Text;
    // The qualified name is needed, since the member itself is called Rows.
    mkdb::Rows Rows;
  };
  // An empty text gives no rows, but an empty line gives a row with one empty field. The last line
  // break is optional, and a CR at the very end counts as one.
  const std::vector<Case> cases = {
      {"", {}},
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,b\r\nc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"a,,\r\n", {{"a", "", ""}}},
      {",\n", {{"", ""}}},
      {"\"\"\n", {{""}}},
      {"\"x, y\",z\r\n", {{"x, y", "z"}}},
      {"\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
      {"\"two\r\nlines\",b\r\nc,d\r\n", {{"two\r\nlines", "b"}, {"c", "d"}}},
      {"\"ends in CR LF\r\n\"\r\n", {{"ends in CR LF\r\n"}}},
      {"a\rb,c\n", {{"a\rb", "c"}}},  // a lone CR is data
      {"\xEF\xBB\xBFname,x\n", {{"name", "x"}}},
      {"Jos\xC3\xA9,\"Hern\xC3\xA1ndez\"\n", {{"Jos\xC3\xA9", "Hern\xC3\xA1ndez"}}},
      {"\n\n", {{""}, {""}}},
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_TRUE(ReadCsv(c.Text, rows, error)) << testing::PrintToString(c.Text) << ": " << error.Message;
    EXPECT_EQ(Values(rows), c.Rows) << testing::PrintToString(c.Text);
  }
}

TEST(CsvReader, MalformedRowsGiveTheirLineAndColumn) {
  struct Case {
    std::string Text;
    int Line, Column;
  };
  // Text after a closing quote is reported at its first character, the y at column 4; a quote
  // inside an unquoted field is reported at the quote.
  const std::vector<Case> cases = {
      {"a,b\r\nc,\"never closed\r\nmore\r\n", 2, 3},  // where the open quote is
      {"a,b\r\n\"x\"y,z\r\n", 2, 4},
      {"a,b\r\nab\"c\",d\r\n", 2, 3},
      {"\"a\r\nb\"\r\n\"c\" ,d\r\n", 3, 4},  // lines inside a quoted field count
      {"x,\xC3\xA9\xC3\xA9\"q\n", 1, 5},     // columns count characters, not bytes
  };
  for (const Case& c : cases) {
    std::vector<CsvRow> rows;
    CsvError error;
    ASSERT_FALSE(ReadCsv(c.Text, rows, error)) << testing::PrintToString(c.Text);
    EXPECT_EQ(error.Line, c.Line) << testing::PrintToString(c.Text) << ": " << error.Message;
    EXPECT_EQ(error.Column, c.Column) << testing::PrintToString(c.Text) << ": " << error.Message;
    EXPECT_FALSE(error.Message.empty());
  }
}

TEST(CsvReader, FieldsKnowWhereTheyAreAndWhereEachCharacterIs) {
  // The field "a ""q"" é<CR LF>z" starts at line 2, column 3.
  const std::string text = "h1,h2\r\nx,\"a \"\"q\"\" \xC3\xA9\r\nz\"\r\n";
  std::vector<CsvRow> rows;
  CsvError error;
  ASSERT_TRUE(ReadCsv(text, rows, error)) << error.Message;
  ASSERT_EQ(rows.size(), 2u);
  const CsvField& field = rows[1][1];
  EXPECT_EQ(field.Value, "a \"q\" \xC3\xA9\r\nz");
  EXPECT_EQ(field.Line, 2);
  EXPECT_EQ(field.Column, 3);
  EXPECT_TRUE(field.Quoted);
  struct Case {
    size_t Offset;
    int Line, Column;
  };
  // Offsets are bytes in Value, while columns count characters in the text. The opening quote is
  // column 3, so offset 0 is column 4. Offset 2 is a doubled quote at columns 6 and 7, which
  // pushes q to 8. The é takes offsets 6 and 7, CR LF 8 and 9, so z is offset 10.
  for (const Case c : {Case{0, 2, 4}, Case{2, 2, 6}, Case{3, 2, 8}, Case{6, 2, 12}, Case{10, 3, 1}}) {
    int line = 0, column = 0;
    FieldPosition(field, c.Offset, line, column);
    EXPECT_EQ(line, c.Line) << "offset " << c.Offset;
    EXPECT_EQ(column, c.Column) << "offset " << c.Offset;
  }
  // An unquoted field has no opening quote to step over, so offset 0 is its own column.
  int line = 0, column = 0;
  FieldPosition(rows[1][0], 0, line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 1);
}

}  // namespace
}  // namespace mkdb
