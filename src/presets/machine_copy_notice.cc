/*
 * Builds the fixed notice text around the quoted file name; lines end in CR LF, and non-ASCII
 * letters are written as UTF-8 byte escapes.
 */
#include "presets/machine_copy_notice.h"

namespace presets {

std::string MissingMachineCopyText(std::string_view ocx_file_name) {
  std::string text = "Konnte die Datei:\"";
  text += ocx_file_name;
  text += "\" in der Vorlage nicht finden!\r\n\r\n";
  text += "Ist das Bild in der Vorlage noch nicht vorhanden (also neu)?\r\n";
  text +=
      "Dann ist diese Meldung v\xC3\xB6llig normal und es wird eine neue Datei mit den "
      "Standardwerten erzeugt.";
  return text;
}

}  // namespace presets
