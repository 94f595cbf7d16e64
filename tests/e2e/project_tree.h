#pragma once
// A unit's HMI project in a temporary folder, on which the built program is
// run as a process:
//
//   <root>/Bin/316_Orlix_Config            copy of the built program
//   <root>/parameter/Program.ini, kv9configuration.ini
//   <root>/316_Orlix/316_Orlix.cfg, 316_Orlix_Source.mdb, 316_Orlix.mdb
//   <root>/SaveAndRestore/316_Orlix/316_Orlix.mdb    (machine copy)
//
// and what a run leaves: exit status, error log, service-pack log, the
// transcript of its message boxes, the tables of its databases.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mdb/base/value.h"
#include "mdb/table/table_definition.h"
#include "platform/env.h"
#include "sample_project/sample_project.h"
#include "sample_project/template_database.h"
#include "support/temp_folder.h"

namespace e2e {

namespace fs = std::filesystem;

// The rows of one table, values shown as the program joins them into texts.
struct TableRows {
  std::vector<std::string> columns;
  std::vector<mdb::Row> rows;

  std::size_t Position(const std::string& column) const;  // fails the test when absent
  // One column over all rows, as texts (Null as "<null>").
  std::vector<std::string> Column(const std::string& column) const;
  std::string At(std::size_t row, const std::string& column) const;
};

class ProjectTree {
 public:
  // False (and a skip message) when the program has not been built.
  static std::optional<std::string> MissingProgram();

  ProjectTree();
  ~ProjectTree();
  ProjectTree(const ProjectTree&) = delete;
  ProjectTree& operator=(const ProjectTree&) = delete;

  const fs::path& root() const { return root_; }
  fs::path SourceDb() const { return root_ / "316_Orlix" / "316_Orlix_Source.mdb"; }
  fs::path OcxDb() const { return root_ / "316_Orlix" / "316_Orlix.mdb"; }
  fs::path MachineCopy() const { return root_ / "SaveAndRestore" / "316_Orlix" / "316_Orlix.mdb"; }
  fs::path ErrorLog() const { return root_ / "KV9cfglog.txt"; }

  // Files relative to the root.
  void Put(const std::string& relative, const std::string& bytes);
  std::optional<std::string> Read(const std::string& relative) const;
  static std::optional<std::string> ReadFile(const fs::path& path);

  // The sample project (INI files, CFG file, source database) in this tree.
  void WriteSample(const sample_project::Options& options);
  void WriteSource(const sample_project::TemplateDatabase& content);

  // Runs the program with the arguments and scripted box answers, and a
  // close request at the close_at-th poll when given; the exit status.
  int Run(const std::string& arguments = "", const std::string& answers = "",
          std::optional<int> close_at = std::nullopt);

  // Every message box of the runs so far (title, flags, text, answer).
  std::vector<nlohmann::json> Boxes() const;
  std::string ErrorLogText() const { return ReadFile(ErrorLog()).value_or(""); }
  std::string ServicePackLogText() const { return Read("VelmorServicePack.log").value_or(""); }
  std::string Stderr() const { return Read("stderr.txt").value_or(""); }

  // Database access from the test.
  TableRows ReadTable(const fs::path& db, const std::string& table);
  mdb::TableDefinition Definition(const fs::path& db, const std::string& table);
  // Changes every row of a table that `change` returns true for.
  void ChangeRows(
      const fs::path& db, const std::string& table,
      const std::function<bool(const std::vector<std::string>& columns, mdb::Row&)>& change);
  void RenameColumn(const fs::path& db, const std::string& table, const std::string& from,
                    const std::string& to);
  // The consistency check's findings, one text each; empty when clean.
  std::vector<std::string> Findings(const fs::path& db);

  // After a run that reached the end of the job: both databases check
  // clean and the OCX database is a byte copy of the source database.
  void ExpectFinishedJob();

 private:
  std::unique_ptr<platform::Env> env_;
  testsupport::TempFolder folder_{"orlix-job"};
  fs::path root_ = folder_.path();
};

// The program's upper-casing of a path (as in its log notices).
std::string Upper(const fs::path& path);

// The error-log line of one failure report.
std::string ReportLine(const std::string& procedure, int number, const std::string& description);

}  // namespace e2e
