// One game from its first key to Esc or a crash: tick by tick a move in the
// direction in force, a repaint, the speed level's delay and at most one key.
#include "game/game_loop.h"

#include <optional>

#include "game/step.h"
#include "game/view.h"
#include "platform/keyboard.h"
#include "platform/replay_record.h"
#include "platform/runtime.h"
#include "platform/timing.h"

namespace {

// A key code, with the 0 that opens an extended key read past.
uint8_t ReadGameKey() {
    const uint8_t code = ReadKey();
    return code == 0 ? ReadKey() : code;
}

// The key that starts the game: read and recorded, or in a replay the played
// run's first, once the set-up's screen is shown (the poll shows it).
uint8_t FirstKey() {
    if (RunPlaying()) {
        KeyPressed();
        return TakePlayedKey();
    }
    const uint8_t code = ReadGameKey();
    RecordKey(code);
    return code;
}

bool IsGameKey(uint8_t code) {
    return code == kKeyEsc || code == kKeyUp || code == kKeyLeft || code == kKeyRight ||
           code == kKeyDown || code == kKeyPause;
}

bool IsReversal(uint8_t prev, uint8_t code) {
    return (prev == kKeyUp && code == kKeyDown) || (prev == kKeyDown && code == kKeyUp) ||
           (prev == kKeyLeft && code == kKeyRight) || (prev == kKeyRight && code == kKeyLeft);
}

bool IsDirection(uint8_t key) {
    return key == kKeyUp || key == kKeyLeft || key == kKeyRight || key == kKeyDown;
}

// The head's neighbour in the direction of `key`, through the board's edges.
void NextCell(uint8_t key, int& x, int& y) {
    switch (key) {
        case kKeyRight:
            x = x >= kBoardCols ? 1 : x + 1;
            break;
        case kKeyDown:
            y = y >= kBoardRows ? 1 : y + 1;
            break;
        case kKeyLeft:
            x = x <= 1 ? kBoardCols : x - 1;
            break;
        case kKeyUp:
            y = y <= 1 ? kBoardRows : y - 1;
            break;
        default:
            break;
    }
}

}  // namespace

uint16_t TickDelay(uint8_t speedLevel) {
    const int level = speedLevel > kFastestLevel ? kFastestLevel : speedLevel;
    return static_cast<uint16_t>(100 * (190 - 20 * level));
}

void RunGame(SnakeNode* head, SnakeNode* tail, Board& board, uint8_t speedLevel, uint16_t score) {
    FailurePlace place{"RunGame"};
    // Looking away before the first key is answered by that key: the read
    // passes over it.
    uint8_t key = FirstKey();
    bool over = false;
    for (;;) {
        // Tick: a move in the direction in force, or the pause's wait.
        if (IsDirection(key)) {
            int x = head->X;
            int y = head->Y;
            NextCell(key, x, y);
            SnakeNode* node = NewNode(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
            head->Next = node;
            head = node;
            over = StepSnake(head, tail, board, score);
        } else if (key == kKeyPause && !RunPlaying()) {
            // Asleep until a key, which the key read below takes; looking
            // away meanwhile adds no pause. A replay's next key is due now.
            WaitForKey();
            ForgetLookAway();
        }

        // Repaint, unless the game-over screen is up.
        if (!over) DrawBoard(board);

        // Wait one tick at the speed level.
        Delay(TickDelay(speedLevel));
        RunTick();

        // At most one key: a new direction, the pause, the end; a look-away
        // stands among the keys as a "p" typed at its moment. Each key taken
        // is recorded; a replay takes the played run's key at this tick.
        const bool pressed = KeyPressed();
        if (over || (RunPlaying() && PlayedPastEnd())) break;
        std::optional<uint8_t> code;
        if (RunPlaying()) {
            // The viewer's own keys: Esc stops watching, others pass.
            if (pressed && ReadGameKey() == kKeyEsc) {
                StopPlaying();
                break;
            }
            if (PlayedKeyDue()) code = TakePlayedKey();
        } else if (TakeLookAway()) {
            code = kKeyPause;
            RecordKey(kKeyPause);
        } else if (pressed) {
            code = ReadGameKey();
            RecordKey(*code);
        }
        if (!code) continue;
        key = (!IsGameKey(*code) || IsReversal(key, *code)) ? key : *code;
        if (key == kKeyEsc) break;
    }
    RunEnded(score);
}
