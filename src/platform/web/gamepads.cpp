// The page's gamepads: the buttons and left stick that the page's poll
// (gamepad.js) reads through the Gamepad API each animation frame, run
// through the shared gamepad rules (platform/gamepad.h) into the key queue.
#include <emscripten.h>

#include <array>

#include "platform/backend.h"
#include "platform/gamepad.h"
#include "platform/web/page_calls.h"

namespace {

// The pads the Gamepad API numbers 0 to 3.
std::array<Gamepad, 4> gPads;

}  // namespace

// Called by the page's poll for pad `index` with its buttons (bit n for
// PadButton n, pressed) and its left stick (-1 to 1, y downwards). Bit 0 of
// the result is kPadTyped when a key went to the queue; the bits from
// kPadDigitShift up hold the picker's digit plus one (0 while it is closed).
extern "C" EMSCRIPTEN_KEEPALIVE int WebGamepad(int index, unsigned buttons, double x, double y) {
    if (index < 0 || index >= static_cast<int>(gPads.size())) return 0;
    Gamepad& pad = gPads[static_cast<size_t>(index)];
    const int64_t now = BackendNowMicros();
    bool typed = false;
    for (int b = 0; b < kPadButtons; ++b) {
        typed = PadButtonChanged(pad, static_cast<PadButton>(b), ((buttons >> b) & 1) != 0, now) ||
                typed;
    }
    typed = PadStickMoved(pad, x, y, now) || typed;
    typed = PadRepeat(pad, now) || typed;
    return (typed ? kPadTyped : 0) | ((PadPickerDigit(pad) + 1) << kPadDigitShift);
}

// Called by the page when pad `index` is gone: its held buttons are dropped
// without typing anything (an open picker types nothing).
extern "C" EMSCRIPTEN_KEEPALIVE void WebGamepadGone(int index) {
    if (index < 0 || index >= static_cast<int>(gPads.size())) return;
    gPads[static_cast<size_t>(index)] = Gamepad{};
}
