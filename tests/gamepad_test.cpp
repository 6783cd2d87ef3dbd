// The gamepad's keys on the headless backend: each row a few moves of the
// buttons and the stick, at given times, and the keystrokes that reach the
// keyboard queue; the picker's digit as it is shown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"

namespace {

// One move: a button down or up, the stick to (x, y), or a repeat check.
struct Move {
    enum Kind { Button, Stick, Repeat } kind;
    PadButton button;
    bool down;
    double x, y;
    int64_t at;
};

Move Down(PadButton b, int64_t at = 0) {
    return {Move::Button, b, true, 0, 0, at};
}
Move Up(PadButton b, int64_t at = 0) {
    return {Move::Button, b, false, 0, 0, at};
}
Move Stick(double x, double y, int64_t at = 0) {
    return {Move::Stick, PadButton::Up, false, x, y, at};
}
Move RepeatAt(int64_t at) {
    return {Move::Repeat, PadButton::Up, false, 0, 0, at};
}
Move Press(PadButton b, int64_t at = 0) {
    return Down(b, at);
}

struct PadCase {
    const char* name;
    std::vector<Move> moves;
    // The codes the game reads: a character, or 0 and a scan code.
    std::vector<int> codes;
};

void PrintTo(const PadCase& c, std::ostream* out) {
    *out << "codes";
    for (const int code : c.codes)
        *out << " " << code;
}

constexpr int64_t kDelay = kPadRepeatDelayMicros;
constexpr int64_t kPeriod = kPadRepeatPeriodMicros;

const PadCase kCases[] = {
    {"DpadUp", {Press(PadButton::Up)}, {0, 72}},
    {"DpadDown", {Press(PadButton::Down)}, {0, 80}},
    {"DpadLeft", {Press(PadButton::Left)}, {0, 75}},
    {"DpadRight", {Press(PadButton::Right)}, {0, 77}},
    {"SouthIsEnter", {Press(PadButton::South)}, {13}},
    {"EastIsEsc", {Press(PadButton::East)}, {27}},
    {"WestIsP", {Press(PadButton::West)}, {'p'}},
    {"StartIsEnter", {Press(PadButton::Start)}, {13}},
    {"BackIsEsc", {Press(PadButton::Back)}, {27}},
    {"AButtonTypesOncePerPress",
     {Down(PadButton::South), Down(PadButton::South), RepeatAt(2 * kDelay), Up(PadButton::South),
      Down(PadButton::South, 3 * kDelay)},
     {13, 13}},
    // A held direction repeats as a held key: after the delay, then each period.
    {"HeldDpadRepeats",
     {Down(PadButton::Right), RepeatAt(kDelay - 1), RepeatAt(kDelay),
      RepeatAt(kDelay + kPeriod - 1), RepeatAt(kDelay + kPeriod)},
     {0, 77, 0, 77, 0, 77}},
    {"ReleasedDpadStops",
     {Down(PadButton::Up), Up(PadButton::Up, 10), RepeatAt(2 * kDelay)},
     {0, 72}},
    {"LateRepeatCheckTypesOne", {Down(PadButton::Left), RepeatAt(10 * kDelay)}, {0, 75, 0, 75}},
    {"TheLastDirectionPushedRepeats",
     {Down(PadButton::Up), Down(PadButton::Left, 100), Up(PadButton::Up, 200),
      RepeatAt(kDelay + 100)},
     {0, 72, 0, 75, 0, 75}},
    // The stick: a push past the dead zone, one key per push.
    {"StickInsideTheDeadZone", {Stick(0.45, -0.3), Stick(0, 0.4)}, {}},
    {"StickRight", {Stick(0.8, 0.1)}, {0, 77}},
    {"StickUpWinsOverLessRight", {Stick(0.5, -0.9)}, {0, 72}},
    {"StickOnePushOneKey", {Stick(0.6, 0), Stick(0.9, 0), Stick(0.4, 0), Stick(0.7, 0)}, {0, 77}},
    {"StickBackAndPushedAgain", {Stick(0.9, 0), Stick(0.1, 0), Stick(0.9, 0)}, {0, 77, 0, 77}},
    {"StickTurnsDown", {Stick(-0.9, 0), Stick(0, 0.9)}, {0, 75, 0, 80}},
    {"HeldStickRepeats", {Stick(0, 1), RepeatAt(kDelay)}, {0, 80, 0, 80}},
    {"StickLetGoStopsTheRepeat", {Stick(0, 1), Stick(0, 0.1, 10), RepeatAt(kDelay)}, {0, 80}},
    // The digit picker: a shoulder held, Up and Down step, the release types.
    {"PickerTypesZero", {Down(PadButton::LeftShoulder), Up(PadButton::LeftShoulder)}, {'0'}},
    {"PickerUpThree",
     {Down(PadButton::RightShoulder), Press(PadButton::Up), Up(PadButton::Up), Press(PadButton::Up),
      Up(PadButton::Up), Press(PadButton::Up), Up(PadButton::Up), Up(PadButton::RightShoulder)},
     {'3'}},
    {"PickerDownWrapsToNine",
     {Down(PadButton::LeftShoulder), Press(PadButton::Down), Up(PadButton::LeftShoulder)},
     {'9'}},
    {"PickerHeldUpRepeats",
     {Down(PadButton::LeftShoulder), Down(PadButton::Up), RepeatAt(kDelay),
      RepeatAt(kDelay + kPeriod), Up(PadButton::LeftShoulder)},
     {'3'}},
    {"PickerByStick",
     {Down(PadButton::LeftShoulder), Stick(0, -0.9), Stick(0, 0), Stick(0, -0.9),
      Up(PadButton::LeftShoulder)},
     {'2'}},
    {"PickerEastCancels",
     {Down(PadButton::LeftShoulder), Press(PadButton::Up), Press(PadButton::East),
      Up(PadButton::LeftShoulder)},
     {}},
    {"PickerOtherButtonsTypeNothing",
     {Down(PadButton::LeftShoulder), Press(PadButton::South), Press(PadButton::West),
      Press(PadButton::Left), Up(PadButton::LeftShoulder)},
     {'0'}},
    {"PickerStaysOpenWhileEitherShoulderIsHeld",
     {Down(PadButton::LeftShoulder), Press(PadButton::Up), Down(PadButton::RightShoulder),
      Up(PadButton::LeftShoulder), Up(PadButton::Up), Press(PadButton::Up),
      Up(PadButton::RightShoulder)},
     {'2'}},
    {"PickerOpensAtZeroEachTime",
     {Down(PadButton::LeftShoulder), Press(PadButton::Up), Up(PadButton::LeftShoulder),
      Down(PadButton::LeftShoulder), Up(PadButton::LeftShoulder)},
     {'1', '0'}},
    {"ArrowsAgainAfterThePicker",
     {Down(PadButton::LeftShoulder), Up(PadButton::LeftShoulder), Press(PadButton::Up)},
     {'0', 0, 72}},
};

class PadKeys : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadKeys, TypeTheirKeystrokes) {
    HeadlessReset();
    Gamepad pad;
    bool typed = false;
    for (const Move& m : GetParam().moves) {
        switch (m.kind) {
            case Move::Button:
                typed = PadButtonChanged(pad, m.button, m.down, m.at) || typed;
                break;
            case Move::Stick:
                typed = PadStickMoved(pad, m.x, m.y, m.at) || typed;
                break;
            case Move::Repeat:
                typed = PadRepeat(pad, m.at) || typed;
                break;
        }
    }
    std::vector<int> codes;
    while (QueuedKeystrokes() > 0) {
        const uint8_t ch = ReadKey();
        codes.push_back(ch);
        if (ch == 0) codes.push_back(ReadKey());
    }
    EXPECT_EQ(codes, GetParam().codes);
    EXPECT_EQ(typed, !GetParam().codes.empty()) << "a backend wakes the game for a key";
}

INSTANTIATE_TEST_SUITE_P(Moves, PadKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The digit a backend shows while the picker is open, and when it is due to
// wake for the next repeat.
TEST(PadPicker, ShowsItsDigitOnlyWhileOpen) {
    HeadlessReset();
    Gamepad pad;
    EXPECT_EQ(PadPickerDigit(pad), -1);
    EXPECT_EQ(PadNextRepeat(pad), INT64_MAX);
    PadButtonChanged(pad, PadButton::LeftShoulder, true, 0);
    EXPECT_EQ(PadPickerDigit(pad), 0);
    PadButtonChanged(pad, PadButton::Down, true, 1000);
    EXPECT_EQ(PadPickerDigit(pad), 9);
    EXPECT_EQ(PadNextRepeat(pad), 1000 + kDelay);
    PadButtonChanged(pad, PadButton::Down, false, 2000);
    EXPECT_EQ(PadNextRepeat(pad), INT64_MAX);
    PadButtonChanged(pad, PadButton::LeftShoulder, false, 3000);
    EXPECT_EQ(PadPickerDigit(pad), -1);
}

}  // namespace
