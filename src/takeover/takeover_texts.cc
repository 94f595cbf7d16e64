/*
 * Composes the takeover's warning and abort texts from fixed phrases, the upper-cased OCX name and
 * the executable's name and folder. The warning is kept as a list of pieces, so the box form and
 * the log form join the same words in two ways.
 */
#include "takeover/takeover_texts.h"

#include "platform/windows1252.h"
#include "run/program_identity.h"

namespace takeover {
namespace {

constexpr std::string_view kBreak = "\n\r";
constexpr char kQuote = '"';

std::string Quoted(std::string_view text) {
  std::string quoted(1, kQuote);
  quoted += text;
  quoted += kQuote;
  return quoted;
}

std::string UpperOcxName(run::RunState& state) {
  return platform::UpperCase(run::GetOCXName(state));
}

}  // namespace

// The entry name is quoted with a trailing blank inside the quotes, as "DataBaseAdditionalFields
// ".
std::vector<std::string> MissingEntryWarningPieces(run::RunState& state) {
  const std::string ocx = UpperOcxName(state);
  return {
      "WARNING!",
      "Machinecopy contains data in fields that won't be taken over!",
      "Configurationfile " + Quoted(ocx + ".CFG") + ", missing entry " +
          Quoted("DataBaseAdditionalFields "),
      "If you continue now this data will be lost.",
      "Continue?",
  };
}

// kBreak goes only between pieces, so the box text has no leading or trailing break.
std::string MissingEntryWarningBoxText(run::RunState& state) {
  std::string text;
  for (const std::string& piece : MissingEntryWarningPieces(state)) {
    if (!text.empty()) text += kBreak;
    text += piece;
  }
  return text;
}

// The pieces are joined with no separator, which gives "WARNING!Machinecopy ..." and
// "...lost.Continue?".
std::string MissingEntryWarningLogText(run::RunState& state) {
  std::string text;
  for (const std::string& piece : MissingEntryWarningPieces(state)) text += piece;
  return text;
}

// Builds a single line. The restart path is folder, separator and file name, upper-cased as a
// whole.
std::string TerminatedText(run::RunState& state) {
  const std::string ocx = UpperOcxName(state);
  std::string text = state.Env.ExecutableName();
  text += " :Database-Error - Contact Administrator!";
  text += " Configurationprogram " + Quoted(ocx) + " terminated.";
  text += " Please check Configuration in " + Quoted(ocx + ".CFG");
  text += " Restart ";
  text += platform::UpperCase(state.Env.ProgramFolder() + state.Env.PathSeparator() +
                              state.Env.ExecutableFileName());
  text += "!";
  return text;
}

// Pieces are joined without added blanks, and the field is upper-cased as listed. A listed "
// speed" shows as " SPEED", with its leading blank directly before the closing text.
std::string ConflictText(run::RunState& state, std::string_view field) {
  const std::string ocx = UpperOcxName(state);
  std::string text = "Conflict while attempting to extend database!";
  text += "Configurationsfile " + Quoted(ocx + ".CFG");
  text +=
      ", demanded field " + Quoted(platform::UpperCase(field)) + "missing in machinecopy-database";
  text += kBreak;
  text += "Configuration of " + Quoted(ocx) + " aborted.";
  return text;
}

}  // namespace takeover
