#include "takeover/takeover_machine_copy.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows1252.h"
#include "run/do_events.h"
#include "run/error_sub.h"
#include "run/log_files.h"
#include "run/procedure.h"
#include "run/runtime_error.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"
#include "takeover/previous_row.h"
#include "takeover/takeover_texts.h"

namespace takeover {
namespace {

constexpr char kProcedureName[] = "TakeoverMachineCopyMDBData";
constexpr std::int32_t kProgramError = 9999;
constexpr char kProgramErrorDescription[] = "Database-Error - Contact Administrator!";
// A previous table with more fields than this holds data beyond the taken-over ones.
constexpr std::int16_t kTakenOverFieldCount = 15;
// "part" always heads the additional fields, so a CFG file without the entry
// gives a count of 1 (0 when the entry could not be read at all).
constexpr std::int16_t kNoAdditionalFieldsListed = 1;

using tables::Required;

// Writes the abort's text to the error log and raises the program's own
// error, reported as fatal; the program then ends.
void Abort(run::RunState& state, const std::string& text) {
  try {
    run::WriteErrorLog(state, text);
    throw platform::Failure(kProgramError, state.Env.ExecutableName(), kProgramErrorDescription);
  } catch (const platform::Failure& failure) {
    if (state.Reporting) throw;
    run::ErrorSub(state, failure.number(), failure.source(), failure.description(), kProcedureName,
                  true);
  }
  // In silent mode the report answers "go on"; the takeover ends the run itself.
  run::EndProgram(state);
}

// Fields of the snapshot in the order they are read, each with the place of
// its value in the kept row when the takeover needs it: every field is read,
// so that one the previous table lacks is reported for each row. The category
// field's name (empty here) depends on the previous table.
struct SnapshotField {
  std::string_view name;
  std::optional<PreviousField> kept;
};
constexpr std::array<SnapshotField, 14> kSnapshotFields{{
    {"ID", std::nullopt},
    {"machine_type", PreviousField::kMachineType},
    {"type", std::nullopt},
    {"var_name", PreviousField::kVarName},
    {"", std::nullopt},
    {"isBitArray", std::nullopt},
    {"offset_or_bitno", PreviousField::kOffsetOrBitno},
    {"text", std::nullopt},
    {"page_name", std::nullopt},
    {"abs_min", PreviousField::kAbsMin},
    {"abs_max", PreviousField::kAbsMax},
    {"min", PreviousField::kMin},
    {"max", PreviousField::kMax},
    {"pass", PreviousField::kPass},
}};

// The five values written into the matching rebuilt row.
constexpr std::array<std::pair<std::string_view, PreviousField>, 5> kTakenOverFields{{
    {"abs_min", PreviousField::kAbsMin},
    {"abs_max", PreviousField::kAbsMax},
    {"min", PreviousField::kMin},
    {"max", PreviousField::kMax},
    {"pass", PreviousField::kPass},
}};

class Takeover {
 public:
  Takeover(run::RunState& state, jet::Database* rebuilt, std::optional<jet::Recordset>& previous)
      : state_(state), proc_(state, kProcedureName), rebuilt_(rebuilt), previous_(previous) {}

  void Run() {
    WarnOfUnlistedFields();
    if (!previous_) return;
    TakeSnapshot();
    for (const PreviousRow& row : rows_) Update(row);
  }

 private:
  void WarnOfUnlistedFields() {
    std::int16_t field_count = 0;
    proc_.Step([&] { field_count = Required(state_, previous_).FieldCount(); });
    // Without a DataBaseAdditionalFields entry the values of the further
    // fields are lost, so the user is asked (or, silent, the log told) first.
    if (!proc_.If([&] {
          return field_count > kTakenOverFieldCount &&
                 state_.AdditionalFieldsCount <= kNoAdditionalFieldsListed;
        })) {
      return;
    }
    if (proc_.If([&] { return !state_.Silent; })) {
      int answer = 0;
      proc_.Step([&] {
        answer = state_.Env.MessageBox(
            MissingEntryWarningBoxText(state_), state_.Env.ExecutableName(),
            platform::mb::kYesNo | platform::mb::kIconWarning | platform::mb::kDefButton2);
      });
      if (answer == platform::mb::kIdNo) Abort(state_, TerminatedText(state_));
    } else {
      proc_.Step([&] { run::WriteFaultLog(state_, MissingEntryWarningLogText(state_)); });
    }
  }

  void TakeSnapshot() {
    jet::Recordset& previous = *previous_;
    std::string category(tables::kCategoryId);
    proc_.Step([&] {
      const std::int16_t count = previous.FieldCount();
      for (std::int16_t f = 0; f < count; ++f) {
        if (platform::UpperCase(previous.Fields(f).Name()) == "CATEGORIE") {
          category = tables::kCategorie;
        }
      }
    });
    std::int16_t n = 0;
    std::int32_t record_count = 0;
    proc_.Step([&] {
      record_count = previous.RecordCount();
      n = run::ToInt16(state_.Env, record_count);
    });
    proc_.Step([&] { previous.MoveFirst(); });
    n = RowsUpToTheEnd(previous, n);
    if (n > 0) {
      proc_.Step([&] { previous.MoveFirst(); });
      rows_.reserve(static_cast<std::size_t>(n));
      mdb::Row values;
      for (std::int16_t i = 0; i < n; ++i) {
        proc_.Step([&] { run::DoEvents(state_); });
        values.assign(kPreviousFieldCount, jet::Value{});
        for (const auto& [name, kept] : kSnapshotFields) {
          const std::string_view field = name.empty() ? std::string_view(category) : name;
          proc_.Step([&] {
            jet::Value value = previous.Fields(field).GetValue();
            if (kept) values[static_cast<std::size_t>(*kept)] = std::move(value);
          });
        }
        rows_.emplace_back(values);
        proc_.Step([&] { previous.MoveNext(); });
      }
    }
    proc_.Step([&] { previous.Close(); });
    previous_.reset();
  }

  // Walks from the first row: the number of the step that passes the end, or
  // one more than the count when the steps run out first.
  std::int16_t RowsUpToTheEnd(jet::Recordset& previous, std::int16_t count) {
    for (int i = 1; i <= count; ++i) {
      bool passed = false;
      proc_.Step([&] {
        previous.MoveNext();
        passed = previous.EndOfFile();
      });
      if (passed) return static_cast<std::int16_t>(i);
    }
    std::int16_t rows = 0;
    if (count > 0) proc_.Step([&] { rows = run::Increment16(state_.Env, count); });
    return rows;
  }

  // The rebuilt table's field names at positions 1 and on, read once: the
  // table's layout stays the same while values are taken over.
  const std::vector<std::string>& RebuiltFieldNames() {
    if (rebuilt_names_) return *rebuilt_names_;
    rebuilt_names_.emplace();
    std::optional<jet::Recordset> table;
    proc_.Step([&] { table = Required(state_, rebuilt_).OpenRecordset(tables::kPresetDefs); });
    proc_.Step([&] {
      jet::Recordset& rebuilt = Required(state_, table);
      const std::int16_t count = rebuilt.FieldCount();
      for (std::int16_t f = 1; f < count; ++f) rebuilt_names_->push_back(rebuilt.Fields(f).Name());
    });
    if (table) proc_.Step([&] { table->Close(); });
    return *rebuilt_names_;
  }

  // Every additional field must be in the rebuilt table, letters and blanks
  // exactly as listed.
  void RequireAdditionalFields() {
    if (state_.AdditionalFields.empty()) return;
    const std::vector<std::string>& names = RebuiltFieldNames();
    for (std::size_t j = 1; j < state_.AdditionalFields.size(); ++j) {
      const std::string& wanted = state_.AdditionalFields[j];
      bool found = false;
      for (const std::string& name : names) found = found || name == wanted;
      if (!found) Abort(state_, ConflictText(state_, wanted));
    }
  }

  void Update(const PreviousRow& row) {
    const std::string query = MatchingRowsQuery(row, state_.AdditionalFieldsSql);
    RequireAdditionalFields();
    // A query that cannot be run (a double quote in a value, an empty offset)
    // skips the row without a report.
    std::optional<jet::Recordset> matches;
    try {
      if (rebuilt_ != nullptr) matches = rebuilt_->OpenRecordset(query);
    } catch (const platform::Failure&) {
    }
    if (!matches) return;
    if (proc_.If([&] { return matches->RecordCount() > 0; })) {
      proc_.Step([&] { matches->Edit(); });
      for (const auto& [name, field] : kTakenOverFields) {
        proc_.Step([&] { matches->Fields(name).SetValue(row.Get(field)); });
      }
      proc_.Step([&] { matches->Update(); });
    }
    proc_.Step([&] { matches->Close(); });
  }

  run::RunState& state_;
  run::Procedure proc_;
  jet::Database* rebuilt_;
  std::optional<jet::Recordset>& previous_;
  std::vector<PreviousRow> rows_;
  std::optional<std::vector<std::string>> rebuilt_names_;
};

}  // namespace

void TakeoverMachineCopyMDBData(run::RunState& state, jet::Database* rebuilt,
                                std::optional<jet::Recordset>& previous) {
  Takeover(state, rebuilt, previous).Run();
}

}  // namespace takeover
