#pragma once
// How the program turns database values into texts and numbers, as Visual
// Basic converts a Variant: numbers in their shortest decimal form, True and
// False, Null as an empty text where it is joined into a text.

#include <cstdint>
#include <string>

#include "jet/dao_types.h"
#include "run/run_state.h"

namespace tables {

// True for Text and Memo values.
bool IsTextValue(const jet::Value& value);

// The value joined into a text: Null gives an empty text.
std::string JoinedText(const jet::Value& value);

// The value assigned to a text variable: Null is the error 94.
std::string TextOf(run::RunState& state, const jet::Value& value);

// The value assigned to a 16-bit integer variable: Null is 94, a text that is
// no number 13, a number beyond 16 bits 6; fractions round to even.
std::int16_t Integer16Of(run::RunState& state, const jet::Value& value);

}  // namespace tables
