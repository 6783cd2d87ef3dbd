// Key waits shared by the settings screen and the viewers.
#include "shell/keys.h"

#include "platform/keyboard.h"
#include "shell/state.h"

uint8_t ReadKeyCode() {
    Program.Key = ReadKey();
    if (Program.Key == 0) Program.Key = ReadKey();
    return Program.Key;
}

void WaitForEsc() {
    while (ReadKeyCode() != kKeyEsc) {
    }
}
