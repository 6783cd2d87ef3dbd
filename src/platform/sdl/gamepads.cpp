// The window's gamepads: up to four of SDL's game controllers, each with the
// shared rules' state; their buttons and left stick typed as keys, and the
// digit picker's digit in the window's title while a shoulder button is held.
#include "platform/sdl/gamepads.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/sdl/display_wait.h"

namespace {

constexpr int64_t kPadPollMicros = 8000;
constexpr double kAxisFull = 32767.0;

struct Slot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    Gamepad pad;
};

struct Gamepads {
    bool opened = false;
    SDL_Window* window = nullptr;
    std::array<Slot, 4> slots;
    int shownDigit = -1;
};
Gamepads gPads;

Slot* SlotOf(SDL_JoystickID id) {
    for (Slot& slot : gPads.slots) {
        if (slot.controller != nullptr && slot.id == id) return &slot;
    }
    return nullptr;
}

void Plugged(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (SlotOf(id) != nullptr) return;
    for (Slot& slot : gPads.slots) {
        if (slot.controller != nullptr) continue;
        slot.controller = SDL_GameControllerOpen(deviceIndex);
        if (slot.controller == nullptr) return;
        slot.id = id;
        slot.pad = Gamepad{};
        return;
    }
}

void Unplugged(SDL_JoystickID id) {
    Slot* slot = SlotOf(id);
    if (slot == nullptr) return;
    SDL_GameControllerClose(slot->controller);
    *slot = Slot{};
}

// The shared rules' button for a SDL controller button, or false.
bool PadButtonOf(uint8_t button, PadButton& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = PadButton::Up;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = PadButton::Down;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = PadButton::Left;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = PadButton::Right;
            return true;
        case SDL_CONTROLLER_BUTTON_A:
            out = PadButton::South;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = PadButton::East;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = PadButton::West;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = PadButton::Start;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = PadButton::Back;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = PadButton::LeftShoulder;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = PadButton::RightShoulder;
            return true;
        default:
            return false;
    }
}

double Axis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return std::clamp(SDL_GameControllerGetAxis(controller, axis) / kAxisFull, -1.0, 1.0);
}

// The window's title names the picker's digit while it is open.
void ShowPickerDigit() {
    int digit = -1;
    for (const Slot& slot : gPads.slots) {
        if (slot.controller != nullptr && PadPickerDigit(slot.pad) >= 0) {
            digit = PadPickerDigit(slot.pad);
            break;
        }
    }
    if (digit == gPads.shownDigit || gPads.window == nullptr) return;
    gPads.shownDigit = digit;
    const std::string title =
        digit < 0 ? "Wriggle"
                  : "Wriggle - digit " + std::to_string(digit) + " (release to type it)";
    SDL_SetWindowTitle(gPads.window, title.c_str());
}

}  // namespace

void OpenGamepads(SDL_Window* window) {
    if (gPads.opened) return;
    gPads.opened = true;
    gPads.window = window;
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool HandleGamepadEvent(const SDL_Event& event) {
    bool typed = false;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Plugged(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Unplugged(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Slot* slot = SlotOf(event.cbutton.which);
            PadButton button;
            if (slot == nullptr || !PadButtonOf(event.cbutton.button, button)) return false;
            typed = PadButtonChanged(slot->pad, button, event.type == SDL_CONTROLLERBUTTONDOWN,
                                     MonotonicMicros());
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Slot* slot = SlotOf(event.caxis.which);
            if (slot == nullptr || (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                                    event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)) {
                return false;
            }
            typed =
                PadStickMoved(slot->pad, Axis(slot->controller, SDL_CONTROLLER_AXIS_LEFTX),
                              Axis(slot->controller, SDL_CONTROLLER_AXIS_LEFTY), MonotonicMicros());
            break;
        }
        default:
            return false;
    }
    ShowPickerDigit();
    return typed;
}

bool RepeatGamepads(int64_t nowMicros) {
    bool typed = false;
    for (Slot& slot : gPads.slots) {
        if (slot.controller != nullptr) typed = PadRepeat(slot.pad, nowMicros) || typed;
    }
    ShowPickerDigit();
    return typed;
}

int64_t GamepadsDue(int64_t lastPumpMicros) {
    int64_t due = INT64_MAX;
    for (const Slot& slot : gPads.slots) {
        if (slot.controller == nullptr) continue;
        due = std::min({due, lastPumpMicros + kPadPollMicros, PadNextRepeat(slot.pad)});
    }
    return due;
}
