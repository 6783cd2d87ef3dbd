// The key read of the settings screen's wait and the viewers' wait: one key,
// an extended key taken by its scan code.
#pragma once

#include <cstdint>

// Reads a key code; when it is 0, reads the next code and returns that one
// instead. Stores the result in Program.Key. Called by RunSettings and the
// viewers while they wait for Esc.
uint8_t ReadKeyCode();

// Reads key codes (as ReadKeyCode) until one is 27 (Esc). Called by the
// viewers.
void WaitForEsc();
