// Number text both ways: decimal text of a number, and the value of a text
// by the runtime's rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decimal text, no padding, a minus sign for negatives.
std::string IntToText(long value);
// Leading blanks, an optional "+" or "-", then decimal digits or "$" and
// hexadecimal digits, to the end of the text and within the signed 32-bit
// range; any other text (empty, anything after the digits, out of range) is 0.
int32_t TextToInt(std::string_view text);
