// Fuzz target: the text-to-number rule against its model, on any text up to
// 300 characters (the model classifies the text's shape first and values its
// digits apart), and the decimal text of any 32-bit value read back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(TextToInt(text) == ModelTextToInt(text), "text to number differs from the model");

    if (size >= 4) {
        int32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%d", value);
        const std::string shown = IntToText(value);
        Check(shown == expected, "number to text is not plain decimal");
        Check(TextToInt(shown) == value, "a number's text does not read back");
        Check(TextToInt(" " + shown) == value, "a leading blank changes the value");
        Check(TextToInt(shown + " ") == 0, "a trailing blank does not give 0");
    }
    return 0;
}
