#!/bin/bash
# The window's gamepad tests (gamepad_window_test, SDL's virtual joystick) on
# a display of their own, so that the waits sleep on the X connection as the
# game's do and must still wake for the pads. Needs GAMEPAD_TEST_BIN.
E2E_NAME=gamepad
source "$(dirname "$0")/lib.sh"
trap e2e_cleanup EXIT

e2e_start_xvfb
SNAKE_GAMEPAD_DISPLAY=1 "$GAMEPAD_TEST_BIN" || fail "the gamepad tests failed on $DISPLAY"
