/*
 * Parses ALTER TABLE ADD or DROP COLUMN, CREATE [UNIQUE] INDEX and DROP INDEX into DdlStatement
 * values with a token cursor. Each branch first calls Kind to set the error number and clause text
 * that Fail reports, so a syntax error names the statement being read. Column types are looked up
 * by name, ignoring letter case, in a fixed table of synonyms. Size suffixes are checked here,
 * while the DECIMAL range is left to the engine. Failures in a field definition use their own
 * error number.
 */
#include "jet/sql_ddl_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "jet/dao_types.h"
#include "jet/errors.h"
#include "jet/sql_lexer.h"
#include "jet/sql_token_cursor.h"
#include "mdb/text/letter_case.h"

namespace jet::sql {
namespace {

// One entry of the type table; autonumber is set only for COUNTER and AUTOINCREMENT, which give
// Long columns with the autonumber flag.
struct TypeName {
  std::string_view name;
  mdb::ColumnType type;
  bool autonumber = false;
};

// Jet SQL's names of the column types and their synonyms.
constexpr std::array<TypeName, 47> kTypeNames = {{
    {"DECIMAL", mdb::ColumnType::kDecimal},
    {"NUMERIC", mdb::ColumnType::kDecimal},
    {"DEC", mdb::ColumnType::kDecimal},
    {"TEXT", mdb::ColumnType::kText},
    {"VARCHAR", mdb::ColumnType::kText},
    {"CHAR", mdb::ColumnType::kText},
    {"CHARACTER", mdb::ColumnType::kText},
    {"STRING", mdb::ColumnType::kText},
    {"ALPHANUMERIC", mdb::ColumnType::kText},
    {"NCHAR", mdb::ColumnType::kText},
    {"NVARCHAR", mdb::ColumnType::kText},
    {"LONG", mdb::ColumnType::kLong},
    {"INTEGER", mdb::ColumnType::kLong},
    {"INT", mdb::ColumnType::kLong},
    {"INTEGER4", mdb::ColumnType::kLong},
    {"SHORT", mdb::ColumnType::kInteger},
    {"SMALLINT", mdb::ColumnType::kInteger},
    {"INTEGER2", mdb::ColumnType::kInteger},
    {"BYTE", mdb::ColumnType::kByte},
    {"TINYINT", mdb::ColumnType::kByte},
    {"INTEGER1", mdb::ColumnType::kByte},
    {"DOUBLE", mdb::ColumnType::kDouble},
    {"FLOAT", mdb::ColumnType::kDouble},
    {"FLOAT8", mdb::ColumnType::kDouble},
    {"NUMBER", mdb::ColumnType::kDouble},
    {"SINGLE", mdb::ColumnType::kSingle},
    {"REAL", mdb::ColumnType::kSingle},
    {"FLOAT4", mdb::ColumnType::kSingle},
    {"CURRENCY", mdb::ColumnType::kCurrency},
    {"MONEY", mdb::ColumnType::kCurrency},
    {"DATETIME", mdb::ColumnType::kDateTime},
    {"DATE", mdb::ColumnType::kDateTime},
    {"TIME", mdb::ColumnType::kDateTime},
    {"BIT", mdb::ColumnType::kBoolean},
    {"YESNO", mdb::ColumnType::kBoolean},
    {"LOGICAL", mdb::ColumnType::kBoolean},
    {"MEMO", mdb::ColumnType::kMemo},
    {"LONGTEXT", mdb::ColumnType::kMemo},
    {"LONGCHAR", mdb::ColumnType::kMemo},
    {"NOTE", mdb::ColumnType::kMemo},
    {"LONGBINARY", mdb::ColumnType::kOle},
    {"OLEOBJECT", mdb::ColumnType::kOle},
    {"BINARY", mdb::ColumnType::kBinary},
    {"VARBINARY", mdb::ColumnType::kBinary},
    {"GUID", mdb::ColumnType::kGuid},
    {"COUNTER", mdb::ColumnType::kLong, true},
    {"AUTOINCREMENT", mdb::ColumnType::kLong, true},
}};

// Text and Binary columns without a size hold 255.
constexpr std::uint16_t kDefaultSize = 255;

// Inherits TokenCursor privately; number_ and what_ hold the error that Fail reports for the
// statement being read.
class DdlParser : TokenCursor {
 public:
  explicit DdlParser(std::string_view sql) : TokenCursor(sql) {}

  DdlStatement Parse() {
    if (Peek().IsWord("ALTER")) return Alter();
    if (Peek().IsWord("CREATE")) return Create();
    if (Peek().IsWord("DROP")) return Drop();
    // Any other first word is refused as an invalid statement.
    ThrowDao(platform::err::kInvalidStatement, dao_source::kDatabase,
             "Invalid SQL statement: expected ALTER TABLE, CREATE INDEX or DROP INDEX.");
  }

 private:
  [[noreturn]] void Fail() const {
    ThrowDao(number_, dao_source::kDatabase, "Syntax error in " + std::string(what_) + ".");
  }
  void Expect(std::string_view word) {
    if (!SkipWord(word)) Fail();
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!SkipSymbol(symbol)) Fail();
  }
  std::string Name() {
    // Unlike the change parser, this does not refuse reserved words as names.
    if (Peek().kind != TokenKind::kName) Fail();
    return Next().text;
  }
  std::uint32_t Number() {
    if (Peek().kind != TokenKind::kNumber) Fail();
    const std::string& text = Next().text;
    std::uint32_t value = 0;
    // from_chars fails on a value above the uint32 range, and the end check refuses a token it
    // cannot read whole, such as 10.5, which stops at the dot.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) Fail();
    return value;
  }
  void End() {
    SkipSymbol(";");
    // Unlike the change parser, an unclosed token here also gets the characters-after-end error.
    if (Peek().kind != TokenKind::kEnd) {
      ThrowDao(platform::err::kCharactersAfterEnd, dao_source::kDatabase,
               "Characters found after the end of the SQL statement.");
    }
  }
  void Kind(std::int32_t number, std::string_view what) {
    number_ = number;
    what_ = what;
  }

  DdlStatement Alter() {
    Kind(platform::err::kSyntaxErrorInAlter, "ALTER TABLE statement");
    Next();
    Expect("TABLE");
    std::string table = Name();
    // COLUMN is optional after both ADD and DROP.
    if (SkipWord("ADD")) {
      SkipWord("COLUMN");
      AddColumnStatement add{std::move(table), {}};
      add.column.name = Name();
      ColumnType(add.column);
      // Only NOT NULL is read after the type; NULL alone or any other word reaches End and fails
      // with the characters-after-end error.
      if (SkipWord("NOT")) {
        Expect("NULL");
        add.column.required = true;
      }
      End();
      return add;
    }
    if (SkipWord("DROP")) {
      SkipWord("COLUMN");
      DropColumnStatement drop{std::move(table), Name()};
      End();
      return drop;
    }
    // ALTER TABLE t with neither ADD nor DROP is a syntax error.
    Fail();
  }

  void ColumnType(mdb::ColumnDesign& column) {
    // A type name must be a name token: a number or symbol here is a plain syntax error, while an
    // unknown word is a field-definition error.
    if (Peek().kind != TokenKind::kName) Fail();
    const std::string word = Next().text;
    const auto* found = std::find_if(kTypeNames.begin(), kTypeNames.end(), [&](const TypeName& t) {
      return mdb::SameLetters(t.name, word);
    });
    if (found == kTypeNames.end()) {
      ThrowDao(platform::err::kSyntaxErrorInField, dao_source::kDatabase,
               "Syntax error in field definition: '" + word + "' is no data type.");
    }
    column.type = found->type;
    column.autonumber = found->autonumber;
    // Text and Binary get 255 unless a size follows; other types keep the size the design starts
    // with.
    if (column.type == mdb::ColumnType::kText || column.type == mdb::ColumnType::kBinary)
      column.size = kDefaultSize;
    if (!SkipSymbol("(")) return;
    // DECIMAL takes precision and scale in its parentheses instead of a size.
    if (column.type == mdb::ColumnType::kDecimal) return DecimalSize(column);
    const std::uint32_t size = Number();
    // A size must lie in 1..255 and is allowed only on Text and Binary: TEXT(50) gives 50, while
    // TEXT(0), TEXT(300) and LONG(4) fail.
    if (size == 0 || size > kDefaultSize ||
        (column.type != mdb::ColumnType::kText && column.type != mdb::ColumnType::kBinary)) {
      FailField(column);
    }
    column.size = static_cast<std::uint16_t>(size);
    ExpectSymbol(")");
  }

  // DECIMAL(precision[, scale]); the engine checks the range.
  void DecimalSize(mdb::ColumnDesign& column) {
    const std::uint32_t precision = Number();
    // Scale defaults to 0, so DECIMAL(10) gives precision 10 and scale 0.
    const std::uint32_t scale = SkipSymbol(",") ? Number() : 0;
    // Only checks that each value fits in a byte before narrowing: DECIMAL(300, 2) fails here,
    // while DECIMAL(40, 2) is passed on.
    if (precision > 255 || scale > 255) FailField(column);
    column.precision = static_cast<std::uint8_t>(precision);
    column.scale = static_cast<std::uint8_t>(scale);
    ExpectSymbol(")");
  }

  [[noreturn]] static void FailField(const mdb::ColumnDesign& column) {
    ThrowDao(platform::err::kSyntaxErrorInField, dao_source::kDatabase,
             "Syntax error in field definition: the size of '" + column.name +
                 "' is out of range or not allowed for its type.");
  }

  DdlStatement Create() {
    Kind(platform::err::kSyntaxErrorInIndex, "CREATE INDEX statement");
    Next();
    CreateIndexStatement create;
    // UNIQUE must come before INDEX. Without INDEX, as in CREATE TABLE, the statement is refused
    // as invalid rather than as a syntax error.
    create.index.unique = SkipWord("UNIQUE");
    if (!SkipWord("INDEX")) {
      ThrowDao(platform::err::kInvalidStatement, dao_source::kDatabase,
               "Invalid SQL statement: only CREATE INDEX changes a table's design here.");
    }
    create.index.name = Name();
    Expect("ON");
    create.table = Name();
    ExpectSymbol("(");
    do {
      // Each column starts ascending; ASC is read and ignored.
      mdb::IndexColumnDesign column{Name(), true};
      if (SkipWord("DESC")) {
        column.ascending = false;
      } else {
        SkipWord("ASC");
      }
      create.index.columns.push_back(std::move(column));
    } while (SkipSymbol(","));
    ExpectSymbol(")");
    // Only one WITH option is read; a second one reaches End and fails.
    if (SkipWord("WITH")) IndexOption(create.index);
    End();
    return create;
  }

  void IndexOption(mdb::IndexDesign& index) {
    if (SkipWord("PRIMARY")) {
      index.primary = true;
    } else if (SkipWord("DISALLOW")) {
      Expect("NULL");
      index.required = true;
    } else if (SkipWord("IGNORE")) {
      Expect("NULL");
      index.ignore_nulls = true;
    } else {
      Fail();
    }
  }

  DdlStatement Drop() {
    Kind(platform::err::kSyntaxErrorInDrop, "DROP INDEX statement");
    Next();
    // DROP TABLE and other DROP forms are refused as invalid statements.
    if (!SkipWord("INDEX")) {
      ThrowDao(platform::err::kInvalidStatement, dao_source::kDatabase,
               "Invalid SQL statement: only DROP INDEX changes a table's design here.");
    }
    DropIndexStatement drop;
    drop.index = Name();
    Expect("ON");
    drop.table = Name();
    End();
    return drop;
  }

  std::int32_t number_ = platform::err::kInvalidStatement;
  std::string_view what_ = "SQL statement";
};

}  // namespace

bool IsDdlStatement(std::string_view sql) {
  // The whole text is passed, without the 64-character cut that IsChangeStatement makes.
  const Token first = FirstToken(sql);
  return first.IsWord("ALTER") || first.IsWord("CREATE") || first.IsWord("DROP");
}

// The first word is not checked here; Parse refuses any word other than ALTER, CREATE or DROP.
DdlStatement ParseDdl(std::string_view sql) {
  return DdlParser(sql).Parse();
}

}  // namespace jet::sql
