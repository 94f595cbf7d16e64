/*
 * Fills PRESET_DEFS from the template query. Generator::Run opens the output table and the
 * template, counts the template rows and buffers every template value in memory. It then appends
 * one copy of all template rows for each machine that GetsRows. Output field 0 takes a running ID
 * across all machines, other text fields get the machine token replaced, and var_name fields are
 * built by VariableName from their part's name pattern. Every step goes through the shared
 * Procedure, and Run compares failure-report counts to tell whether the template stage failed.
 */
#include "presets/create_record_sets.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows1252.h"
#include "presets/replace_search_item.h"
#include "presets/var_name_substitution.h"
#include "run/command_line.h"
#include "run/do_events.h"
#include "run/procedure.h"
#include "run/runtime_error.h"
#include "settings/file_locations.h"
#include "settings/ini_access.h"
#include "settings/machine_inventory.h"
#include "tables/object_variable.h"
#include "tables/preset_tables.h"
#include "tables/variant_text.h"

namespace presets {
namespace {

// The template rows as values, row r (from 1) at index r - 1.
using TemplateValues = std::vector<std::vector<jet::Value>>;

// The rows of a recordset, counted by walking it (16-bit: beyond 32767 it is
// an overflow).
std::int16_t CountRows(run::RunState& state, jet::Recordset& rows) {
  // Walks from the first row only when the recordset is not empty. Counting in 64 bits lets
  // ToInt16 raise the overflow, for example at 40000 rows.
  std::int64_t count = 0;
  if (!rows.EndOfFile()) {
    rows.MoveFirst();
    for (; !rows.EndOfFile(); rows.MoveNext()) ++count;
  }
  return run::ToInt16(state.Env, count);
}

const jet::Value& TemplateValue(run::RunState& state, const TemplateValues& values, int row,
                                int position) {
  // row is 1-based and position 0-based. Row 0 wraps to the largest size_t, so it fails the bounds
  // check too.
  const auto r = static_cast<std::size_t>(row - 1);
  const auto f = static_cast<std::size_t>(position);
  if (r >= values.size() || f >= values[r].size()) {
    run::RaiseRuntimeError(state.Env, platform::err::kSubscriptOutOfRange,
                           "Subscript out of range: no template value at row " +
                               std::to_string(row) + ", field " + std::to_string(position));
  }
  return values[r][f];
}

// VarNamePatterns is indexed by system index, then by part 1 to kLastPart; the range check keeps
// slot 0 of each row from being read through here.
const std::string& Pattern(run::RunState& state, int system_index, int part) {
  if (part < 1 || part > tables::kLastPart) {
    run::RaiseRuntimeError(state.Env, platform::err::kSubscriptOutOfRange,
                           "Subscript out of range: part " + std::to_string(part) +
                               " is not 1 to " + std::to_string(tables::kLastPart));
  }
  return state
      .VarNamePatterns[static_cast<std::size_t>(system_index)][static_cast<std::size_t>(part)];
}

// A text of the same kind (Text or Memo) as the template value.
jet::Value SameKindOfText(const jet::Value& like, std::string text) {
  // A Memo template value stays Memo; any other value, Text included, becomes Text.
  if (std::holds_alternative<mdb::Memo>(like)) return mdb::Memo{std::move(text)};
  return mdb::Text{std::move(text)};
}

// Builds one generation of PRESET_DEFS; the procedure object reports.
class Generator {
 public:
  Generator(run::RunState& state, run::Procedure& proc, jet::Database* source)
      : state_(state), proc_(proc), source_(source) {}

  GenerationEnd Run() {
    proc_.Step([&] { valid_machines_ = settings::GetValidMachines(state_); });
    const int reports_before_template = state_.FailureReports;
    proc_.Step(
        [&] { out_ = tables::Required(state_, source_).OpenRecordset(tables::kPresetDefs); });
    proc_.Step([&] {
      template_ = tables::Required(state_, source_).OpenRecordset(tables::kTemplateQuery);
    });
    proc_.Step([&] { n_ = CountRows(state_, tables::Required(state_, template_)); });
    if (proc_.If([&] { return n_ > 0; })) ReadTemplate();
    const bool template_failed = state_.FailureReports != reports_before_template;
    // IDs start at 1 for each generation and continue across machines rather than restarting per
    // machine.
    next_id_ = 1;
    if (proc_.If([&] { return n_ > 0; })) GenerateForMachines();
    if (out_) proc_.Step([&] { out_->Close(); });
    if (template_) proc_.Step([&] { template_->Close(); });
    // Only a template-stage failure combined with zero rows added counts as stopped; failures
    // during generation still end as kCompleted.
    return template_failed && rows_added_ == 0 ? GenerationEnd::kStoppedBeforeFirstRow
                                               : GenerationEnd::kCompleted;
  }

 private:
  void ReadTemplate() {
    std::int16_t field_count = 0;
    proc_.Step([&] { tables::Required(state_, template_).MoveFirst(); });
    proc_.Step([&] { field_count = tables::Required(state_, template_).FieldCount(); });
    // The buffer is sized before reading, so a value that fails to read keeps its
    // default-constructed value in its slot.
    values_.assign(static_cast<std::size_t>(n_),
                   std::vector<jet::Value>(static_cast<std::size_t>(field_count)));
    for (int r = 1; r <= n_; ++r) {
      for (std::int16_t f = 0; f < field_count; ++f) {
        proc_.Step([&] { run::DoEvents(state_); });
        proc_.Step([&] {
          values_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(f)] =
              tables::Required(state_, template_).Fields(f).GetValue();
        });
      }
      proc_.Step([&] { tables::Required(state_, template_).MoveNext(); });
    }
    // Rewinds the template after buffering; generation reads only the buffered values.
    proc_.Step([&] { tables::Required(state_, template_).MoveFirst(); });
  }

  void GenerateForMachines() {
    // Without an upper bound nothing is generated. Machines are numbered from 1 in MachineNames.
    const auto upper = proc_.LoopBound([&] { return settings::MachineNamesUpperIndex(state_); });
    if (!upper) return;
    ReadOutputLayout();
    for (int m = 1; m <= *upper; ++m) {
      const std::string& machine = (*state_.MachineNames)[static_cast<std::size_t>(m)];
      if (!GetsRows(m, machine)) continue;
      for (int r = 1; r <= n_; ++r) GenerateRow(r, machine);
    }
  }

  // The fields of PRESET_DEFS: their number and which of them is var_name.
  void ReadOutputLayout() {
    proc_.Step([&] {
      jet::Recordset& out = tables::Required(state_, out_);
      out_field_count_ = out.FieldCount();
      is_var_name_.assign(static_cast<std::size_t>(out_field_count_), false);
      for (std::int16_t f = 0; f < out_field_count_; ++f) {
        is_var_name_[static_cast<std::size_t>(f)] =
            platform::UpperCase(out.Fields(f).Name()) == "VAR_NAME";
      }
    });
  }

  // In an integrated start, a machine gets rows when its upper-cased name occurs anywhere in the
  // upper-cased valid-machines text, or when that text is exactly ALL (so "all" admits every
  // machine). Otherwise the CFG file's Project key ForMachine<m> decides.
  bool GetsRows(int m, const std::string& machine) {
    bool gets = false;
    if (proc_.If([&] { return run::GetStartModeIntegrated(state_); })) {
      proc_.Step([&] {
        const std::string valid = platform::UpperCase(valid_machines_);
        const bool contained =
            !valid.empty() && valid.find(platform::UpperCase(machine)) != std::string::npos;
        gets = contained || valid == "ALL";
      });
    } else {
      proc_.Step([&] {
        gets = settings::LoadIniBoolean(state_, "Project", "ForMachine" + std::to_string(m),
                                        settings::GetCFGPath(state_));
      });
    }
    return gets;
  }

  // Field 0 takes the ID, so the template's field 0 is never copied. The remaining output fields
  // take template values by the same position, so both field lists must be in the same order.
  void GenerateRow(int r, const std::string& machine) {
    proc_.Step([&] { run::DoEvents(state_); });
    proc_.Step([&] { tables::Required(state_, out_).AddNew(); });
    proc_.Step([&] { tables::Required(state_, out_).Fields(0).SetValue(next_id_); });
    proc_.Step([&] { next_id_ = run::Increment16(state_.Env, next_id_); });
    for (std::int16_t f = 1; f < out_field_count_; ++f) {
      proc_.Step([&] { run::DoEvents(state_); });
      jet::Value v;
      proc_.Step([&] { v = TemplateValue(state_, values_, r, f); });
      if (tables::IsTextValue(v)) {
        std::string text;
        // var_name texts skip the plain machine-token replacement; VariableName puts the machine
        // in itself.
        if (is_var_name_[static_cast<std::size_t>(f)]) {
          text = VariableName(tables::JoinedText(v), machine);
        } else {
          proc_.Step([&] {
            text = ReplaceSearchItem(state_, tables::JoinedText(v), tables::kMachineToken, machine);
          });
        }
        proc_.Step(
            [&] { tables::Required(state_, out_).Fields(f).SetValue(SameKindOfText(v, text)); });
      } else {
        proc_.Step([&] { tables::Required(state_, out_).Fields(f).SetValue(v); });
      }
    }
    // rows_added_ grows only after Update succeeds, so a refused row is not counted.
    proc_.Step([&] {
      tables::Required(state_, out_).Update();
      ++rows_added_;
    });
  }

  // Both name forms of one template var_name; the OCX database's names are
  // brought to the run's form; the run's form is returned.
  std::string VariableName(const std::string& template_name, const std::string& machine) {
    proc_.Step([&] {
      part_ = tables::Integer16Of(state_,
                                  tables::Required(state_, out_).Fields(tables::kPart).GetValue());
    });
    // Forms 0 and 1 each start from their part's pattern, with the var-name token replaced by the
    // template name.
    for (int k = 0; k <= 1; ++k) {
      std::string& name = names_[static_cast<std::size_t>(k)];
      proc_.Step([&] {
        name = ReplaceSearchItem(state_, Pattern(state_, k, part_), tables::kVarNameToken,
                                 template_name);
      });
      // The first two occurrences of the machine token.
      proc_.Step([&] { name = ReplaceSearchItem(state_, name, tables::kMachineToken, machine); });
      proc_.Step([&] { name = ReplaceSearchItem(state_, name, tables::kMachineToken, machine); });
    }
    proc_.Step([&] { VarNameInQuelleErsetzen(state_, names_[0], names_[1]); });
    // System index 1 selects the second form; any other index selects the first.
    return names_[state_.SystemIndex == 1 ? 1 : 0];
  }

  run::RunState& state_;
  run::Procedure& proc_;
  jet::Database* source_;
  std::string valid_machines_;
  std::optional<jet::Recordset> out_;
  std::optional<jet::Recordset> template_;
  std::int16_t n_ = 0;
  TemplateValues values_;
  std::int16_t next_id_ = 1;
  int rows_added_ = 0;
  std::int16_t out_field_count_ = 0;
  std::vector<bool> is_var_name_;
  // Kept from row to row like the procedure's variables: a part that cannot
  // be read leaves the last one.
  std::int16_t part_ = 0;
  std::array<std::string, 2> names_;
};

}  // namespace

// One Procedure spans the whole generation, so every step reports under CreateRecordSets.
GenerationEnd CreateRecordSets(run::RunState& state, jet::Database* source) {
  run::Procedure proc(state, "CreateRecordSets");
  return Generator(state, proc, source).Run();
}

}  // namespace presets
