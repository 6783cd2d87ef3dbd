// Number text both ways. Text to number follows the runtime's rule: leading
// spaces (a tab is not a blank here), an optional sign, then decimal digits or
// "$" and hexadecimal digits, and nothing after them; anything else is 0.
#include "platform/numtext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string IntToText(long value) {
    return std::to_string(value);
}

int32_t TextToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        // Hexadecimal: up to 32 bits taken as a pattern, so "$FFFFFFFF" is -1.
        ++i;
        if (i == text.size()) return 0;
        uint32_t value = 0;
        for (; i < text.size(); ++i) {
            const int digit = HexValue(text[i]);
            if (digit < 0 || value > 0x0FFFFFFFU) return 0;
            value = value * 16U + static_cast<uint32_t>(digit);
        }
        if (negative) value = 0U - value;
        return static_cast<int32_t>(value);
    }
    if (i == text.size()) return 0;
    // Decimal: within the signed 32-bit range, "-2147483648" included.
    const int64_t max = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
        if (value > max) return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}
