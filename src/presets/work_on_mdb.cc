#include "presets/work_on_mdb.h"

#include <optional>
#include <string>

#include "jet/database.h"
#include "jet/engine.h"
#include "platform/temporary_name.h"
#include "presets/categorie_rename.h"
#include "presets/create_record_sets.h"
#include "presets/database_engine.h"
#include "presets/machine_copy_notice.h"
#include "presets/preset_defs_layout.h"
#include "presets/previous_result_guard.h"
#include "presets/source_file_times.h"
#include "presets/var_name_patterns.h"
#include "run/log_files.h"
#include "run/procedure.h"
#include "run/program_identity.h"
#include "settings/additional_fields.h"
#include "settings/file_locations.h"
#include "settings/ini_access.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"
#include "takeover/takeover_machine_copy.h"

namespace presets {
namespace {

// The engine lets go of the files it keeps open. Windows refuses to replace
// an open file, and a handle that wrote sets the last-write time again when
// it closes, so this comes before every copy and before the times are put
// back. A transaction is committed before: released files lose what it holds.
void ReleaseDatabaseFiles(run::RunState& state) {
  if (state.DbEngine) state.DbEngine->ReleaseFiles();
}

// Replaces the target with a copy of the source in one step. Temporary files
// of copies that a killed run never finished go first.
void CopyOver(run::RunState& state, const std::string& source, const std::string& target) {
  ReleaseDatabaseFiles(state);
  platform::RemoveLeftoverTemporaries(state.Env, target);
  state.Env.CopyFileReplacing(source, target);
}

struct JobPaths {
  std::string source;
  std::string ocx;
  std::string configuration_ini;
  std::string machine_copy;
};

// Integrated mode: the machine copy replaces the OCX database, so that its
// values are the ones taken over; without one the user is told that the OCX
// database is made from the standard values.
void TakeMachineCopy(run::RunState& state, run::Procedure& proc, const JobPaths& paths) {
  if (proc.If([&] {
        return !paths.machine_copy.empty() && settings::FileExists(state, paths.machine_copy);
      })) {
    proc.Step([&] { CopyOver(state, paths.machine_copy, paths.ocx); });
  } else {
    proc.Step([&] {
      state.Env.MessageBox(MissingMachineCopyText(run::GetFileNameOnly(state, paths.ocx)),
                           state.Env.ExecutableName(),
                           platform::mb::kOk | platform::mb::kIconInformation);
    });
  }
}

bool HasTableNamedExactly(jet::Database& db, std::string_view name) {
  for (jet::TableDef& table : db.tabledefs()) {
    if (table.Name() == name) return true;
  }
  return false;
}

// The previous result's PRESET_DEFS, when the OCX database has one, gives its
// limit values to the rebuilt table.
void TakeOver(run::RunState& state, run::Procedure& proc, const JobPaths& paths,
              jet::Database* source) {
  if (!proc.If([&] { return !paths.ocx.empty() && settings::FileExists(state, paths.ocx); })) {
    return;
  }
  std::optional<jet::Database> ocx;
  proc.Step([&] { ocx = DatabaseEngine(state).OpenDatabase(paths.ocx); });
  if (proc.If([&] { return ocx.has_value(); })) {
    bool has_presets = false;
    proc.Step([&] {
      has_presets = HasTableNamedExactly(tables::Required(state, ocx), tables::kPresetDefs);
    });
    if (proc.If([&] { return has_presets; })) {
      std::optional<jet::Recordset> previous;
      proc.Step(
          [&] { previous = tables::Required(state, ocx).OpenRecordset(tables::kPresetDefs); });
      if (proc.If([&] { return previous.has_value(); })) {
        proc.Step([&] { settings::GetAddFields(state); });
        proc.Step([&] { takeover::TakeoverMachineCopyMDBData(state, source, previous); });
      }
    }
    proc.Step([&] { tables::Required(state, ocx).Close(); });
  }
}

}  // namespace

void WorkOnMDB(run::RunState& state) {
  run::Procedure proc(state, "WorkOnMDB");
  const bool integrated = state.Integrated;
  JobPaths paths;
  proc.Step([&] { paths.source = settings::GetPathSourceOCXMDB(state); });
  proc.Step([&] { paths.ocx = settings::GetPathOCXMDB(state); });
  proc.Step([&] { paths.configuration_ini = settings::GetKV9ConfigurationIniPath(state); });
  proc.Step([&] {
    paths.machine_copy = settings::GetPathMachineCopyMDB(state, paths.configuration_ini);
  });

  if (proc.If([&] { return integrated; })) {
    proc.Step([&] { state.SystemIndex = 0; });
  } else {
    proc.Step([&] {
      state.SystemIndex =
          settings::LoadIniBoolean(state, "Project", "VWStudio", state.ProgramIniPath) ? 1 : 0;
    });
  }

  if (proc.If([&] { return paths.source.empty(); })) return;

  SaveSourceFileTimes(state, paths.source);
  if (proc.If([&] { return integrated; })) TakeMachineCopy(state, proc, paths);
  ReadVarNamePatterns(state, proc, paths.source);

  // The rebuild and the takeover are one transaction: the source database
  // holds either its old content or the whole new one, whenever the run
  // ends. The copy is made only from a committed result.
  bool in_transaction = false;
  proc.Step([&] {
    DatabaseEngine(state).BeginTrans();
    in_transaction = true;
  });
  // The rebuild's connection, held until the takeover is done.
  std::optional<jet::Database> source;
  proc.Step([&] { source = DatabaseEngine(state).OpenDatabase(paths.source); });
  jet::Database* rebuilt = source ? &*source : nullptr;
  RecreatePresetDefs(state, proc, rebuilt);
  proc.Step([&] { CategorieNachCategoryID(state); });
  GenerationEnd generation = GenerationEnd::kCompleted;
  proc.Step([&] { generation = CreateRecordSets(state, rebuilt); });
  TakeOver(state, proc, paths, rebuilt);
  proc.Step([&] { tables::Required(state, source).Close(); });
  bool committed = false;
  proc.Step([&] {
    if (in_transaction) DatabaseEngine(state).CommitTrans();
    committed = true;
  });
  // Gone even when a failure skipped the Close above.
  source.reset();

  // No copy is made from a transaction that could not be committed: its
  // failure is reported and the source keeps its old content. A rebuild
  // stopped before its first row has nothing to put in place of the
  // operator's values: the OCX database keeps them, and the log says why.
  if (committed) {
    if (generation == GenerationEnd::kStoppedBeforeFirstRow && HoldsPresetRows(state, paths.ocx)) {
      proc.Step([&] {
        run::WriteErrorLog(
            state, KeptPreviousResultLine(run::OcxNameOf(state.Env.ExecutableName()).value_or(""),
                                          run::GetFileNameOnly(state, paths.ocx)));
      });
    } else {
      proc.Step([&] { CopyOver(state, paths.source, paths.ocx); });
    }
  }
  ReleaseDatabaseFiles(state);
  RestoreSourceFileTimes(state, paths.source);
}

}  // namespace presets
