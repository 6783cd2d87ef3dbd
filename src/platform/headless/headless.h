// The test backend's controls: a virtual clock, scripted keystrokes, a chosen
// screen size, a console captured in memory and the end of the process turned
// into an exception that a test catches.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown by EndProcess instead of ending the test program.
struct ProcessExit : std::runtime_error {
    explicit ProcessExit(int exitStatus);
    int status;
};
// Thrown when the program waits for a key and the script has none left;
// `at` is the virtual time in microseconds.
struct KeysExhausted : std::runtime_error {
    explicit KeysExhausted(int64_t at);
};
// Thrown when the virtual clock passes the limit (a program polling forever).
struct VirtualTimeout : std::runtime_error {
    explicit VirtualTimeout(int64_t at);
};
// The status of a process killed by a signal, as a shell reports it (128 + 9).
constexpr int kKillStatus = 137;

// One keystroke as the keyboard gives it: a character code, or 0 and a scan
// code for a key without a character.
struct Keystroke {
    uint8_t ch;
    uint8_t scan;
};
constexpr Keystroke kUp{0, 72};
constexpr Keystroke kDown{0, 80};
constexpr Keystroke kLeft{0, 75};
constexpr Keystroke kRight{0, 77};
constexpr Keystroke kEnter{13, 28};
constexpr Keystroke kEsc{27, 1};
// A printable character typed as is.
constexpr Keystroke Char(char c) {
    return Keystroke{static_cast<uint8_t>(c), 0};
}

// Starts a fresh run: 640 x 480 screen, clock at 0, no keys, empty console,
// graphics closed, keyboard queue empty, heap released, random seed 1,
// games recorded (RunMode::Record),
// virtual-time limit one hour. Call at the start of every test.
void HeadlessReset();
// The height of the screen initgraph opens: 480, 350 or 200 rows.
void HeadlessSetScreenHeight(int height);
// Makes the next initgraph calls fail with `code` (grOk again to succeed).
void HeadlessFailGraphics(int code);
// Queues keystrokes that arrive `afterMicros` after the current virtual time.
// A scripted key whose time has come waits while the type-ahead queue is full
// (a typist who waits), so scripts never lose keys; call PushKeystroke to
// type into a full queue.
void HeadlessKeys(std::initializer_list<Keystroke> keys, int64_t afterMicros = 0);
// The player looks away (the window loses focus, the page is hidden)
// `afterMicros` after the current virtual time, in the script's order.
void HeadlessLookAway(int64_t afterMicros = 0);
// Queues the characters of `text`, each as typed.
void HeadlessType(const std::string& text, int64_t afterMicros = 0);
// Lines that the console line read takes from "standard input"; none: end of input.
void HeadlessStdinLines(int lines);
// Lines of "standard input" not yet read.
int HeadlessStdinLinesLeft();
// The value BackendClockSeed gives, and so the seed Randomize uses (1 after a reset).
void HeadlessSetClockSeed(uint32_t seed);
// The day BackendDayUtc gives (days since 1970-01-01; kHeadlessDay, 2024-10-04,
// after a reset).
constexpr uint32_t kHeadlessDay = 20000;
void HeadlessSetDay(uint32_t day);
// The virtual clock, in microseconds; and the limit that throws VirtualTimeout.
int64_t HeadlessNow();
void HeadlessSetTimeLimit(int64_t micros);
// Everything written to the console so far.
const std::string& HeadlessConsole();
// How many times the buffer was shown.
int HeadlessShows();
// Rows that differed from the frame shown before yet lay outside the bands a
// show was given (the display would have kept them stale), since the reset.
int HeadlessRowsShownStale();

// The screen at one wait: the virtual time and a 64-bit hash of all 480 rows.
struct FrameRecord {
    int64_t at;
    uint64_t hash;
    bool operator==(const FrameRecord&) const = default;
};
// Starts logging the screen at every wait (each BackendWait call, so after
// every game tick and at every poll); off after a reset.
void HeadlessLogFrames();
// The screens logged since HeadlessLogFrames, oldest first.
const std::vector<FrameRecord>& HeadlessFrameLog();
// Scripted keystrokes not yet delivered to the keyboard queue.
int HeadlessPendingKeys();
// Lets the file services take `steps` more steps that change the disk (see
// BackendFileStep) and kills the process at the next one: ProcessExit with
// kKillStatus is thrown before that system call, and open files are closed
// without their buffered data, as a kill leaves them. The kill comes once; a
// negative count (the default after a reset) never kills.
void HeadlessKillAfterFileSteps(int steps);
// File steps taken since the reset (the killed one not counted).
int HeadlessFileSteps();
// Pixel (x, y) in screen coordinates, from the buffer; -1 off the screen.
int ScreenPixel(int x, int y);
