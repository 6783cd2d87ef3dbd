// Number text both ways: decimal text of a number, and the value of a text
// by the runtime's rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decimal text, no padding, a minus sign for negatives.
std::string IntToText(long value);
// Leading spaces (a tab is no blank: "\t5" is 0), an optional "+" or "-",
// then decimal digits or "$" and hexadecimal digits (either case), to the end
// of the text and within the signed 32-bit range; any other text (empty, a
// sign or "$" alone, anything after the digits, out of range) is 0. Up to 32
// bits of hexadecimal are taken as a bit pattern, so "$FFFFFFFF" is -1 and
// "$100000000" is 0; a sign before "$" negates the pattern.
int32_t TextToInt(std::string_view text);
