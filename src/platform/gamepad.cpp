// The gamepad's keys: the buttons' keystrokes into the keyboard queue, the
// stick turned into d-pad directions, a held direction's repeat and the
// shoulder button's digit picker.
#include "platform/gamepad.h"

#include <cmath>

#include "platform/keyboard.h"
#include "platform/keymap.h"

namespace {

// Relies on the four directions coming first in PadButton; the same numbers index kArrows and
// serve as stickDirection and repeating.
bool IsDirection(int button) {
    return button <= static_cast<int>(PadButton::Right);
}

bool IsShoulder(PadButton button) {
    return button == PadButton::LeftShoulder || button == PadButton::RightShoulder;
}

bool ShoulderHeld(const Gamepad& pad) {
    return pad.held[static_cast<int>(PadButton::LeftShoulder)] ||
           pad.held[static_cast<int>(PadButton::RightShoulder)];
}

void Type(const MappedKey& key) {
    PushKeystroke(key.ch, key.scan);
}

// The arrow of a direction, or the picker's step while it is open; true when
// a key was typed.
bool Direction(Gamepad& pad, int direction) {
    if (pad.picking) {
        // Left and Right leave the digit alone. Adding 9 steps down without going negative: 0
        // becomes 9, 5 becomes 4.
        if (direction == static_cast<int>(PadButton::Up)) pad.digit = (pad.digit + 1) % 10;
        if (direction == static_cast<int>(PadButton::Down)) pad.digit = (pad.digit + 9) % 10;
        return false;
    }
    // Must stay in PadButton's order, as the direction is the index.
    constexpr PcKey kArrows[] = {PcKey::Up, PcKey::Down, PcKey::Left, PcKey::Right};
    Type(*PcKeystroke(kArrows[direction]));
    return true;
}

// The newest direction takes over the repeat from one still held, and acts at once. The repeat is
// armed while picking too, so a held Up or Down keeps stepping the digit.
bool DirectionPushed(Gamepad& pad, int direction, int64_t now) {
    pad.repeating = direction;
    pad.repeatAt = now + kPadRepeatDelayMicros;
    return Direction(pad, direction);
}

void DirectionReleased(Gamepad& pad, int direction) {
    // Letting go of an older direction must not stop the newer one's repeat.
    if (pad.repeating != direction) return;
    pad.repeating = -1;
    pad.repeatAt = INT64_MAX;
}

// The direction of a stick at (x, y) for one that held `current` (or -1).
int StickDirection(int current, double x, double y) {
    const double push = std::fmax(std::fabs(x), std::fabs(y));
    // Two thresholds keep a stick near the edge from flickering: a push of 0.4 keeps a held
    // direction but does not start one.
    if (push < (current >= 0 ? kStickRelease : kStickPress)) return -1;
    if (current >= 0 && push < kStickPress) return current;
    // Equal pushes on both axes count as vertical.
    if (std::fabs(x) > std::fabs(y)) {
        return static_cast<int>(x > 0 ? PadButton::Right : PadButton::Left);
    }
    return static_cast<int>(y > 0 ? PadButton::Down : PadButton::Up);
}

}  // namespace

bool PadButtonChanged(Gamepad& pad, PadButton button, bool down, int64_t nowMicros) {
    const int index = static_cast<int>(button);
    // A state reported again changes nothing, so a held button types once.
    if (pad.held[index] == down) return false;
    pad.held[index] = down;
    if (IsDirection(index)) {
        if (down) return DirectionPushed(pad, index, nowMicros);
        DirectionReleased(pad, index);
        return false;
    }
    if (IsShoulder(button)) {
        if (down && !pad.picking) {
            // Keeps what is physically held but stops the repeat, so a direction held from before
            // does not step the new digit.
            pad = Gamepad{pad.held, pad.stickDirection, -1, INT64_MAX, true, false, 0};
        } else if (!down && pad.picking && !ShoulderHeld(pad)) {
            pad.picking = false;
            if (pad.pickCancelled) return false;
            Type({static_cast<uint8_t>('0' + pad.digit), 0});
            return true;
        }
        return false;
    }
    if (!down) return false;
    if (pad.picking) {
        // The picker stays open until the shoulders are released, so other buttons still type
        // nothing.
        if (button == PadButton::East) pad.pickCancelled = true;
        return false;
    }
    switch (button) {
        case PadButton::South:
        case PadButton::Start:
            Type(*PcKeystroke(PcKey::Enter));
            return true;
        case PadButton::East:
        case PadButton::Back:
            Type(*PcKeystroke(PcKey::Esc));
            return true;
        case PadButton::West:
            Type({'p', 0});
            return true;
        default:
            return false;
    }
}

bool PadStickMoved(Gamepad& pad, double x, double y, int64_t nowMicros) {
    const int direction = StickDirection(pad.stickDirection, x, y);
    if (direction == pad.stickDirection) return false;
    // The stick can swing from one direction to another without passing the centre, so the old one
    // is released first.
    if (pad.stickDirection >= 0) DirectionReleased(pad, pad.stickDirection);
    pad.stickDirection = direction;
    return direction >= 0 && DirectionPushed(pad, direction, nowMicros);
}

bool PadRepeat(Gamepad& pad, int64_t nowMicros) {
    if (pad.repeating < 0 || nowMicros < pad.repeatAt) return false;
    // Counted from now, not from the missed time: due at 500000 but called at 800000, it types one
    // key and waits until 892000.
    pad.repeatAt = nowMicros + kPadRepeatPeriodMicros;
    return Direction(pad, pad.repeating);
}

int64_t PadNextRepeat(const Gamepad& pad) {
    return pad.repeatAt;
}

int PadPickerDigit(const Gamepad& pad) {
    // A cancelled picker still gives its digit until it closes.
    return pad.picking ? pad.digit : -1;
}
