#pragma once
// Letter case as Jet ignores it when it compares text: a folded form of a
// UTF-8 text in which upper- and lower-case letters of the Latin, Greek and
// Cyrillic alphabets are one.

#include <string>
#include <string_view>

namespace jet {

// The text with every letter in its lower-case form.
std::string FoldCase(std::string_view utf8);

// Negative, zero or positive as a sorts before, equal to or after b when
// letter case is ignored.
int CompareFolded(std::string_view a, std::string_view b);

// True when a and b are equal but for letter case.
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace jet
