// Tests of the number text service: numbers written as text and text read as
// a number by the runtime's rule.
#include <cstdint>

#include "platform/numtext.h"
#include "test_support.h"

TEST(NumberText, IntToText) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(85), "85");
    EXPECT_EQ(IntToText(65535), "65535");
    EXPECT_EQ(IntToText(-12), "-12");
    // The lowest 32-bit value has no positive counterpart of the same width, so the conversion
    // cannot simply negate it and write the digits.
    EXPECT_EQ(IntToText(-2147483648L), "-2147483648");
}

TEST(NumberText, TextToIntFollowsTheRuntimeRule) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // The whole text must be a number or the result is 0, so a trailing space or a tab spoils it
    // while leading spaces do not. Hexadecimal digits may fill all 32 bits, which makes $FFFFFFFF
    // -1, but decimal text must fit the signed range, so 2147483648 gives 0.
    const Case cases[] = {
        {"85", 85},
        {"0", 0},
        {"007", 7},
        {"   261", 261},
        {"+15", 15},
        {"-15", -15},
        {"  -3", -3},
        {"$ff", 255},
        {"$FF", 255},
        {"$1a2B", 0x1A2B},
        {"-$10", -16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$00000000FF", 255},
        {"$100000000", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"-", 0},
        {"$", 0},
        {"-$", 0},
        {"85 ", 0},
        {"85x", 0},
        {"8 5", 0},
        {"word", 0},
        {"$fg", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"\t5", 0},
        {"1e3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}
