/*
 * Reads each control's caption and tool tip for the current language from the language INI, and
 * writes placeholder entries for texts the file lacks. GetLanguage settles the section name first,
 * writing the design language 1031 when none is stored. LoadToolTipTexts then walks the window's
 * controls and builds each key from name, array index and tag. It applies the caption for labels,
 * command buttons and check boxes only, and the tool tip for every control, through a LanguageFile
 * that pairs the section with the file path.
 */
#include "texts/language_texts.h"

#include <algorithm>

#include "platform/windows1252.h"
#include "run/procedure.h"
#include "settings/ini_access.h"

namespace texts {
namespace {

constexpr std::string_view kDesignLanguage = "1031";

// An empty value and "0" both count as no text, so a "0" placeholder written earlier is read back
// as still missing.
bool IsNoText(std::string_view value) {
  return value.empty() || value == "0";
}

bool HasCaptionKey(const run::Control& control) {
  const std::string kind = platform::UpperCase(control.kind);
  return kind == "LABEL" || kind == "COMMANDBUTTON" || kind == "CHECKBOX";
}

// A control is an array member when any other control shares its name. Each call scans the whole
// list.
bool IsArrayMember(const run::Window& window, std::size_t position) {
  const auto& name = window.controls[position].name;
  for (std::size_t other = 0; other < window.controls.size(); ++other) {
    if (other != position && window.controls[other].name == name) return true;
  }
  return false;
}

// The key part after the prefix: name, array index for members, "_", tag.
std::string KeyOf(const run::Control& control, bool array_member) {
  std::string key = control.name;
  if (array_member && control.index) key += std::to_string(*control.index);
  return key + "_" + control.tag;
}

struct LanguageFile {
  run::RunState& state;
  std::string language;
  std::string path;

  std::string Read(const std::string& key) {
    return settings::LoadIniString(state, language, key, path);
  }
  void Write(std::string_view value, const std::string& key) {
    settings::SaveIni(state, value, language, key, path);
  }
};

// A missing caption is filled with the control's own caption in the design language, and with a
// "0" placeholder in any other language. A control with a help id also gets its HelpN key created
// as "0" when absent. The help text itself is never applied here.
void ApplyCaption(LanguageFile& file, run::Control& control, const std::string& key) {
  const std::string value = file.Read("Caption_" + key);
  if (!IsNoText(value)) {
    control.caption = value;
  } else if (file.language != kDesignLanguage) {
    file.Write("0", "Caption_" + key);
  } else {
    file.Write(control.caption, "Caption_" + key);
  }
  if (control.help_id != 0) {
    const std::string help_key = "Help" + std::to_string(control.help_id);
    if (IsNoText(file.Read(help_key))) file.Write("0", help_key);
  }
}

void ApplyToolTip(LanguageFile& file, run::Control& control, const std::string& key) {
  // A tag containing NOTTT in any letter case skips the tool tip completely: it is neither read
  // nor written.
  if (platform::UpperCase(control.tag).find("NOTTT") != std::string::npos) return;
  const std::string value = file.Read("TTT_" + key);
  if (!IsNoText(value)) {
    control.tool_tip = value;
  } else {
    file.Write("0", "TTT_" + key);
  }
}

}  // namespace

std::string LanguageIniPath(run::RunState& state) {
  return state.Env.ProgramFolder() + state.Env.PathSeparator() + state.Env.ExecutableName() +
         ".ini";
}

std::string GetLanguage(run::RunState& state) {
  run::Procedure proc(state, "GetLanguage");
  std::string file;
  std::string value;
  proc.Step([&] { file = LanguageIniPath(state); });
  proc.Step([&] { value = settings::LoadIniString(state, "Language", "Language", file); });
  // An empty entry counts as missing. The design language is then saved so the next read finds it.
  if (proc.If([&] { return !value.empty(); })) return value;
  proc.Step([&] { settings::SaveIni(state, kDesignLanguage, "Language", "Language", file); });
  return std::string(kDesignLanguage);
}

void LoadToolTipTexts(run::RunState& state) {
  // GetLanguage runs first and may write the INI before any control key is read.
  LanguageFile file{state, GetLanguage(state), LanguageIniPath(state)};
  run::Window& window = state.Window;
  for (std::size_t position = 0; position < window.controls.size(); ++position) {
    // Computed before the reference is taken; it reads only names.
    const bool array_member = IsArrayMember(window, position);
    run::Control& control = window.controls[position];
    // A failure ends the treatment of this control only, without a report.
    try {
      const std::string key = KeyOf(control, array_member);
      if (HasCaptionKey(control)) ApplyCaption(file, control, key);
      ApplyToolTip(file, control, key);
    } catch (const platform::Failure&) {
    }
  }
}

}  // namespace texts
