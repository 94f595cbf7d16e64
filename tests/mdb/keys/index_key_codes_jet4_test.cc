// The Jet 4 "General" sort-code table against what Unicode says of each
// accented letter. Access keys a letter with a diacritic as its base letter
// (the same inline weight) followed by an accent code that belongs to the
// diacritic alone: every letter with a grave accent carries the same code,
// and two different diacritics never share one. A row that gives one letter
// the wrong diacritic (ö keyed like ô) breaks one of these rules, whether or
// not the sample databases hold that letter.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mdb/keys/index_key_codes.h"

namespace {

using mdb::index_key::CharCode;
using mdb::index_key::CharKind;

// Letters by their canonical decomposition (base letter + one combining
// mark), from the Unicode Character Database: Latin-1 Supplement and
// Latin Extended-A.
struct Diacritic {
  const char* name;
  // The first of each pair is the accented letter and the second is the base letter it must share
  // its weight with.
  std::vector<std::pair<char16_t, char16_t>> letters;  // (letter, base letter)
};

const std::vector<Diacritic>& Diacritics() {
  // The table is built once, on the first call, and shared by every later call.
  static const std::vector<Diacritic> kDiacritics = {
      {"grave",
       {{u'À', u'A'},
        {u'È', u'E'},
        {u'Ì', u'I'},
        {u'Ò', u'O'},
        {u'Ù', u'U'},
        {u'à', u'a'},
        {u'è', u'e'},
        {u'ì', u'i'},
        {u'ò', u'o'},
        {u'ù', u'u'}}},
      {"acute",
       {{u'Á', u'A'}, {u'É', u'E'}, {u'Í', u'I'}, {u'Ó', u'O'}, {u'Ú', u'U'}, {u'Ý', u'Y'},
        {u'á', u'a'}, {u'é', u'e'}, {u'í', u'i'}, {u'ó', u'o'}, {u'ú', u'u'}, {u'ý', u'y'},
        {u'Ć', u'C'}, {u'ć', u'c'}, {u'Ĺ', u'L'}, {u'ĺ', u'l'}, {u'Ń', u'N'}, {u'ń', u'n'},
        {u'Ŕ', u'R'}, {u'ŕ', u'r'}, {u'Ś', u'S'}, {u'ś', u's'}, {u'Ź', u'Z'}, {u'ź', u'z'}}},
      {"circumflex",
       {{u'Â', u'A'}, {u'Ê', u'E'}, {u'Î', u'I'}, {u'Ô', u'O'}, {u'Û', u'U'}, {u'â', u'a'},
        {u'ê', u'e'}, {u'î', u'i'}, {u'ô', u'o'}, {u'û', u'u'}, {u'Ĉ', u'C'}, {u'ĉ', u'c'},
        {u'Ĝ', u'G'}, {u'ĝ', u'g'}, {u'Ĥ', u'H'}, {u'ĥ', u'h'}, {u'Ĵ', u'J'}, {u'ĵ', u'j'},
        {u'Ŝ', u'S'}, {u'ŝ', u's'}, {u'Ŵ', u'W'}, {u'ŵ', u'w'}, {u'Ŷ', u'Y'}, {u'ŷ', u'y'}}},
      {"tilde",
       {{u'Ã', u'A'},
        {u'Ñ', u'N'},
        {u'Õ', u'O'},
        {u'ã', u'a'},
        {u'ñ', u'n'},
        {u'õ', u'o'},
        {u'Ĩ', u'I'},
        {u'ĩ', u'i'},
        {u'Ũ', u'U'},
        {u'ũ', u'u'}}},
      {"diaeresis",
       {{u'Ä', u'A'},
        {u'Ë', u'E'},
        {u'Ï', u'I'},
        {u'Ö', u'O'},
        {u'Ü', u'U'},
        {u'ä', u'a'},
        {u'ë', u'e'},
        {u'ï', u'i'},
        {u'ö', u'o'},
        {u'ü', u'u'},
        {u'ÿ', u'y'},
        {u'Ÿ', u'Y'}}},
      {"ring above", {{u'Å', u'A'}, {u'å', u'a'}, {u'Ů', u'U'}, {u'ů', u'u'}}},
      {"cedilla",
       {{u'Ç', u'C'},
        {u'ç', u'c'},
        {u'Ģ', u'G'},
        {u'ģ', u'g'},
        {u'Ķ', u'K'},
        {u'ķ', u'k'},
        {u'Ļ', u'L'},
        {u'ļ', u'l'},
        {u'Ņ', u'N'},
        {u'ņ', u'n'},
        {u'Ŗ', u'R'},
        {u'ŗ', u'r'},
        {u'Ş', u'S'},
        {u'ş', u's'},
        {u'Ţ', u'T'},
        {u'ţ', u't'}}},
      {"macron",
       {{u'Ā', u'A'},
        {u'ā', u'a'},
        {u'Ē', u'E'},
        {u'ē', u'e'},
        {u'Ī', u'I'},
        {u'ī', u'i'},
        {u'Ō', u'O'},
        {u'ō', u'o'},
        {u'Ū', u'U'},
        {u'ū', u'u'}}},
      {"breve",
       {{u'Ă', u'A'},
        {u'ă', u'a'},
        {u'Ĕ', u'E'},
        {u'ĕ', u'e'},
        {u'Ğ', u'G'},
        {u'ğ', u'g'},
        {u'Ĭ', u'I'},
        {u'ĭ', u'i'},
        {u'Ŏ', u'O'},
        {u'ŏ', u'o'},
        {u'Ŭ', u'U'},
        {u'ŭ', u'u'}}},
      {"ogonek",
       {{u'Ą', u'A'},
        {u'ą', u'a'},
        {u'Ę', u'E'},
        {u'ę', u'e'},
        {u'Į', u'I'},
        {u'į', u'i'},
        {u'Ų', u'U'},
        {u'ų', u'u'}}},
      {"caron",
       {{u'Č', u'C'},
        {u'č', u'c'},
        {u'Ď', u'D'},
        {u'ď', u'd'},
        {u'Ě', u'E'},
        {u'ě', u'e'},
        {u'Ň', u'N'},
        {u'ň', u'n'},
        {u'Ř', u'R'},
        {u'ř', u'r'},
        {u'Š', u'S'},
        {u'š', u's'},
        {u'Ť', u'T'},
        {u'ť', u't'},
        {u'Ž', u'Z'},
        {u'ž', u'z'}}},
      {"dot above",
       {{u'Ċ', u'C'},
        {u'ċ', u'c'},
        {u'Ė', u'E'},
        {u'ė', u'e'},
        {u'Ġ', u'G'},
        {u'ġ', u'g'},
        {u'Ż', u'Z'},
        {u'ż', u'z'}}},
      {"double acute", {{u'Ő', u'O'}, {u'ő', u'o'}, {u'Ű', u'U'}, {u'ű', u'u'}}},
  };
  return kDiacritics;
}

std::optional<CharCode> CodeOf(char16_t ch) {
  // This is a linear search that returns the first row for the character, or nullopt when the
  // table has none.
  for (const CharCode& code : mdb::index_key::Jet4GeneralCodes().codes) {
    if (code.ch == ch) return code;
  }
  return std::nullopt;
}

std::string Hex(char16_t ch) {
  // Eight bytes fit "U+" plus four hex digits and the terminator, which covers any 16-bit value.
  char text[8];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

// Within one diacritic, the extra accent bytes are gathered into a set, which must end with
// exactly one member. The map then ensures that no second diacritic claims that same code.
TEST(IndexKeyCodesJet4, AnAccentedLetterIsItsBaseLetterWithItsDiacriticsCode) {
  std::map<std::uint16_t, std::string> diacritic_of_code;
  for (const Diacritic& diacritic : Diacritics()) {
    SCOPED_TRACE(diacritic.name);
    std::set<std::uint16_t> codes;
    for (const auto& [letter, base] : diacritic.letters) {
      const std::optional<CharCode> accented = CodeOf(letter);
      const std::optional<CharCode> plain = CodeOf(base);
      // A missing row ends the whole test, including the diacritics not yet checked.
      ASSERT_TRUE(accented && plain) << Hex(letter) << " or " << Hex(base) << " has no row";
      EXPECT_EQ(accented->kind, CharKind::kAccented) << Hex(letter);
      EXPECT_EQ(accented->inline_length, plain->inline_length) << Hex(letter);
      EXPECT_EQ(accented->inline_bytes, plain->inline_bytes)
          << Hex(letter) << " is not keyed as its base letter " << Hex(base);
      // The accent must be exactly one extra code after the base letter's inline weight.
      EXPECT_EQ(accented->extra_length, 1) << Hex(letter);
      codes.insert(accented->extra_bytes);
    }
    EXPECT_EQ(codes.size(), 1u) << "the letters with one diacritic carry different accent codes";
    // The set is empty only if the diacritic lists no letters; in that case there is no code to
    // register.
    if (codes.empty()) continue;
    // When emplace finds the code already taken, known points at the earlier diacritic's entry.
    // When one diacritic has several codes, only the smallest is registered.
    const auto [known, fresh] = diacritic_of_code.emplace(*codes.begin(), diacritic.name);
    EXPECT_TRUE(fresh) << diacritic.name << " shares its accent code with " << known->second;
  }
}

}  // namespace
