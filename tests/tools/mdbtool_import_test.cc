// mdbtool import: RFC 4180 CSV read into an existing table (columns by the
// header's names) or a new one (types inferred or given). A bad record is
// reported with its line and the file keeps every byte it had; an exported
// table imports back as it was. The progress line shows on a terminal only.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "import_csv.h"
#include "mdb/database.h"
#include "platform/memory_env.h"
#include "progress.h"
#include "sql_query.h"
#include "support/column_design.h"
#include "support/failure_matchers.h"

namespace {

using ::testing::HasSubstr;

// Every test runs against its own in-memory file at this path, which SetUp fills with the Stock
// table; Import writes each CSV to kCsv and overwrites the one before.
constexpr const char* kDb = "/stock.mdb";
constexpr const char* kCsv = "/in.csv";

// lines holds the line each record starts on, so a record whose quoted field spans two lines moves
// the next record down: "\"two\nlines\",x\nnext\n" gives lines {1, 3}.
struct CsvCase {
  const char* text;
  std::vector<std::vector<std::string>> fields;  // a quoted field is written "\"x\""
  std::vector<std::size_t> lines;
};

// A field as the cases write it: quoted ones in quotes.
std::string Shown(const mdbtool::CsvField& field) {
  // Wrapping quoted fields in quotes lets the cases tell a quoted empty field ("\"\"") from an
  // unquoted one (""); doubled quotes inside are already undone, so "say ""hi""" shows as "\"say
  // \"hi\"\"".
  return field.quoted ? "\"" + field.text + "\"" : field.text;
}

TEST(CsvReader, ReadsRecordsFieldsAndTheirLines) {
  // Among the cases: a leading byte-order mark is dropped from the first field, a blank line is a
  // record of one empty field, and CR LF inside quotes stays in the field while the one after it
  // ends the record.
  const std::vector<CsvCase> cases = {
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"\xEF\xBB\xBF"
       "a,b\n1,2",
       {{"a", "b"}, {"1", "2"}},
       {1, 2}},
      {"a\n\nb\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"x,\"\",\n", {{"x", "\"\"", ""}}, {1}},
      {"\"a,b\",\"say \"\"hi\"\"\"\n", {{"\"a,b\"", "\"say \"hi\"\""}}, {1}},
      {"\"two\nlines\",x\nnext\n", {{"\"two\nlines\"", "x"}, {"next"}}, {1, 3}},
      {"\"cr\r\nlf\"\r\nz", {{"\"cr\r\nlf\""}, {"z"}}, {1, 3}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The file name passed here is the one the error messages name, as the next test checks.
    const std::vector<mdbtool::CsvRecord> records = mdbtool::ReadCsv(c.text, "in.csv");
    std::vector<std::vector<std::string>> fields;
    std::vector<std::size_t> lines;
    for (const auto& record : records) {
      lines.push_back(record.line);
      fields.emplace_back();
      for (const auto& field : record.fields) fields.back().push_back(Shown(field));
    }
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(CsvReader, RefusesBrokenQuotingNamingTheLine) {
  // An unclosed quote, a quote inside an unquoted field and text after a closing quote are each
  // refused with failure 5, named by the line where the bad record starts.
  for (auto [text, line] :
       {std::pair{"a\n\"open,x\n\n", "in.csv line 2"}, std::pair{"a\nb\"c\n", "in.csv line 2"},
        std::pair{"a\n\"x\"y\n", "in.csv line 2"}}) {
    EXPECT_THAT([&] { mdbtool::ReadCsv(text, "in.csv"); },
                testsupport::ThrowsFailure(5, HasSubstr(line)))
        << text;
  }
}

using testsupport::Column;

// Stock(ID autonumber, Part Text(10) unique, Qty Integer, Seen Date/Time,
// Ok Boolean) with one row.
void MakeStock(platform::MemoryEnv& env) {
  mdb::Database db = mdb::Database::Create(env, kDb, mdb::JetVersion::kJet4);
  mdb::TableDesign design;
  design.name = "Stock";
  design.columns = {
      Column("ID", mdb::ColumnType::kLong), Column("Part", mdb::ColumnType::kText, 10),
      Column("Qty", mdb::ColumnType::kInteger), Column("Seen", mdb::ColumnType::kDateTime),
      Column("Ok", mdb::ColumnType::kBoolean)};
  design.columns[0].autonumber = true;
  // Zero-length text is allowed so that a quoted empty Part can be stored, as the third CSV row of
  // FillsAnExistingTableByHeaderNames needs.
  design.columns[1].allow_zero_length = true;
  // The tests rely on this index refusing a second row with the same Part: importing "gear" again
  // fails with 3022.
  design.indexes = {{"ByPart", {{"Part", true}}, false, true, true}};
  db.CreateTable(design);
  // ID is null so autonumber gives this row 1; the expected output shows it as 1,"gear",1,,1.
  db.OpenTable("Stock").Insert(
      {mdb::Null{}, mdb::Text{"gear"}, std::int16_t{1}, mdb::Null{}, true});
}

class MdbtoolImport : public ::testing::Test {
 protected:
  void SetUp() override { MakeStock(env_); }
  // Returns what ImportCsv returns, the number of rows added; an empty types string leaves every
  // type to inference.
  std::uint64_t Import(const std::string& csv, const std::string& table,
                       const std::string& types = "") {
    env_.PutFile(kCsv, csv);
    return mdbtool::ImportCsv(env_, {kDb, table, kCsv, types});
  }
  std::string Select(const std::string& sql) {
    std::ostringstream out;
    mdbtool::RunSqlQuery(env_, kDb, sql, out);
    return out.str();
  }
  // Builds "name:Type " for each column in order, trailing space included, to match the expected
  // schema strings.
  std::string Schema(const std::string& table) {
    mdb::Database db = mdb::Database::Open(env_, kDb);
    std::string out;
    const mdb::Table opened = db.OpenTable(table);
    for (const auto& c : opened.definition().columns) {
      out += c.name + ":" + std::string(mdb::ColumnTypeName(c.type)) + " ";
    }
    return out;
  }

  platform::MemoryEnv env_;
};

// Header names match the columns whatever their case or order, and the absent ID is filled by
// autonumber; an empty unquoted Qty becomes null, a quoted "" an empty Part, and a date without a
// time gets 00:00:00.
TEST_F(MdbtoolImport, FillsAnExistingTableByHeaderNames) {
  EXPECT_EQ(Import("qty,PART,Seen,Ok\n"
                   "7,\"bolt, M6\",1974-09-21 13:05:00,true\n"
                   ",\"\",2001-02-03,0\n",
                   "Stock"),
            2u);
  EXPECT_EQ(Select("SELECT * FROM Stock"),
            "\"ID\",\"Part\",\"Qty\",\"Seen\",\"Ok\"\n"
            "1,\"gear\",1,,1\n"
            "2,\"bolt, M6\",7,\"1974-09-21 13:05:00\",1\n"
            "3,\"\",,\"2001-02-03 00:00:00\",0\n");
}

TEST_F(MdbtoolImport, AnExportedTableImportsBackAsItWas) {
  // The exported text also has the ID column, so the import must keep its values for the output to
  // match byte for byte.
  Import("Part,Qty,Seen,Ok\n\"a \"\"b\"\"\",-3,1999-12-31 23:59:59,0\n\"two\nlines\",,,\n",
         "Stock");
  const std::string exported = Select("SELECT * FROM Stock");
  Select("DELETE FROM Stock");
  Import(exported, "Stock");
  EXPECT_EQ(Select("SELECT * FROM Stock"), exported);
}

struct NewTableCase {
  const char* csv;
  const char* types;
  const char* schema;
};

TEST_F(MdbtoolImport, MakesANewTableWithInferredOrGivenTypes) {
  // Three hundred characters are too many for a Text column, so inference has to choose Memo.
  const std::string long_text(300, 'x');
  // Given types match header names whatever their case (qty=Currency) but the column keeps the
  // header's spelling; an integer too big for Long (5000000000) makes Double, and a column with
  // only empty fields becomes Text.
  const std::vector<NewTableCase> cases = {
      {"a,b,c,d,e\n1,1.5,2024-01-02,x,\n-2,3,2024-01-02 10:00:00,007,\n", "",
       "a:Long b:Double c:Date/Time d:Text e:Text "},
      {"Name,Qty\nbolt,3\n", "Name=Text(50),qty=Currency", "Name:Text Qty:Currency "},
      {"big,n\n5000000000,1\n", "", "big:Double n:Long "},
  };
  int number = 0;
  for (const NewTableCase& c : cases) {
    SCOPED_TRACE(c.csv);
    // The file persists across the loop, so each case needs a table name of its own: New1, New2,
    // New3.
    const std::string table = "New" + std::to_string(++number);
    Import(c.csv, table, c.types);
    EXPECT_EQ(Schema(table), c.schema);
  }
  Import("t\n" + long_text + "\n", "Long");
  EXPECT_EQ(Schema("Long"), "t:Memo ");
}

struct BadImportCase {
  const char* csv;
  const char* table;
  const char* types;
  int number;
  const char* text;
};

TEST_F(MdbtoolImport, ABadRecordNamesItsLineAndKeepsNothing) {
  const std::vector<BadImportCase> cases = {
      {"Part,Qty\nnut,1\nbolt,x\n", "Stock", "", 5, "CSV line 3 column 'Qty'"},
      {"Part,Qty\nnut,1\n\"two\nlines\",1\ngear,2\n", "Stock", "", 3022, "CSV line 5"},
      {"Part,Qty\nnut,99999\n", "Stock", "", 6, "CSV line 2 column 'Qty'"},
      {"Part,Qty\nmuch too long,1\n", "Stock", "", 3163, "CSV line 2"},
      {"Part,Qty\nnut\n", "Stock", "", 5, "CSV line 2: 1 fields where the header has 2"},
      {"Part,Colour\nnut,red\n", "Stock", "", 3265, "no column 'Colour'"},
      {"Part,part\n", "Stock", "", 3191, "twice"},
      {"Part\nnut\n", "Stock", "Part=Text", 5, "--types is for a new table"},
      {"a,b\n1,2\n3,x\n", "Fresh", "b=Long", 5, "CSV line 3 column 'b'"},
      {"a\n1\n", "Fresh", "z=Long", 5, "'z'"},
      {"a\n1\n", "Fresh", "a=Text(300)", 5, "size"},
      {"a\n1\n", "Fresh", "a=Colour", 5, "unknown type"},
      {"", "Fresh", "", 5, "no header"},
  };
  // Every failure must leave the file exactly as before, so no record read ahead of the bad one is
  // kept.
  const std::string before = *env_.ReadWholeFile(kDb);
  for (const BadImportCase& c : cases) {
    SCOPED_TRACE(c.csv);
    EXPECT_THAT([&] { Import(c.csv, c.table, c.types); },
                testsupport::ThrowsFailure(c.number, HasSubstr(c.text)));
    EXPECT_TRUE(*env_.ReadWholeFile(kDb) == before);
  }
  // A CSV file that does not exist is failure 53.
  EXPECT_THAT(
      [&] {
        mdbtool::ImportCsv(env_, {kDb, "Stock", "/none.csv", ""});
      },
      testsupport::ThrowsFailure(53));
}

TEST(MdbtoolProgress, ShowsALineOnATerminalOnly) {
  for (bool terminal : {false, true}) {
    platform::MemoryEnv env;
    env.SetStandardErrorTerminal(terminal);
    {
      // The block ends the Progress, whose destructor writes the erasing line checked below.
      mdbtool::Progress progress(env, "import", "rows");
      progress.Show(1, 200);
      progress.Show(2, 200);  // within a tenth of a second: not shown
      env.AdvanceClock(std::chrono::seconds(1));
      // 150 of 200 is 75%, while 1 of 200 shows as 0%, so the percentage is rounded down.
      progress.Show(150, 200);
    }
    const std::string blank(29, ' ');  // the longer line
    // On a terminal each line starts with a carriage return; at the end, 29 spaces, the length of
    // "import: 150 of 200 rows (75%)", erase it.
    EXPECT_EQ(env.StandardError(), terminal ? "\rimport: 1 of 200 rows (0%)"
                                              "\rimport: 150 of 200 rows (75%)"
                                              "\r" +
                                                  blank + "\r"
                                            : "");
  }
}

}  // namespace
