/*
 * Opens the source database, walks its definitions table row by row and stores each row's Var_Name
 * text in VarNamePatterns, indexed by name form and part. Opening and closing run as procedure
 * steps and so get reported. Every action inside the walk runs through Silently instead. A row
 * whose System is neither name form is skipped.
 */
#include "presets/var_name_patterns.h"

#include <cmath>
#include <optional>
#include <string>

#include "jet/database.h"
#include "platform/windows1252.h"
#include "presets/database_engine.h"
#include "run/runtime_error.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"
#include "tables/variant_text.h"

namespace presets {
namespace {

void SetFallbackPatterns(run::RunState& state) {
  // Only part 1 of each form is overwritten; other parts keep what earlier rows stored.
  state.VarNamePatterns[0][1] = std::string(tables::kVarNameToken);
  state.VarNamePatterns[1][1] = std::string(tables::kVarNameToken);
}

// Runs one action of the walk; a failure sets the fallback and is not reported.
template <typename Action>
bool Silently(run::RunState& state, Action&& action) {
  try {
    action();
    return true;
  } catch (const platform::Failure&) {
    SetFallbackPatterns(state);
    return false;
  }
}

// The part number of a row: a whole number from 1 to 50.
std::size_t PartOf(run::RunState& state, const jet::Value& value) {
  // A float or double with a fractional part becomes 0, so it fails the range check below instead
  // of being converted. For example, 2.5 gives 0 and raises, while 3.0 gives 3.
  const bool fraction = (std::holds_alternative<float>(value) &&
                         std::get<float>(value) != std::trunc(std::get<float>(value))) ||
                        (std::holds_alternative<double>(value) &&
                         std::get<double>(value) != std::trunc(std::get<double>(value)));
  const int part = fraction ? 0 : tables::Integer16Of(state, value);
  // Out-of-range parts raise before indexing VarNamePatterns, so every stored part lies in
  // 1..kLastPart.
  if (part < 1 || part > tables::kLastPart) {
    run::RaiseRuntimeError(state.Env, platform::err::kSubscriptOutOfRange,
                           "Subscript out of range: Part must be a whole number from 1 to " +
                               std::to_string(tables::kLastPart));
  }
  return static_cast<std::size_t>(part);
}

// The name-form index of a System value; nullopt for any other value.
std::optional<std::size_t> SystemIndexOf(const jet::Value& value) {
  if (mdb::IsNull(value)) return std::nullopt;
  // The System text is compared upper-cased, so it matches regardless of letter case.
  const std::string system = platform::UpperCase(tables::JoinedText(value));
  if (system == tables::kVisiWin32) return 0;
  if (system == tables::kVisiWinStudio) return 1;
  return std::nullopt;
}

void WalkPatterns(run::RunState& state, jet::Recordset& defs) {
  for (;;) {
    bool at_end = true;
    // at_end starts true, so a failed end-of-file check stops the walk just as reaching the end
    // does.
    if (!Silently(state, [&] { at_end = defs.EndOfFile(); }) || at_end) return;
    std::optional<std::size_t> system;
    // If reading System fails, system stays empty and the row is skipped, after Silently has
    // already set the fallback.
    Silently(state, [&] { system = SystemIndexOf(defs.Fields(tables::kSystemField).GetValue()); });
    if (system) {
      Silently(state, [&] {
        const std::size_t part = PartOf(state, defs.Fields(tables::kPartField).GetValue());
        state.VarNamePatterns[*system][part] =
            tables::TextOf(state, defs.Fields(tables::kVarNameField).GetValue());
      });
    }
    // Stopping when MoveNext fails keeps the loop from reading the same row forever.
    if (!Silently(state, [&] { defs.MoveNext(); })) return;
  }
}

}  // namespace

void ReadVarNamePatterns(run::RunState& state, run::Procedure& proc, std::string_view source_path) {
  std::optional<jet::Database> db;
  std::optional<jet::Recordset> defs;
  proc.Step([&] { db = DatabaseEngine(state).OpenDatabase(source_path); });
  proc.Step([&] { defs = tables::Required(state, db).OpenRecordset(tables::kSourceDefs); });
  // If the table did not open, no row can supply patterns, so only the fallback is set.
  if (defs) {
    WalkPatterns(state, *defs);
  } else {
    SetFallbackPatterns(state);
  }
  // The recordset closes before the database, and each closes only if it was opened.
  if (defs) proc.Step([&] { defs->Close(); });
  if (db) proc.Step([&] { db->Close(); });
}

}  // namespace presets
