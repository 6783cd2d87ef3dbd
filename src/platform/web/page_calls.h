// The bits of the results that the page's calls into the game return
// (WebKeyDown in backend_web.cpp, WebGamepad in gamepads.cpp). The page's
// modules read them from game_numbers.js, which the build writes from this
// header (numbers.cmake), so that both sides always agree.
#pragma once

// WebKeyDown: the page keeps the key from the browser (preventDefault).
constexpr int kKeyClaimed = 1;
// WebKeyDown: a keystroke went to the game's key queue.
constexpr int kKeyPushed = 2;
// WebGamepad: a keystroke went to the game's key queue.
constexpr int kPadTyped = 1;
// WebGamepad: the result shifted right by this holds the digit picker's
// digit plus one (0 while the picker is closed).
constexpr int kPadDigitShift = 1;
