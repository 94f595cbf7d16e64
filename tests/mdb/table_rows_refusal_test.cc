// Every change Jet refuses leaves the file byte-identical, and the table
// stays usable for the next change.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "mdb/base/errors.h"
#include "mdb/pager/write_scope.h"
#include "mdb/support/row_write.h"
#include "mdb/support/write_copy.h"
#include "support/failure_matchers.h"

namespace {

// One refused change: the failure number it must throw, how to build a valid row, and an optional
// edit of the copy before opening.
struct Refusal {
  std::string name;
  std::string sample;
  std::string table;
  // Runs the refused change on the table, given a valid new row to start
  // from; calls `refusing` right before the step that is refused.
  std::function<void(mdb::Table&, mdb::Row, const std::function<void()>& refusing)> change;
  std::int32_t number;
  // A valid row for the table.
  std::function<mdb::Row(const mdb::Table&)> valid;
  // Changes the copy before it is opened (none when empty).
  std::function<void(mdbtest::WritableCopy&)> prepare = {};
};

// Clears the null flag of a column in its stored descriptor, as Jet keeps a
// column that must hold a value.
void MakeColumnRequired(mdbtest::WritableCopy& copy, const std::string& table_name,
                        const std::string& column_name) {
  // The bytes are read before the database is opened; the edited copy is written back only after
  // that connection closes.
  std::string bytes = copy.Bytes();
  {
    mdb::Database db = copy.Open(mdb::Access::kRead);
    mdb::Table table = db.OpenTable(table_name);
    const mdb::TableDefinition& def = table.definition();
    const mdb::Format& f = db.format();
    const std::size_t column = mdbtest::ColumnOf(table, column_name);
    // The offset of the column's flags byte: start of the definition page, past the header, one
    // count entry per physical index, then this column's descriptor and the flags offset inside
    // it.
    const std::size_t at = std::size_t{def.page} * f.page_size + f.tdef_header_size +
                           def.physical_indexes.size() * f.tdef_index_count_entry +
                           column * f.column_entry_size + f.column_flags;
    // Proves the offset arithmetic by checking that the byte there equals the flags the parser
    // read.
    ASSERT_EQ(static_cast<std::uint8_t>(bytes[at]), def.columns[column].flags);
    // Only the kNullable bit is cleared; the other flags stay as read.
    bytes[at] = static_cast<char>(def.columns[column].flags & ~mdb::column_flag::kNullable);
  }
  copy.env.PutFile(mdbtest::WritableCopy::kPath, bytes);
}

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

// The counters a row change keeps in the definition: rows, last
// autonumber, then the entry count of each index.
std::vector<std::uint32_t> CountersOf(const mdb::TableDefinition& def) {
  // The order is row count, next autonumber, then one entry count per physical index, so equality
  // means none of them moved.
  std::vector<std::uint32_t> counters{def.row_count, def.next_autonumber};
  for (const mdb::PhysicalIndex& index : def.physical_indexes)
    counters.push_back(index.entry_count);
  return counters;
}

mdb::RowPointer FirstRow(mdb::Table& table) {
  std::optional<mdb::RowPointer> first;
  table.Scan([&](mdb::RowPointer at, mdb::Row&&) {
    if (!first) first = at;
  });
  return first.value();
}

void Set(mdb::Table& table, mdb::Row& row, const std::string& column, mdb::Value value) {
  row[mdbtest::ColumnOf(table, column)] = std::move(value);
}

// All-Null row with A set to "new key" and B to a non-empty text, which the cases then alter.
mdb::Row Table1Row(const mdb::Table& table) {
  mdb::Row row = mdbtest::NullRow(table);
  row[0] = mdb::Text{"new key"};  // A, the primary key
  row[1] = mdb::Text{"b"};
  return row;
}

// Ten values in the users column order; the table argument is not used.
mdb::Row UsersRow(const mdb::Table&) {
  return {std::int32_t{7},   mdb::Text{"login"}, mdb::Text{"pwd"}, mdb::Text{"s"},
          mdb::Text{"name"}, std::int32_t{1},    std::int32_t{2},  std::int32_t{3},
          mdb::Text{"N"},    mdb::Date{40000.5}};
}

std::vector<Refusal> Refusals() {
  std::vector<Refusal> out;
  for (std::string sample : {"testV2000.mdb", "testV1997.mdb"}) {
    const std::string v = sample == "testV2000.mdb" ? "Jet4" : "Jet3";
    // Every case in this loop uses Table1 and Table1Row as its valid row.
    auto add = [&](std::string name,
                   std::function<void(mdb::Table&, mdb::Row, const std::function<void()>&)> change,
                   std::int32_t number) {
      out.push_back({v + name, sample, "Table1", std::move(change), number, Table1Row});
    };
    add(
        "DuplicatePrimaryKey",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // Uses a key the test expects to collide, since 3022 is required.
          Set(t, row, "A", mdb::Text{"abcdefg"});
          refusing();
          t.Insert(row);
        },
        3022);
    add(
        "UpdateToDuplicateKey",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // This insert is a valid step before `refusing`, so it is part of the baseline snapshot;
          // the update then targets another row whose A is "a".
          mdb::RowPointer at = t.Insert(row);
          std::optional<mdb::RowPointer> other;
          t.Scan([&](mdb::RowPointer p, mdb::Row&& r) {
            if (p != at && std::get<mdb::Text>(r[0]).utf8 == "a") other = p;
          });
          Set(t, row, "A", mdb::Text{"abcdefg"});
          refusing();
          t.Update(other.value(), row);
        },
        3022);
    add(
        "TextLongerThanColumn",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // 51 characters in A must be refused with 3163.
          Set(t, row, "A", mdb::Text{std::string(51, 'x')});
          refusing();
          t.Insert(row);
        },
        3163);
    add(
        "ZeroLengthText",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // An empty text in B must be refused with 3315.
          Set(t, row, "B", mdb::Text{""});
          refusing();
          t.Insert(row);
        },
        3315);
    add(
        "NullInPrimaryKey",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          Set(t, row, "A", mdb::Null{});
          refusing();
          t.Insert(row);
        },
        3058);
    add(
        "GuidIntoLong",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // A GUID value in E must be refused with 13.
          Set(t, row, "E", mdb::Guid{});
          refusing();
          t.Insert(row);
        },
        13);
    add(
        "ByteOverflow",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // 256 in C is one past the byte range 0 to 255.
          Set(t, row, "C", std::int32_t{256});
          refusing();
          t.Insert(row);
        },
        6);
    add(
        "WrongValueCount",
        [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
          // One value short of the column count.
          row.pop_back();
          refusing();
          t.Insert(row);
        },
        5);
    add(
        "DeleteDeletedRow",
        [](mdb::Table& t, mdb::Row, const std::function<void()>& refusing) {
          // The first delete happens before the snapshot, so only the second delete of the same
          // address is judged.
          mdb::RowPointer at = FirstRow(t);
          t.Delete(at);
          refusing();
          t.Delete(at);
        },
        3167);
  }
  // Table2 with every column set to the same long non-ASCII text, refused with 3047; its valid row
  // fills only column 0.
  out.push_back({"Jet4RecordTooLarge", "testV2000.mdb", "Table2",
                 [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
                   for (auto& v : row) v = mdb::Text{"Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα"};
                   refusing();
                   t.Insert(row);
                 },
                 3047,
                 [](const mdb::Table& t) {
                   mdb::Row row = mdbtest::NullRow(t);
                   row[0] = mdb::Text{"k"};
                   return row;
                 }});
  out.push_back({"Jet4NullWhereRequiredPropertyIsSet", "fixedTextTestV2000.mdb", "users",
                 [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
                   Set(t, row, "c_user_name", mdb::Null{});
                   refusing();
                   t.Insert(row);
                 },
                 3314, UsersRow});
  // The copy is edited first so that column B no longer carries the null flag, making a Null there
  // a 3314 refusal.
  for (std::string sample : {"testV2000.mdb", "testV1997.mdb"}) {
    out.push_back(
        {(sample == "testV2000.mdb" ? "Jet4" : "Jet3") + std::string("NullInColumnWithoutNullFlag"),
         sample, "Table1",
         [](mdb::Table& t, mdb::Row row, const std::function<void()>& refusing) {
           Set(t, row, "B", mdb::Null{});
           refusing();
           t.Insert(row);
         },
         3314, Table1Row,
         [](mdbtest::WritableCopy& copy) { MakeColumnRequired(copy, "Table1", "B"); }});
  }
  return out;
}

class RowWriteRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(RowWriteRefusal, LeavesTheFileByteIdentical) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  const Refusal& r = GetParam();
  mdbtest::WritableCopy copy(r.sample);
  // prepare edits the file before any connection exists, so the definition is read with the change
  // already in it.
  if (r.prepare) r.prepare(copy);
  mdb::Database db = copy.Open();
  const std::set<std::string> findings = mdbtest::FindingLines(db);
  mdb::Table table = db.OpenTable(r.table);
  mdb::Row valid = r.valid(table);
  std::string before;
  std::vector<std::uint32_t> counters;
  // The callback records file and counters just before the refused step; if it is never called,
  // `before` stays empty and the assertion below stops the test.
  EXPECT_THAT(
      [&] {
        r.change(table, valid, [&] {
          before = copy.Bytes();
          counters = CountersOf(table.definition());
        });
      },
      testsupport::ThrowsFailure(r.number));
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(copy.Bytes() == before) << "the refused change altered the file";
  EXPECT_EQ(CountersOf(table.definition()), counters) << "the refused change kept its counters";
  // The table object is still in step with the file.
  const std::size_t rows = table.ReadAll().size();
  // Table1 and Table2 rows start with a text key; otherwise it is the users row, which needs a new
  // id and login.
  if (std::holds_alternative<mdb::Text>(valid[0])) {
    valid[0] = mdb::Text{"after the refusal"};
  } else {
    valid[0] = std::int32_t{8};  // users: ids and logins are unique
    valid[1] = mdb::Text{"second login"};
  }
  // This insert must succeed, which shows the refusal left the table object usable.
  table.Insert(valid);
  EXPECT_EQ(table.ReadAll().size(), rows + 1);
  EXPECT_EQ(mdbtest::NewFindings(db, findings), "");
}

// A database opened for reading refuses every change with 3027.
TEST(RowWriteRefusal, ReadOnlyDatabaseRefusesEveryChange) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  for (std::string sample : {"testV2000.mdb", "testV1997.mdb"}) {
    SCOPED_TRACE(sample);
    mdbtest::WritableCopy copy(sample);
    const std::string before = copy.Bytes();
    mdb::Database db = copy.Open(mdb::Access::kRead);
    mdb::Table table = db.OpenTable("Table1");
    const mdb::RowPointer first = FirstRow(table);
    // Insert, Update and Delete must each throw kReadOnly, and the file must stay byte for byte
    // the same.
    const std::vector<std::function<void()>> changes = {
        [&] { table.Insert(Table1Row(table)); },
        [&] { table.Update(first, Table1Row(table)); },
        [&] { table.Delete(first); },
    };
    for (const auto& change : changes) {
      EXPECT_THAT(change, testsupport::ThrowsFailure(platform::err::kReadOnly));
    }
    EXPECT_TRUE(copy.Bytes() == before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RowWriteRefusal, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// Row changes inside a larger operation of the caller's that is then
// dropped: nothing reaches the file and the table forgets them too.
TEST(RowWriteRefusal, ChangesOfADiscardedOuterOperationLeaveNoTrace) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("testV2000.mdb");
  mdb::Database db = copy.Open();
  mdb::Table table = db.OpenTable("Table3");
  const std::string before = copy.Bytes();
  const mdb::TableDefinition definition = table.definition();
  {
    // The scope ends at the closing brace with no commit in this test, so both inserts are
    // dropped.
    mdb::WriteScope outer(db.pager());
    table.Insert(mdbtest::NullRow(table));
    table.Insert(mdbtest::NullRow(table));
    // Inside the scope the table already counts its own two inserts.
    EXPECT_EQ(table.ReadAll().size(), definition.row_count + 2);
  }
  EXPECT_TRUE(copy.Bytes() == before);
  EXPECT_EQ(table.ReadAll().size(), definition.row_count);
  EXPECT_EQ(table.definition().row_count, definition.row_count);
  EXPECT_EQ(table.definition().next_autonumber, definition.next_autonumber);
  // The next number is the one the dropped inserts did not keep.
  const mdb::RowPointer at = table.Insert(mdbtest::NullRow(table));
  // The dropped inserts do not use up numbers: if the definition held 10, the new row gets 11.
  EXPECT_EQ(table.ReadRow(at)->at(0),
            mdb::Value{static_cast<std::int32_t>(definition.next_autonumber + 1)});
}

// A refused insert that had already taken the next autonumber gives it
// back: the table's counters are as before and the next row takes it.
TEST(RowWriteRefusal, ARefusedInsertKeepsNoAutonumber) {
  ORLIX_REQUIRE_DIR(testsupport::AccessDataDir());
  mdbtest::WritableCopy copy("testV2000.mdb");
  mdb::Database db = copy.Open();
  mdb::Table table = db.OpenTable("Table3");
  const std::vector<std::uint32_t> counters = CountersOf(table.definition());
  mdb::Row row = mdbtest::NullRow(table);
  const auto& columns = table.definition().columns;
  // The first text column of Table3; the test stops if there is none.
  const auto text = std::find_if(columns.begin(), columns.end(), [](const auto& column) {
    return column.type == mdb::ColumnType::kText;
  });
  ASSERT_NE(text, columns.end());
  // 300 characters must be refused with 3163.
  row[static_cast<std::size_t>(text - columns.begin())] = mdb::Text{std::string(300, 'x')};
  EXPECT_THAT([&] { table.Insert(row); }, testsupport::ThrowsFailure(3163));
  EXPECT_EQ(CountersOf(table.definition()), counters);
  const mdb::RowPointer at = table.Insert(mdbtest::NullRow(table));
  // The new row's number equals the counter after the insert, and the next line checks it rose by
  // exactly one from before the refusal, e.g. 10 to 11.
  EXPECT_EQ(table.ReadRow(at)->at(0),
            mdb::Value{static_cast<std::int32_t>(table.definition().next_autonumber)});
  EXPECT_EQ(table.definition().next_autonumber, counters[1] + 1);
}

}  // namespace
