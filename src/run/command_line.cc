/*
 * Pulls switch values out of the raw command line. ReadCommand finds a key regardless of case,
 * skips the key and the one character after it, then trims, upper-cases and cuts the rest at the
 * next switch. GetStartModeIntegrated and GetPathLogfile both read through ReadCommand, so their
 * values come back upper-cased.
 */
#include "run/command_line.h"

#include <array>

#include "platform/utf8.h"
#include "platform/windows1252.h"
#include "run/procedure.h"
#include "run/runtime_error.h"

namespace run {
namespace {

// These are the switches that EndOfValue recognizes on POSIX as starting a new value.
constexpr std::array<std::string_view, 2> kSwitchKeys = {"EXTERNAL", "LOGFILE"};

std::string TrimBlanks(std::string_view text) {
  // Only spaces are trimmed, so tabs stay; all-space text gives an empty string.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Where a value ends. Windows paths never hold a slash, so there the first
// one ends the value; POSIX paths are made of slashes, so there only a slash
// that starts the next switch does.
std::size_t EndOfValue(std::string_view upper_value, char separator) {
  if (separator == '\\') return upper_value.find('/');
  // Example: in "/HOME/LOG.TXT /EXTERNAL" the slashes at 0 and 5 are passed over, and the one at
  // 14, before EXTERNAL, ends the value.
  for (std::size_t at = upper_value.find('/'); at != std::string_view::npos;
       at = upper_value.find('/', at + 1)) {
    for (std::string_view key : kSwitchKeys) {
      if (upper_value.substr(at + 1, key.size()) == key) return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string ReadCommand(RunState& state, std::string_view command_line, std::string_view key) {
  run::Procedure proc(state, "ReadCommand");
  std::string result;
  std::size_t found = std::string::npos;
  // The key's first occurrence anywhere matches, even inside another word or value.
  proc.Step([&] { found = platform::UpperCase(command_line).find(platform::UpperCase(key)); });
  if (found == std::string::npos) return result;

  proc.Step([&] {
    const std::size_t after_key = found + key.size();
    // A key at the very end leaves no separator to skip, so this raises instead of returning
    // empty.
    if (after_key >= command_line.size()) {
      run::RaiseRuntimeError(state.Env, platform::err::kInvalidArgument,
                             "Invalid procedure call: a negative number of characters "
                             "was asked for");
    }
    // DecodeUtf8At gives the length of the one character after the key, so a multibyte separator
    // is skipped whole. For example, "/EXTERNAL:KV9CFG" leaves "KV9CFG".
    result = std::string(
        command_line.substr(after_key + platform::DecodeUtf8At(command_line, after_key).length));
  });
  proc.Step([&] { result = platform::UpperCase(TrimBlanks(result)); });
  proc.Step([&] {
    // On Windows, "KV9CFG /LOGFILE:X" ends at the slash and trims to "KV9CFG".
    const std::size_t end = EndOfValue(result, state.Env.PathSeparator());
    if (end != std::string::npos) result = TrimBlanks(platform::UpperCase(result.substr(0, end)));
  });
  return result;
}

bool GetStartModeIntegrated(RunState& state) {
  run::Procedure proc(state, "GetStartModeIntegrated");
  bool result = false;
  std::string value;
  proc.Step([&] { value = ReadCommand(state, state.Env.CommandLine(), "EXTERNAL"); });
  // A failed comparison enters the block and sets integrated mode.
  if (proc.If([&] { return platform::UpperCase(value) == "KV9CFG"; })) {
    state.Integrated = true;
    result = true;
  } else {
    state.Integrated = false;
    result = false;
  }
  // SILENT clears Integrated, so the two flags are never both set on return.
  if (proc.If([&] { return platform::UpperCase(value) == "SILENT"; })) {
    state.Silent = true;
    state.Integrated = false;
    result = false;
  } else {
    state.Silent = false;
  }
  return result;
}

std::string GetPathLogfile(RunState& state) {
  run::Procedure proc(state, "GetPathLogfile");
  std::string result;
  proc.Step([&] { result = ReadCommand(state, state.Env.CommandLine(), "LOGFILE"); });
  return result;
}

}  // namespace run
