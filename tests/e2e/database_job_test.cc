// The database job of whole runs: the built program on sample projects in
// temporary folders, checked by the rows it leaves, its logs, its message
// boxes and the consistency of both databases.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/project_tree.h"
#include "mdb/support/mdb_export.h"
#include "sample_project/sample_template.h"
#include "support/file_identity.h"
#include "support/require_mdbtools.h"
#include "support/test_names.h"

namespace {

using e2e::ProjectTree;
using e2e::ReportLine;
using e2e::Upper;
namespace fs = std::filesystem;

// The dozen rows of the sample template: variable name and part.
struct DozenRow {
  const char* name;
  int part;
};
// Parts 2 and 3 come first and part 1 last. Tests address rows by position: index 4 is Open_Time,
// index 7 is Nozzle_Mask and index 8 is Speed.
constexpr std::array<DozenRow, 12> kDozen{{{"Temp_Zone1", 2},
                                           {"Temp_Zone2", 2},
                                           {"Temp_Hose", 2},
                                           {"Pressure", 2},
                                           {"Open_Time", 3},
                                           {"Close_Time", 3},
                                           {"Bead_Length", 3},
                                           {"Nozzle_Mask", 3},
                                           {"Speed", 1},
                                           {"Delay", 1},
                                           {"Tank_Level", 1},
                                           {"Alarm_Mask", 1}}};

// The sample's patterns: part 1 machine + name, part 2 with "Glue", part 3
// with "Nozzle"; underscores for VisiWin 32, dots for VisiWin Studio.
std::string VarName(const std::string& machine, const std::string& name, int part, bool studio) {
  // Example: Line2, Bead_Length, part 3 gives Line2_Nozzle_Bead_Length, or
  // Line2.Nozzle.Bead_Length in the dotted form. Part 1 Speed gives Line2_Speed.
  const std::string sep = studio ? "." : "_";
  // Indexed by part, so only parts 1 to 3 are valid. Entries 0 and 1 add no infix.
  const char* infix[] = {"", "", "Glue", "Nozzle"};
  return machine + sep + (part > 1 ? infix[part] + sep : "") + name;
}

// Machine by machine: all twelve names of the first machine, then the next machine's, the order in
// which the rebuilt rows are expected.
std::vector<std::string> SampleVarNames(const std::vector<std::string>& machines, bool studio) {
  std::vector<std::string> names;
  for (const std::string& machine : machines) {
    for (const DozenRow& row : kDozen)
      names.push_back(VarName(machine, row.name, row.part, studio));
  }
  return names;
}

std::vector<std::string> Repeated(const std::string& text, std::size_t count) {
  return std::vector<std::string>(count, text);
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Inclusive at both ends: Numbers(1, 24) is "1" through "24", and Numbers(1, 0) is empty.
std::vector<std::string> Numbers(int first, int last) {
  std::vector<std::string> numbers;
  for (int i = first; i <= last; ++i) numbers.push_back(std::to_string(i));
  return numbers;
}

// CRLF-separated INI text with the machine count, the form switch and one [MachineN] section per
// machine named LineN. Two machines give Line1 and Line2.
std::string ProgramIni(int machines, bool studio) {
  std::string text = "[Project]\r\nNumberOfMachines=" + std::to_string(machines) +
                     "\r\nVWStudio=" + (studio ? "True" : "False") + "\r\n";
  for (int m = 1; m <= machines; ++m) {
    text += "[Machine" + std::to_string(m) + "]\r\nMachineName=Line" + std::to_string(m) + "\r\n";
  }
  return text;
}

constexpr char kPresets[] = "PRESET_DEFS";
constexpr char kProgramError[] = "Database-Error - Contact Administrator!";

class DatabaseJob : public ::testing::Test {
 protected:
  // The test is skipped, not failed, when the built program is unavailable.
  void SetUp() override {
    if (const auto missing = ProjectTree::MissingProgram()) GTEST_SKIP() << *missing;
  }

  // Sets one field of the PRESET_DEFS rows with the variable name.
  void SetField(const fs::path& db, const std::string& var_name, const std::string& field,
                mdb::Value value) {
    // Counts the matched rows, so a misspelled variable name fails the test instead of silently
    // changing nothing.
    int changed = 0;
    tree.ChangeRows(db, kPresets, [&](const std::vector<std::string>& columns, mdb::Row& row) {
      // An unknown column name gives columns.size(), one past the last column.
      const auto position = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                        columns.begin());
      };
      // Rows whose var_name is not a Text value, such as Null, are left alone.
      const auto* name = std::get_if<mdb::Text>(&row.at(position("var_name")));
      if (name == nullptr || name->utf8 != var_name) return false;
      row.at(position(field)) = value;
      ++changed;
      return true;
    });
    ASSERT_GT(changed, 0) << "no row " << var_name << " in " << db;
  }

  // Reads the rebuilt table from the source database, not from the OCX database.
  e2e::TableRows Presets() { return tree.ReadTable(tree.SourceDb(), kPresets); }

  // The one row of the rebuilt table with the variable name.
  std::string Field(const std::string& var_name, const std::string& field) {
    const e2e::TableRows rows = Presets();
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
      // Returns the first row with the name, even when several rows share it.
      if (rows.At(r, "var_name") == var_name) return rows.At(r, field);
    }
    ADD_FAILURE() << "no rebuilt row " << var_name;
    return "";
  }

  // No failure report, no box, nothing for the service-pack log.
  void ExpectNoReports() const {
    EXPECT_EQ(tree.ErrorLogText(), "");
    EXPECT_TRUE(tree.Boxes().empty());
    EXPECT_EQ(tree.ServicePackLogText(), "");
  }

  // Silent runs: no box, and one service-pack entry for each error-log line.
  void ExpectSilentReports() const {
    EXPECT_TRUE(tree.Boxes().empty());
    // Counts occurrences by searching again one character past each hit.
    const auto count = [](const std::string& text, const std::string& what) {
      std::size_t n = 0;
      for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    const std::string log = tree.ErrorLogText();
    // At least one error-log line must exist, so a silent run that logged nothing cannot pass.
    EXPECT_GT(count(log, "\r\n"), 0u);
    // Each CRLF-ended line of the error log must have exactly one fault entry in the service-pack
    // log.
    EXPECT_EQ(count(tree.ServicePackLogText(), "! Fault 316_Orlix_Config: Unexpected error!"),
              count(log, "\r\n"));
  }

  // The breaks are LF then CR, and the error log's path is upper-cased.
  std::string FatalBoxText() const {
    return "Unexpected error!\n\r" + std::string(kProgramError) + "\n\rError logged to \n\r" +
           Upper(tree.ErrorLog());
  }

  ProjectTree tree;
};

// --- First run, layout, times ------------------------------------------------

using testsupport::FileIdentity;

FileIdentity Identify(const fs::path& path) {
  return testsupport::IdentifyFile(path);
}

void SetLastWrite(const fs::path& path, std::int64_t seconds) {
  testsupport::SetLastWriteTime(path, seconds, 123456789);
}

TEST_F(DatabaseJob, FirstRunBuildsThePresetsAndCreatesTheOcxDatabase) {
  tree.WriteSample({});
  SetLastWrite(tree.SourceDb(), 1577880000);  // 2020-01-01
  const FileIdentity before = Identify(tree.SourceDb());
  // The content before the run, which must differ afterwards.
  const auto source_before = ProjectTree::ReadFile(tree.SourceDb());

  // In this file, exit status 0 is a run without failure reports, 1 a run that reported failures
  // and went on, and 2 a run the program ended early.
  EXPECT_EQ(tree.Run(), 0) << tree.Stderr();
  EXPECT_TRUE(tree.Boxes().empty());
  EXPECT_EQ(tree.ErrorLogText(), "");
  tree.ExpectFinishedJob();

  // Changed in place: same file, same birth and last-write time, new content.
  EXPECT_EQ(Identify(tree.SourceDb()), before);
  EXPECT_NE(ProjectTree::ReadFile(tree.SourceDb()), source_before);

  const e2e::TableRows rows = Presets();
  // Two machines times twelve template rows give IDs renumbered 1 to 24.
  EXPECT_EQ(rows.Column("ID"), Numbers(1, 24));
  EXPECT_EQ(rows.Column("machine_type"),
            Joined(Repeated("Glue unit Line1", 12), Repeated("Glue unit Line2", 12)));
  EXPECT_EQ(rows.Column("var_name"), SampleVarNames({"Line1", "Line2"}, false));
  // Row 0 is Line1's Temp_Zone1. Row 16 is Line2's Open_Time, whose text names no machine. Row 20
  // is Line2's Speed.
  EXPECT_EQ(rows.At(0, "text"), "Glue temperature zone 1 of Line1");
  EXPECT_EQ(rows.At(12 + 4, "text"), "Nozzle opening time");
  EXPECT_EQ(rows.At(12 + 8, "text"), "Line speed of Line2");
  // Row 3 is Line1's Pressure. The double is printed in its shortest form, 45.5.
  EXPECT_EQ(rows.At(3, "max"), "45.5");
  // Row 7 is Line1's Nozzle_Mask, a bit array whose unit is bits.
  EXPECT_EQ(rows.At(7, "isBitArray"), "True");
  EXPECT_EQ(rows.At(7, "unit"), "bits");

  // The layout is the template's: names, types and sizes, nothing else.
  const mdb::TableDefinition layout = tree.Definition(tree.SourceDb(), "Source_PRESET_DEFS");
  const mdb::TableDefinition presets = tree.Definition(tree.SourceDb(), kPresets);
  // Column by column and in order: same name, type and length, and none allows zero-length text.
  ASSERT_EQ(presets.columns.size(), layout.columns.size());
  for (std::size_t c = 0; c < layout.columns.size(); ++c) {
    EXPECT_EQ(presets.columns[c].name, layout.columns[c].name);
    EXPECT_EQ(presets.columns[c].type, layout.columns[c].type) << layout.columns[c].name;
    EXPECT_EQ(presets.columns[c].length, layout.columns[c].length) << layout.columns[c].name;
    EXPECT_FALSE(presets.columns[c].allow_zero_length) << layout.columns[c].name;
  }
  // The rebuilt table carries no indexes at all.
  EXPECT_TRUE(presets.logical_indexes.empty());

  // The CFG file gets an [Info] section whose first entry is S_Prog.
  EXPECT_NE(tree.Read("316_Orlix/316_Orlix.cfg").value_or("").find("[Info]\r\nS_Prog=2.0.0"),
            std::string::npos);
}

TEST_F(DatabaseJob, SecondRunTakesTheLimitValuesOver) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // The five limits get values that differ from the template's, so each taken-over value is
  // recognisable afterwards.
  SetField(tree.OcxDb(), "Line2_Speed", "abs_min", 5.5f);
  SetField(tree.OcxDb(), "Line2_Speed", "abs_max", 310.0f);
  SetField(tree.OcxDb(), "Line2_Speed", "min", 30.25);
  SetField(tree.OcxDb(), "Line2_Speed", "max", 275.0);
  SetField(tree.OcxDb(), "Line2_Speed", "pass", std::int16_t{7});
  // Fields other than the five limits are not taken over.
  SetField(tree.OcxDb(), "Line2_Speed", "text", mdb::Memo{"edited by hand"});
  // unit is also edited by hand and must come back as the template's m/min.
  SetField(tree.OcxDb(), "Line2_Speed", "unit", mdb::Text{"km/h"});
  SetLastWrite(tree.SourceDb(), 1577880000);
  const FileIdentity before = Identify(tree.SourceDb());

  // Silent and without failures, so neither log receives anything.
  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.ErrorLogText();
  EXPECT_EQ(tree.ErrorLogText(), "");
  EXPECT_EQ(tree.ServicePackLogText(), "");
  tree.ExpectFinishedJob();
  // The source database is again changed in place and keeps its identity.
  EXPECT_EQ(Identify(tree.SourceDb()), before);

  // 5.5f reads back as 5.5, and 310.0 and 275.0 as 310 and 275, each in its shortest text.
  EXPECT_EQ(Field("Line2_Speed", "abs_min"), "5.5");
  EXPECT_EQ(Field("Line2_Speed", "abs_max"), "310");
  EXPECT_EQ(Field("Line2_Speed", "min"), "30.25");
  EXPECT_EQ(Field("Line2_Speed", "max"), "275");
  EXPECT_EQ(Field("Line2_Speed", "pass"), "7");
  EXPECT_EQ(Field("Line2_Speed", "text"), "Line speed of Line2");
  EXPECT_EQ(Field("Line2_Speed", "unit"), "m/min");
  // The same row of the other machine keeps its template values.
  EXPECT_EQ(Field("Line1_Speed", "max"), "250");
  // The takeover writes into existing rows and adds or renumbers none.
  EXPECT_EQ(Presets().Column("ID"), Numbers(1, 24));
}

// mdbtools, a reader of its own, sees in the OCX database of a second run
// exactly the rows our engine reads, the taken-over limits included.
TEST_F(DatabaseJob, MdbtoolsReadsTheOcxDatabaseAsWritten) {
  // Skips the test when mdb-export is not installed.
  ORLIX_REQUIRE_MDBTOOLS(mdbtest::MdbExportAvailable(), "mdb-export");
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  SetField(tree.OcxDb(), "Line2_Speed", "max", 275.0);
  ASSERT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.ErrorLogText();

  const e2e::TableRows ours = tree.ReadTable(tree.OcxDb(), kPresets);
  const mdb::TableDefinition definition = tree.Definition(tree.OcxDb(), kPresets);
  const std::vector<mdbtest::CsvRow> theirs =
      mdbtest::ExportTable(ProjectTree::ReadFile(tree.OcxDb()).value_or(""), kPresets);
  // One CSV line per row, plus a header line holding the column names.
  ASSERT_EQ(theirs.size(), ours.rows.size() + 1) << "header line and one line per row";
  for (std::size_t c = 0; c < ours.columns.size(); ++c) {
    EXPECT_EQ(theirs[0].at(c).text, ours.columns[c]);
  }
  for (std::size_t r = 0; r < ours.rows.size(); ++r) {
    EXPECT_EQ(mdbtest::CompareRow(ours.rows[r], theirs[r + 1], definition), "") << "row " << r;
  }
  // Line2_Speed is the fourth row from the end, because Speed, Delay, Tank_Level and Alarm_Mask
  // close Line2's twelve.
  EXPECT_EQ(ours.At(ours.rows.size() - 4, "var_name"), "Line2_Speed");
  // The export's header sits at index 0, so our row n-4 is its line n-3.
  EXPECT_EQ(theirs[ours.rows.size() - 3].at(ours.Position("max")).text, "275");
}

// A unit of 15,000 generated rows: the table deleted and made anew on the
// second run spans hundreds of pages, all of which must be accounted for.
TEST_F(DatabaseJob, LargeUnitStaysConsistentAcrossRuns) {
  // 10 machines times 1500 template rows give 15,000 rows. Three additional fields are listed for
  // the unit.
  tree.WriteSample(
      {.machines = 10, .template_rows = 1500, .additional_fields = {"unit", "speed", "temp"}});
  ASSERT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.ErrorLogText();
  // Only Line7's row changes, so Line8's row of the same template entry still shows the template's
  // max.
  SetField(tree.OcxDb(), "Line7_Param_1000", "max", 777.0);

  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.ErrorLogText();
  ExpectNoReports();
  tree.ExpectFinishedJob();
  const e2e::TableRows rows = Presets();
  ASSERT_EQ(rows.rows.size(), 15000u);
  // The last row holds ID 15000 and the last machine's last template row.
  EXPECT_EQ(rows.At(14999, "ID"), "15000");
  EXPECT_EQ(rows.At(14999, "var_name"), "Line10_Nozzle_Param_1500");
  EXPECT_EQ(Field("Line7_Param_1000", "max"), "777");
  EXPECT_EQ(Field("Line8_Param_1000", "max"), "1000");
}

// --- Which machines get rows -------------------------------------------------

TEST_F(DatabaseJob, StandaloneRunServesTheMachinesOfTheForMachineEntries) {
  tree.WriteSample({.machines = 3});
  // In a standalone run the ForMachine entries choose machines 1 and 3, with True accepted in any
  // letter case. The ValidMachines entry does not decide the machines here.
  tree.Put("316_Orlix/316_Orlix.cfg",
           "[Project]\r\nValidMachines=Line2\r\nForMachine1=True\r\nForMachine3=true\r\n"
           "DataBaseAdditionalFields=unit\r\n");
  EXPECT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  const e2e::TableRows rows = Presets();
  // IDs run 1 to 24 across the two chosen machines, with no gap for machine 2.
  EXPECT_EQ(rows.Column("ID"), Numbers(1, 24));
  EXPECT_EQ(rows.Column("var_name"), SampleVarNames({"Line1", "Line3"}, false));
  ExpectNoReports();
  tree.ExpectFinishedJob();
}

struct IntegratedCase {
  const char* name;
  const char* valid_machines;
  bool machine_copy;
  std::vector<std::string> machines;  // that get rows
};

// gtest prints a parameter through this, so failures show the case name instead of raw bytes.
void PrintTo(const IntegratedCase& c, std::ostream* os) {
  *os << c.name;
}

// Each case runs in its own fixture with a fresh project tree.
class IntegratedRun : public DatabaseJob, public ::testing::WithParamInterface<IntegratedCase> {};

TEST_P(IntegratedRun, ValidMachinesAndMachineCopy) {
  const IntegratedCase& c = GetParam();
  tree.WriteSample({.machines = 3});
  // The first run makes the previous OCX result.
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // The program INI of integrated mode asks for the other form in vain.
  fs::create_directories(tree.root() / "SaveAndRestore" / "parameter");
  tree.Put("SaveAndRestore/parameter/program.ini", ProgramIni(3, true));
  // 201 in the OCX database and 202 in the machine copy: the expected max shows which of the two
  // was taken over.
  SetField(tree.OcxDb(), "Line2_Speed", "max", 201.0);
  if (c.machine_copy) {
    // The machine copy starts as a file copy of the OCX database.
    fs::copy_file(tree.OcxDb(), tree.MachineCopy());
    SetField(tree.MachineCopy(), "Line2_Speed", "max", 202.0);
  }
  // ValidMachines is matched in any letter case ("line2"). It takes a comma list, and "All" stands
  // for every machine. An empty entry chooses no machine.
  tree.Put("316_Orlix/316_Orlix.cfg", std::string("[Project]\r\nValidMachines=") +
                                          c.valid_machines +
                                          "\r\nDataBaseAdditionalFields=unit\r\n");
  fs::create_directories(tree.root() / "logs");

  // No file named CFG.LOG may appear for the lower-case /LOGFILE path.
  EXPECT_EQ(tree.Run("/EXTERNAL=KV9CFG /LOGFILE=" + (tree.root() / "logs" / "cfg.log").string()),
            0);
  EXPECT_FALSE(tree.Read("logs/CFG.LOG").has_value());
  const auto boxes = tree.Boxes();
  // With a machine copy no box appears. Without one, a single information box (flags 64) answered
  // OK says the file was not found in the template.
  if (c.machine_copy) {
    EXPECT_TRUE(boxes.empty());
  } else {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]["title"], "316_Orlix_Config");
    EXPECT_EQ(boxes[0]["flags"], 64);
    EXPECT_EQ(boxes[0]["answer"], "ok");
    EXPECT_EQ(boxes[0]["text"],
              "Konnte die Datei:\"316_Orlix.mdb\" in der Vorlage nicht finden!\r\n\r\n"
              "Ist das Bild in der Vorlage noch nicht vorhanden (also neu)?\r\n"
              "Dann ist diese Meldung v\xC3\xB6llig normal und es wird eine neue Datei mit den "
              "Standardwerten erzeugt.");
  }
  tree.ExpectFinishedJob();
  // Integrated runs write the VisiWin 32 form whatever the program INI says.
  const e2e::TableRows rows = Presets();
  EXPECT_EQ(rows.Column("var_name"), SampleVarNames(c.machines, false));
  // Twelve IDs per chosen machine. With no machine chosen, the range 1 to 0 is empty.
  EXPECT_EQ(rows.Column("ID"), Numbers(1, static_cast<int>(12 * c.machines.size())));
  // Only cases that choose Line2 check the taken-over max.
  if (std::find(c.machines.begin(), c.machines.end(), "Line2") != c.machines.end()) {
    EXPECT_EQ(Field("Line2_Speed", "max"), c.machine_copy ? "202" : "201");
  }
}

// NoneListed expects no rows at all even though a machine copy exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegratedRun,
    ::testing::Values(IntegratedCase{"OneMachineWithCopy", "line2", true, {"Line2"}},
                      IntegratedCase{"OneMachineWithoutCopy", "line2", false, {"Line2"}},
                      IntegratedCase{"AllWithCopy", "All", true, {"Line1", "Line2", "Line3"}},
                      IntegratedCase{"TwoListed", "Line3,Line1", false, {"Line1", "Line3"}},
                      IntegratedCase{"NoneListed", "", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Name forms and the legacy category field ------------------------------

class NameFormSwitch : public DatabaseJob, public ::testing::WithParamInterface<bool> {};

TEST_P(NameFormSwitch, PreviousNamesAreBroughtToTheNewFormAndMatch) {
  // true starts in the dotted form and switches to underscores; false goes the other way.
  const bool first_studio = GetParam();
  tree.WriteSample({.studio = first_studio});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // Limits are set under names in the first form. The second run must find them again under the
  // converted names.
  SetField(tree.OcxDb(), VarName("Line1", "Speed", 1, first_studio), "max", 260.0);
  SetField(tree.OcxDb(), VarName("Line2", "Bead_Length", 3, first_studio), "min", 75.0);
  // The program INI flips the form for the second run.
  tree.Put("parameter/Program.ini", ProgramIni(2, !first_studio));

  EXPECT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  ExpectNoReports();
  EXPECT_EQ(Presets().Column("var_name"), SampleVarNames({"Line1", "Line2"}, !first_studio));
  EXPECT_EQ(Field(VarName("Line1", "Speed", 1, !first_studio), "max"), "260");
  EXPECT_EQ(Field(VarName("Line2", "Bead_Length", 3, !first_studio), "min"), "75");
  tree.ExpectFinishedJob();
}

INSTANTIATE_TEST_SUITE_P(Directions, NameFormSwitch, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StudioTo32" : "32ToStudio"; });

TEST_F(DatabaseJob, LegacyCategorieFieldIsRenamedAndItsRowsMatch) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // The OCX table's category column gets its older name with a capital C. The takeover's snapshot
  // compares field names upper-cased.
  tree.RenameColumn(tree.OcxDb(), kPresets, "category_id", "Categorie");
  SetField(tree.OcxDb(), "Line1_Glue_Pressure", "max", 50.0);

  EXPECT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  ExpectNoReports();
  EXPECT_EQ(Field("Line1_Glue_Pressure", "max"), "50");
  // The rebuilt table uses category_id again, with the template's value 1 in its first row.
  EXPECT_EQ(Presets().At(0, "category_id"), "1");
  tree.ExpectFinishedJob();
}

// --- Additional fields and the takeover's warning and aborts -----------------

// A unit whose template has the given additional fields and whose CFG file
// has the given DataBaseAdditionalFields entry (none for nullptr); one run
// made the previous result, in which a limit was then changed.
void PrepareSecondRun(ProjectTree& tree, const std::vector<std::string>& template_fields,
                      const char* entry) {
  // The first run is silent and must leave an empty service-pack log, so only the second run can
  // raise the warning.
  tree.WriteSample({.additional_fields = template_fields});
  std::string cfg = "[Project]\r\nForMachine1=True\r\nForMachine2=True\r\n";
  // nullptr leaves the entry out. Both runs read this same CFG file.
  if (entry != nullptr) cfg += std::string("DataBaseAdditionalFields=") + entry + "\r\n";
  tree.Put("316_Orlix/316_Orlix.cfg", cfg);
  ASSERT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.ErrorLogText();
  ASSERT_EQ(tree.ServicePackLogText(), "");
}

struct AbortCase {
  const char* name;
  std::vector<std::string> template_fields;
  const char* entry;
  bool silent;
  const char* missing_field;  // as the conflict text shows it; nullptr: no abort
};

void PrintTo(const AbortCase& c, std::ostream* os) {
  *os << c.name;
}

class AdditionalFields : public DatabaseJob, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AdditionalFields, AreRequiredInTheRebuiltTableButNotTakenOver) {
  const AbortCase& c = GetParam();
  PrepareSecondRun(tree, c.template_fields, c.entry);
  // max is one of the five limits and is taken over. unit is not, and must show the template's ms
  // again.
  SetField(tree.OcxDb(), "Line1_Nozzle_Open_Time", "max", 66.0);
  SetField(tree.OcxDb(), "Line1_Nozzle_Open_Time", "unit", mdb::Text{"s"});
  const auto ocx_before = ProjectTree::ReadFile(tree.OcxDb());

  // The reply yes answers any box the run asks.
  const int status = tree.Run(c.silent ? "/EXTERNAL=SILENT" : "", "yes");
  // The source database must show no consistency findings, even when the run is aborted.
  EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
  if (c.missing_field == nullptr) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tree.ErrorLogText(), "");
    EXPECT_TRUE(tree.Boxes().empty());
    EXPECT_EQ(Field("Line1_Nozzle_Open_Time", "max"), "66");
    EXPECT_EQ(Field("Line1_Nozzle_Open_Time", "unit"), "ms");
    tree.ExpectFinishedJob();
    return;
  }
  // Status 2: the abort ends the program.
  EXPECT_EQ(status, 2);
  // The conflict text comes first, then the fatal report's line for TakeoverMachineCopyMDBData
  // with error 9999.
  EXPECT_EQ(tree.ErrorLogText(),
            std::string("Conflict while attempting to extend database!Configurationsfile "
                        "\"316_ORLIX.CFG\", demanded field \"") +
                c.missing_field +
                "\"missing in machinecopy-database\n\rConfiguration of \"316_ORLIX\" aborted.\r\n" +
                ReportLine("TakeoverMachineCopyMDBData", 9999, kProgramError));
  // Silent runs send the fatal report to the service-pack log. Otherwise there is one fatal box,
  // flags 16, answered OK.
  if (c.silent) {
    EXPECT_TRUE(tree.Boxes().empty());
    EXPECT_EQ(tree.ServicePackLogText(), "! Fault 316_Orlix_Config: " + FatalBoxText() + "\r\n");
  } else {
    const auto boxes = tree.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0],
        nlohmann::json(
            {{"title", "Fatal error"}, {"flags", 16}, {"text", FatalBoxText()}, {"answer", "ok"}}));
  }
  // The run ended before the copy: the previous result is as it was.
  EXPECT_EQ(ProjectTree::ReadFile(tree.OcxDb()), ocx_before);
  EXPECT_EQ(tree.Findings(tree.OcxDb()), std::vector<std::string>{});
}

// Field names compare exactly. The blank after the comma stays part of " speed", and "Unit" does
// not match "unit". The conflict text shows the listed name upper-cased.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdditionalFields,
    ::testing::Values(AbortCase{"Listed", {"unit", "speed"}, "unit,speed", false, nullptr},
                      AbortCase{"ListedSilent", {"unit", "speed"}, "unit,speed", true, nullptr},
                      AbortCase{"Missing", {"unit"}, "unit,temp", false, "TEMP"},
                      AbortCase{"MissingSilent", {"unit"}, "unit,temp", true, "TEMP"},
                      AbortCase{
                          "BlankAfterComma", {"unit", "speed"}, "unit, speed", false, " SPEED"},
                      AbortCase{"OtherLetterCase", {"unit"}, "Unit", false, "UNIT"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WarningCase {
  // warned: the warning is expected. ends: the reply No ends the run.
  const char* name;
  std::vector<std::string> template_fields;
  bool silent;
  const char* answers;
  bool warned;
  bool ends;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

class MissingEntryWarning : public DatabaseJob,
                            public ::testing::WithParamInterface<WarningCase> {};

// The box form: the five pieces separated by LF CR.
constexpr char kWarningBox[] =
    "WARNING!\n\rMachinecopy contains data in fields that won't be taken over!\n\r"
    "Configurationfile \"316_ORLIX.CFG\", missing entry \"DataBaseAdditionalFields \"\n\r"
    "If you continue now this data will be lost.\n\rContinue?";
// The log form: the same pieces joined directly.
constexpr char kWarningLog[] =
    "WARNING!Machinecopy contains data in fields that won't be taken over!"
    "Configurationfile \"316_ORLIX.CFG\", missing entry \"DataBaseAdditionalFields \""
    "If you continue now this data will be lost.Continue?";

TEST_P(MissingEntryWarning, MoreThanFifteenFieldsWithoutTheCfgEntry) {
  const WarningCase& c = GetParam();
  // nullptr: the CFG file has no DataBaseAdditionalFields entry.
  PrepareSecondRun(tree, c.template_fields, nullptr);
  // A limit that must reach the rebuilt table whenever the run goes on.
  SetField(tree.OcxDb(), "Line2_Tank_Level", "min", 12.0);

  // c.answers is the reply given to the warning box, if one is asked.
  const int status = tree.Run(c.silent ? "/EXTERNAL=SILENT" : "", c.answers);
  std::vector<nlohmann::json> expected_boxes;
  // Flags 308 are Yes/No (4) plus the warning icon (48) plus the second button as default (256).
  if (c.warned && !c.silent) {
    expected_boxes.push_back({{"title", "316_Orlix_Config"},
                              {"flags", 308},
                              {"text", kWarningBox},
                              {"answer", c.ends ? "no" : "yes"}});
  }
  // A No ends the run, so the fatal box follows the warning box.
  if (c.ends) {
    expected_boxes.push_back(
        {{"title", "Fatal error"}, {"flags", 16}, {"text", FatalBoxText()}, {"answer", "ok"}});
  }
  EXPECT_EQ(tree.Boxes(), expected_boxes);
  // Only a silent run that warns writes the warning, in its joined log form.
  EXPECT_EQ(
      tree.ServicePackLogText(),
      c.warned && c.silent ? std::string("! Fault 316_Orlix_Config: ") + kWarningLog + "\r\n" : "");
  if (c.ends) {
    EXPECT_EQ(status, 2);
    // The restart hint names the program inside this tree, upper-cased.
    EXPECT_EQ(tree.ErrorLogText(),
              "316_Orlix_Config :Database-Error - Contact Administrator! Configurationprogram "
              "\"316_ORLIX\" terminated. Please check Configuration in \"316_ORLIX.CFG\" Restart " +
                  Upper(e2e::ProgramInTree(tree.root())) + "!\r\n" +
                  ReportLine("TakeoverMachineCopyMDBData", 9999, kProgramError));
    EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
    EXPECT_EQ(tree.Findings(tree.OcxDb()), std::vector<std::string>{});
    return;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tree.ErrorLogText(), "");
  EXPECT_EQ(Field("Line2_Tank_Level", "min"), "12");
  tree.ExpectFinishedJob();
}

// FifteenFields: with no additional fields in the template, the previous table is not over the
// limit, so there is no warning and no box.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingEntryWarning,
    ::testing::Values(WarningCase{"AnsweredYes", {"unit"}, false, "yes", true, false},
                      WarningCase{"AnsweredNo", {"unit"}, false, "no", true, true},
                      WarningCase{"Silent", {"unit"}, true, "", true, false},
                      WarningCase{"FifteenFields", {}, false, "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Templates -----------------------------------------------------------------

// The source database of a one-machine unit without additional fields whose
// template rows are the sample's first rows, changed by `edit`.
void WriteOneMachineTemplate(ProjectTree& tree, int rows,
                             const std::function<void(std::vector<mdb::Row>&)>& edit) {
  // Takes the sample template's first rows, lets edit change them, then writes the source database
  // with the sample's patterns and columns.
  std::vector<mdb::Row> template_rows = sample_project::SampleTemplateRows(rows, {});
  edit(template_rows);
  tree.WriteSource({sample_project::SamplePatterns(), sample_project::SamplePresetColumns({}),
                    std::move(template_rows)});
}

// That unit's whole project.
void WriteOneMachineUnit(ProjectTree& tree, int rows,
                         const std::function<void(std::vector<mdb::Row>&)>& edit) {
  // One machine and no additional fields. The sample's source database is then replaced by the
  // edited template.
  tree.WriteSample({.machines = 1, .additional_fields = {}});
  WriteOneMachineTemplate(tree, rows, edit);
}

// Positions in a template row: ID first, part fourth.
const std::size_t kIdColumn = 0;
const std::size_t kPartColumn = 3;

TEST_F(DatabaseJob, TemplateRowsAreTakenInAscendingIdAndNumberedAfresh) {
  WriteOneMachineUnit(tree, 3, [](std::vector<mdb::Row>& rows) {
    // IDs 10, 5, 7 are read back as 5, 7, 10. That order gives Temp_Zone2, Temp_Hose, Temp_Zone1,
    // and the rebuilt IDs restart at 1.
    rows[0][kIdColumn] = std::int32_t{10};
    rows[1][kIdColumn] = std::int32_t{5};
    rows[2][kIdColumn] = std::int32_t{7};
  });
  EXPECT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  ExpectNoReports();
  const e2e::TableRows rows = Presets();
  EXPECT_EQ(rows.Column("ID"), Numbers(1, 3));
  EXPECT_EQ(rows.Column("var_name"),
            (std::vector<std::string>{"Line1_Glue_Temp_Zone2", "Line1_Glue_Temp_Hose",
                                      "Line1_Glue_Temp_Zone1"}));
  tree.ExpectFinishedJob();
}

TEST_F(DatabaseJob, DuplicateMatchesGiveTheValuesToTheFirstRebuiltRowOnly) {
  WriteOneMachineUnit(tree, 2, [](std::vector<mdb::Row>& rows) {
    // Two template rows that differ only in ID give two rebuilt rows with the same match key.
    rows[1] = rows[0];
    rows[1][kIdColumn] = std::int32_t{2};
  });
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  tree.ChangeRows(tree.OcxDb(), kPresets, [](const std::vector<std::string>&, mdb::Row& row) {
    const std::int32_t id = std::get<std::int32_t>(row[kIdColumn]);
    // ID 1 gets 111 and ID 2 gets 222, so the order of the writes shows in the result.
    row[13] = id == 1 ? 111.0 : 222.0;  // max
    return true;
  });

  EXPECT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  ExpectNoReports();
  // Both previous rows match both rebuilt rows; each writes the first.
  EXPECT_EQ(Presets().Column("max"), (std::vector<std::string>{"222", "180"}));
  tree.ExpectFinishedJob();
}

class PartOutsideTheRange : public DatabaseJob, public ::testing::WithParamInterface<bool> {};

TEST_P(PartOutsideTheRange, IsReportedForEachRowAndTheRunGoesOn) {
  const bool silent = GetParam();
  WriteOneMachineUnit(tree, 3, [](std::vector<mdb::Row>& rows) {
    // Part 51 is above the last part, 50, and part 0 is below the first.
    rows[1][kPartColumn] = std::int16_t{51};
    rows[2][kPartColumn] = std::int16_t{0};
  });
  // Four yes replies, one for each resume box.
  EXPECT_EQ(tree.Run(silent ? "/EXTERNAL=SILENT" : "", "yes,yes,yes,yes"), 1);
  // One report per row and name form.
  const std::string head = "Fehler in 316_Orlix / 316_Orlix_Config / CreateRecordSets (Nr. 9) :";
  std::istringstream log(tree.ErrorLogText());
  std::vector<std::string> parts;
  for (std::string line; std::getline(log, line);) {
    EXPECT_TRUE(line.starts_with(head)) << line;
    // Skips ": " and takes seven characters, so "part 0" carries the blank that follows it.
    parts.push_back(line.substr(line.find(": part ") + 2, 7));
  }
  // Two bad rows times two name forms give four reports, with each row's two reports together.
  EXPECT_EQ(parts, (std::vector<std::string>{"part 51", "part 51", "part 0 ", "part 0 "}));
  if (silent) ExpectSilentReports();
  const auto boxes = tree.Boxes();
  EXPECT_EQ(boxes.size(), silent ? 0u : 4u);
  for (const auto& box : boxes) {
    // Flags 20 are Yes/No (4) with the stop icon (16): the resume question.
    EXPECT_EQ(box["flags"], 20);
    EXPECT_EQ(box["answer"], "yes");
  }
  // A name that could not be built keeps the one built before.
  EXPECT_EQ(Presets().Column("var_name"), Repeated("Line1_Glue_Temp_Zone1", 3));
  // The part values are written as the template gave them, even outside the range.
  EXPECT_EQ(Presets().Column("part"), (std::vector<std::string>{"2", "51", "0"}));
  tree.ExpectFinishedJob();
}

INSTANTIATE_TEST_SUITE_P(Modes, PartOutsideTheRange, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Silent" : "Standalone"; });

TEST_F(DatabaseJob, TemplateOfMoreThan32767RowsIsAnOverflow) {
  // 32768 rows are one more than a 16-bit count holds.
  WriteOneMachineUnit(tree, 32768, [](std::vector<mdb::Row>&) {});
  // Error 6 from CreateRecordSets. No rows are generated.
  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 1);
  const std::string log = tree.ErrorLogText();
  EXPECT_TRUE(
      log.starts_with("Fehler in 316_Orlix / 316_Orlix_Config / CreateRecordSets (Nr. 6) :"))
      << log;
  // The first CRLF ends the whole log, so there is a single report.
  EXPECT_EQ(log.find("\r\n") + 2, log.size()) << log;
  ExpectSilentReports();
  EXPECT_TRUE(Presets().rows.empty());
  tree.ExpectFinishedJob();
}

// A failure that stops the rebuild before its first row leaves PRESET_DEFS
// empty; copied over an OCX database whose PRESET_DEFS has rows it would
// throw the operator's limit values away. The OCX database stays as it was,
// the error log says why after the failure's own report, and a later sound
// run still takes the values over.
struct StoppedRebuildCase {
  const char* name;
  std::function<void(ProjectTree&)> break_template;
  int reports;  // failure reports before the line of the kept result
};

void PrintTo(const StoppedRebuildCase& c, std::ostream* os) {
  *os << c.name;
}

class StoppedRebuild : public DatabaseJob,
                       public ::testing::WithParamInterface<StoppedRebuildCase> {};

TEST_P(StoppedRebuild, KeepsTheOcxDatabaseWithTheOperatorsValues) {
  WriteOneMachineUnit(tree, 12, [](std::vector<mdb::Row>&) {});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  SetField(tree.OcxDb(), "Line1_Delay", "max", 150.0);
  const auto ocx_before = ProjectTree::ReadFile(tree.OcxDb());
  // Breaks the template after a sound first run. WriteOneMachineTemplate below repairs it.
  GetParam().break_template(tree);

  // Status 1, and the OCX database stays the same byte for byte.
  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 1) << tree.Stderr();
  EXPECT_EQ(ProjectTree::ReadFile(tree.OcxDb()), ocx_before);
  EXPECT_TRUE(Presets().rows.empty());
  const std::string log = tree.ErrorLogText();
  std::vector<std::string> lines;
  // Splits on CRLF. Text after the last CRLF is not collected.
  for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(log.substr(at, end - at));
  }
  // The failure reports plus one closing line about the kept result.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(GetParam().reports) + 1) << log;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with("Fehler in 316_Orlix / ")) << lines[i];
    EXPECT_NE(lines[i].find(" / CreateRecordSets (Nr. "), std::string::npos) << lines[i];
  }
  // Windows-1252 on disk: "unver\xE4ndert".
  EXPECT_EQ(lines.back(),
            "Keine Kopie in 316_Orlix / WorkOnMDB :PRESET_DEFS nach Fehler ohne Zeilen, "
            "316_Orlix.mdb bleibt unver\xE4ndert");
  EXPECT_TRUE(tree.Boxes().empty());
  EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
  EXPECT_EQ(tree.Findings(tree.OcxDb()), std::vector<std::string>{});

  // A sound template again: the third run takes 150 over from the kept OCX database.
  WriteOneMachineTemplate(tree, 12, [](std::vector<mdb::Row>&) {});
  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.Stderr();
  EXPECT_EQ(Field("Line1_Delay", "max"), "150");
  tree.ExpectFinishedJob();
}

INSTANTIATE_TEST_SUITE_P(Failures, StoppedRebuild,
                         ::testing::Values(
                             // The 16-bit row count overflows: reported once, no row generated.
                             StoppedRebuildCase{"TemplateCountOverflows",
                                                [](ProjectTree& tree) {
                                                  WriteOneMachineTemplate(
                                                      tree, 32768, [](std::vector<mdb::Row>&) {});
                                                },
                                                1},
                             // The template query cannot be opened (its ORDER BY field is gone):
                             // the query and the count of its rows fail.
                             StoppedRebuildCase{"TemplateTableUnreadable",
                                                [](ProjectTree& tree) {
                                                  tree.RenameColumn(tree.SourceDb(),
                                                                    "Source_PRESET_DEFS", "ID",
                                                                    "Nr");
                                                },
                                                2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Files that cannot be written ------------------------------------------

TEST_F(DatabaseJob, ReadOnlySourceDatabaseIsReportedAndStaysAsItWas) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // Read-only for everyone, so the in-place change of the source fails.
  fs::permissions(tree.SourceDb(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto source_before = ProjectTree::ReadFile(tree.SourceDb());
  const FileIdentity identity_before = Identify(tree.SourceDb());

  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 1);
  const std::string log = tree.ErrorLogText();
  const std::string first_line = log.substr(0, log.find("\r\n"));
  EXPECT_TRUE(first_line.starts_with("Fehler in 316_Orlix / ")) << first_line;
  // The first report comes from WorkOnMDB with number 3027.
  EXPECT_NE(first_line.find(" / WorkOnMDB (Nr. 3027) :"), std::string::npos) << log;
  ExpectSilentReports();
  EXPECT_EQ(ProjectTree::ReadFile(tree.SourceDb()), source_before);
  // Neither the content nor the identity changes.
  EXPECT_EQ(Identify(tree.SourceDb()), identity_before);
  tree.ExpectFinishedJob();
}

TEST_F(DatabaseJob, FailedCopyLeavesTheOcxDatabaseAsItWas) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  SetField(tree.OcxDb(), "Line1_Delay", "max", 150.0);
  // The OCX database cannot be replaced, so the copy fails while the rebuild in the source
  // succeeds.
  fs::permissions(tree.OcxDb(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto ocx_before = ProjectTree::ReadFile(tree.OcxDb());

  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 1);
  const std::string log = tree.ErrorLogText();
  EXPECT_TRUE(log.starts_with("Fehler in 316_Orlix / ")) << log;
  EXPECT_NE(log.find(" / WorkOnMDB (Nr. 70) :"), std::string::npos) << log;
  // A single line: the failed copy is the only report.
  EXPECT_EQ(log.find("\r\n") + 2, log.size()) << log;
  ExpectSilentReports();
  EXPECT_EQ(ProjectTree::ReadFile(tree.OcxDb()), ocx_before);
  // The rebuild itself went through, and no temporary file was left behind.
  EXPECT_EQ(Field("Line1_Delay", "max"), "150");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(tree.root() / "316_Orlix")) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files,
            (std::vector<std::string>{"316_Orlix.cfg", "316_Orlix.mdb", "316_Orlix_Source.mdb"}));
  EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
}

// An error log that cannot be written (here a read-only file) does not hide
// the failures: each report still reaches the user with the reason it was
// not logged, the write's own failure goes to standard error, and the run
// goes on to its normal end.
class UnwritableErrorLog : public DatabaseJob, public ::testing::WithParamInterface<bool> {};

TEST_P(UnwritableErrorLog, ReportsStillReachTheUserAndTheRunGoesOn) {
  const bool silent = GetParam();
  WriteOneMachineUnit(tree, 2,
                      [](std::vector<mdb::Row>& rows) { rows[1][kPartColumn] = std::int16_t{51}; });
  // An empty, read-only error log, so every log write fails.
  tree.Put("KV9cfglog.txt", "");
  fs::permissions(tree.ErrorLog(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Two yes replies for the standalone run's two resume boxes. Status 1, because failures were
  // reported.
  EXPECT_EQ(tree.Run(silent ? "/EXTERNAL=SILENT" : "", "yes,yes"), 1) << tree.Stderr();
  // The write's failure text, quoting the log's path.
  const std::string refused = "'" + tree.ErrorLog().string() + "' is read-only";
  const std::string description = "Subscript out of range: part 51 is not 1 to 50";
  // The report carries "Error not logged" and the reason in place of the log path.
  const std::string report =
      "Unexpected error!\n\r" + description + "\n\rError not logged: " + refused;
  // One report per name form.
  std::string standard_error;
  std::string service_pack;
  std::vector<nlohmann::json> boxes;
  for (int i = 0; i < 2; ++i) {
    // Each report first puts the log write's own run-time error 70 on standard error.
    standard_error += "316_Orlix_Config: run-time error 70 (FileSystem): " + refused + "\n";
    if (silent) {
      // Silent runs also echo the fault to standard error with LF breaks, and to the service-pack
      // log with LF CR breaks.
      standard_error += "! Fault 316_Orlix_Config: Unexpected error!\n" + description +
                        "\nError not logged: " + refused + "\n";
      service_pack += "! Fault 316_Orlix_Config: " + report + "\r\n";
    } else {
      boxes.push_back({{"title", "Unexpected error"},
                       {"flags", 20},
                       {"text", report + "\n\rResume?"},
                       {"answer", "yes"}});
    }
  }
  EXPECT_EQ(tree.Stderr(), standard_error);
  EXPECT_EQ(tree.ServicePackLogText(), service_pack);
  EXPECT_EQ(tree.Boxes(), boxes);
  // Nothing reached the read-only log.
  EXPECT_EQ(tree.ErrorLogText(), "");
  // The out-of-range part is still written: the run went on to its end.
  EXPECT_EQ(Presets().Column("part"), (std::vector<std::string>{"2", "51"}));
  tree.ExpectFinishedJob();
}

INSTANTIATE_TEST_SUITE_P(Modes, UnwritableErrorLog, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Silent" : "Standalone"; });

// The temporary file of a copy over the OCX database that a killed run never
// finished is removed by the next run when it copies; files that only look
// alike stay.
TEST_F(DatabaseJob, TemporaryFileOfAnUnfinishedCopyIsRemovedByTheNextRun) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  // A leftover in the temporary-file form: a leading dot, the OCX file name, ".tmp-" and three
  // dash-separated numbers, filled with 64 KiB.
  tree.Put("316_Orlix/.316_Orlix.mdb.tmp-4242-123456-0", std::string(65536, 'x'));
  // Each name differs from that form: a word after ".tmp-", another database's name, or no leading
  // dot.
  const std::vector<std::string> alike = {".316_Orlix.mdb.tmp-old",
                                          ".316_Orlix_Source.mdb.tmp-7-7-0", "316_Orlix.mdb.tmp-1"};
  for (const std::string& name : alike) tree.Put("316_Orlix/" + name, "keep");

  EXPECT_EQ(tree.Run("/EXTERNAL=SILENT"), 0) << tree.Stderr();
  ExpectNoReports();
  tree.ExpectFinishedJob();
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(tree.root() / "316_Orlix")) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // Only the leftover is gone; the look-alikes and the project files remain.
  EXPECT_EQ(files, (std::vector<std::string>{
                       ".316_Orlix.mdb.tmp-old", ".316_Orlix_Source.mdb.tmp-7-7-0", "316_Orlix.cfg",
                       "316_Orlix.mdb", "316_Orlix.mdb.tmp-1", "316_Orlix_Source.mdb"}));
}

// A close request granted in the middle of the rebuild ends the run before
// the copy: the previous result stays as it was, both files stay sound.
class ClosedDuringTheRebuild : public DatabaseJob, public ::testing::WithParamInterface<int> {};

TEST_P(ClosedDuringTheRebuild, LeavesTheOcxDatabaseAsItWas) {
  tree.WriteSample({});
  ASSERT_EQ(tree.Run(), 0) << tree.ErrorLogText();
  SetField(tree.OcxDb(), "Line1_Delay", "max", 150.0);
  const auto ocx_before = ProjectTree::ReadFile(tree.OcxDb());

  // GetParam() is the poll at which the close request comes. yes confirms it, and status 2 is the
  // run the program ended.
  EXPECT_EQ(tree.Run("", "yes", GetParam()), 2);
  const auto boxes = tree.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The only box is the close confirmation.
  EXPECT_EQ(boxes[0]["title"], "Cancel?");
  // The run ended before the copy, so the OCX database is unchanged byte for byte.
  EXPECT_EQ(ProjectTree::ReadFile(tree.OcxDb()), ocx_before);
  EXPECT_EQ(tree.Findings(tree.SourceDb()), std::vector<std::string>{});
  EXPECT_EQ(tree.Findings(tree.OcxDb()), std::vector<std::string>{});
}

// Polls while the template is read, while rows are generated, in the takeover.
INSTANTIATE_TEST_SUITE_P(Polls, ClosedDuringTheRebuild, ::testing::Values(20, 300, 700),
                         [](const auto& info) { return "Poll" + std::to_string(info.param); });

}  // namespace
