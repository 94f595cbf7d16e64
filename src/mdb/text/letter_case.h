#pragma once
// Letter case as Jet ignores it: the rule by which the names of tables,
// columns, indexes, queries and relationships match ("Plant" finds "PLANT"),
// which Jet also applies when a query compares or sorts text values.
//
// Each upper-case letter of these alphabets equals its lower-case partner:
// Latin-1 (A-Z, À-Þ but for the multiplication sign), Latin Extended-A
// (Ā-ž, Ÿ), the basic Greek capitals (Α-Ϋ) and the Cyrillic capitals (Ѐ-Я).
// The match is one character for one: accents count (é is not e), sharp s
// does not expand to SS, and every other character equals only itself.
// Text that is not UTF-8 is taken as platform/utf8.h decodes it, so that two
// texts are the same here when they would be stored the same.
//
// This is not the program's own comparison "after upper-casing both sides"
// (platform::UpperCase), which knows only the Windows-1252 letters.

#include <string>
#include <string_view>

namespace mdb {

// The text with every letter in its lower-case form.
std::string FoldCase(std::string_view utf8);
// The same appended to `out`.
void AppendFoldedCase(std::string& out, std::string_view utf8);

// Negative, zero or positive as a sorts before, equal to or after b when
// letter case is ignored (by code point of the folded characters).
int CompareFolded(std::string_view a, std::string_view b);

// True when a and b are equal but for letter case.
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace mdb
