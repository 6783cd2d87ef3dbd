// The window's gamepads, driven through SDL's virtual joystick: each button's
// key, the stick, a held direction's repeat, the digit picker in the title,
// and pads plugged in and out while the game runs. On SDL's offscreen driver,
// or on the display in DISPLAY when SNAKE_GAMEPAD_DISPLAY is 1 (the X wait).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/keyboard.h"
#include "platform/sdl/window.h"

namespace {

class DriverEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // SDL drops a pad's events while no window of the program has the
        // focus, and nothing gives the test's window the focus.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        const char* onDisplay = std::getenv("SNAKE_GAMEPAD_DISPLAY");
        if (onDisplay == nullptr || std::strcmp(onDisplay, "1") != 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SNAKE_ALLOW_OFFSCREEN", "1", 1);
            // The driver's own framebuffer, as an X window has the server's
            // (see window_test.cpp).
            setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        }
    }
};
const ::testing::Environment* const kDriver =
    ::testing::AddGlobalTestEnvironment(new DriverEnvironment);

// The longest a test waits for a state (a key, a pad taken in), in
// microseconds: only a hang takes that long.
constexpr int64_t kPatience = 30000000;

class GamepadWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        int maxX = 0;
        int maxY = 0;
        ASSERT_EQ(BackendOpenScreen(&maxX, &maxY), 0) << SDL_GetError();
        ClearKeyboard();
        joystick = Attach();
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        Detach(joystick);
        ClearKeyboard();
    }

    // Runs the backend's waits, 10 ms at a time, until `done()` holds; false
    // when the patience ran out first.
    template <typename Done>
    static bool WaitUntil(Done done) {
        const int64_t limit = BackendNowMicros() + kPatience;
        while (!done()) {
            if (BackendNowMicros() >= limit) return false;
            BackendWait(BackendNowMicros() + 10000);
        }
        return true;
    }

    // True while a game controller is open for the pad `id`: the test opens
    // joysticks only, so that controller is the backend's.
    static bool Opened(SDL_JoystickID id) {
        return SDL_GameControllerFromInstanceID(id) != nullptr;
    }

    // Plugs in a virtual pad with a game controller's buttons and axes.
    static SDL_Joystick* Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return nullptr;
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        // The backend opens it before a button goes down.
        if (pad != nullptr && !WaitUntil([&] { return Opened(SDL_JoystickInstanceID(pad)); })) {
            ADD_FAILURE() << "the backend never opened the pad";
        }
        return pad;
    }
    static void Detach(SDL_Joystick* pad) {
        if (pad == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
        // The backend sees the pad go.
        EXPECT_TRUE(WaitUntil([&] { return !Opened(id); })) << "the backend never closed the pad";
    }

    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    void Stick(int16_t x, int16_t y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
    }

    // Waits until SDL has taken in the button's state (it reads a pad only
    // in a pump). Every event of that pump has then been handled, or one
    // typed a key, which ended the wait and is queued: a key it should not
    // have typed is in the queue.
    void TakenButton(SDL_GameControllerButton button, bool down) {
        EXPECT_TRUE(WaitUntil([&] {
            return (SDL_JoystickGetButton(joystick, button) != 0) == down;
        })) << "SDL never took in the button "
            << SDL_GameControllerGetStringForButton(button);
    }
    // The same for the stick's position.
    void TakenStick(int16_t x, int16_t y) {
        EXPECT_TRUE(WaitUntil([&] {
            return SDL_JoystickGetAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX) == x &&
                   SDL_JoystickGetAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY) == y;
        })) << "SDL never took in the stick at "
            << x << ", " << y;
    }

    // The codes the game reads once `count` keystrokes came (or the patience
    // ran out), the waits sleeping as the game's do.
    static std::vector<int> Codes(int count) {
        WaitUntil([&] { return QueuedKeystrokes() >= count; });
        std::vector<int> codes;
        while (QueuedKeystrokes() > 0) {
            const uint8_t ch = ReadKey();
            codes.push_back(ch);
            if (ch == 0) codes.push_back(ReadKey());
        }
        return codes;
    }

    SDL_Joystick* joystick = nullptr;
};

TEST_F(GamepadWindow, EachButtonTypesItsKey) {
    struct Case {
        SDL_GameControllerButton button;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {13}},
        {SDL_CONTROLLER_BUTTON_B, {27}},
        {SDL_CONTROLLER_BUTTON_X, {'p'}},
        {SDL_CONTROLLER_BUTTON_START, {13}},
        {SDL_CONTROLLER_BUTTON_BACK, {27}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {0, 72}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0, 80}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0, 75}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0, 77}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        Button(c.button, true);
        if (c.codes.empty()) TakenButton(c.button, true);
        const std::vector<int> codes = Codes(c.codes.empty() ? 0 : 1);
        Button(c.button, false);
        TakenButton(c.button, false);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(QueuedKeystrokes(), 0) << "a release types nothing";
    }
}

// The menu's key wait sleeps until the pad's button wakes it.
TEST_F(GamepadWindow, AKeyWaitWakesForTheButton) {
    Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(ReadKey(), 13);
    Button(SDL_CONTROLLER_BUTTON_A, false);
}

TEST_F(GamepadWindow, TheStickTypesOneArrowPerPush) {
    Stick(30000, 0);
    EXPECT_EQ(Codes(1), (std::vector<int>{0, 77}));
    Stick(32767, 1000);
    TakenStick(32767, 1000);
    EXPECT_EQ(QueuedKeystrokes(), 0) << "a push further is the same push";
    Stick(0, 0);
    TakenStick(0, 0);
    EXPECT_EQ(QueuedKeystrokes(), 0) << "the stick's return types nothing";
    Stick(0, -30000);
    EXPECT_EQ(Codes(1), (std::vector<int>{0, 72}));
    Stick(3000, 5000);
    TakenStick(3000, 5000);
    EXPECT_EQ(QueuedKeystrokes(), 0) << "inside the dead zone";
}

// A held direction repeats while the wait sleeps, and stops at its release.
TEST_F(GamepadWindow, AHeldDirectionRepeats) {
    const int64_t start = BackendNowMicros();
    Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    const std::vector<int> codes = Codes(3);
    const int64_t took = BackendNowMicros() - start;
    Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(codes, (std::vector<int>{0, 80, 0, 80, 0, 80}));
    EXPECT_GE(took, kPadRepeatDelayMicros + kPadRepeatPeriodMicros);
    // The release is taken in before any later repeat; after it, no repeat
    // comes in a delay and a period, which a repeat still held would fill.
    TakenButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(QueuedKeystrokes(), 0) << "a repeat after the release";
    BackendWait(BackendNowMicros() + kPadRepeatDelayMicros + kPadRepeatPeriodMicros);
    EXPECT_EQ(QueuedKeystrokes(), 0) << "a repeat after the release";
}

TEST_F(GamepadWindow, ThePickerShowsItsDigitInTheTitleAndTypesItAtTheRelease) {
    Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    TakenButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    for (int i = 0; i < 2; ++i) {
        Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        TakenButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
        TakenButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    }
    EXPECT_EQ(QueuedKeystrokes(), 0) << "nothing typed while picking";
    SDL_Window* window = SDL_GetWindowFromID(WindowId());
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), "Wriggle - digit 2 (release to type it)");
    Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    EXPECT_EQ(Codes(1), (std::vector<int>{'2'}));
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), "Wriggle");
}

// A pad plugged out and another plugged in while the game runs.
TEST_F(GamepadWindow, PadsComeAndGo) {
    Detach(joystick);
    joystick = Attach();
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    Button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(Codes(1), (std::vector<int>{27}));
    Button(SDL_CONTROLLER_BUTTON_B, false);
}

}  // namespace
