// What the end-to-end tests share: the program under test, its text, and a run with keys.
#pragma once

#include <chrono>
#include <string>

#include "pty_session.h"

// The program built beside these tests, or the one PLOVARK_UNDER_TEST names (an installed copy).
extern const std::string binary;

inline const std::string usage_text =
    "plovark.exe param1 param2 ...\n"
    "\n"
    "Command line parameters:\n"
    "-help   Get help\n"
    "\n"
    "Press A Key...\n";

// What the program asks of the terminal while it waits (modifyOtherKeys, then the kitty keyboard
// protocol), and how it takes that back.
inline const std::string push_keyboard = "\x1b[>4;2m\x1b[>29u";
inline const std::string pop_keyboard = "\x1b[<u\x1b[>4m";

std::string with_crlf(const std::string& text);
std::string without_cr(const std::string& text);

struct Outcome {
    int wait_status = -1;
    std::string screen;
    std::string unread;
    bool settings_restored = false;
    rusage usage{};
};

// Starts the program, waits for raw input, types `keys`, and collects what happened.
Outcome run_with_keys(const std::string& keys, const PtyOptions& options = {});

// The real-time signal range of the program's C library: the tests' own, unless
// PLOVARK_SIGRTMIN and PLOVARK_SIGRTMAX say otherwise (musl keeps three more than glibc).
int program_sigrtmin();
int program_sigrtmax();

// The exit status, or -1000 - the signal that ended the program.
int exit_code(int wait_status);
// The wait status in words: "exit 107", "signal 15 (Terminated)", "stopped by signal 22 (...)".
std::string status_text(int wait_status);

int occurrences(const std::string& text, const std::string& part);

// What keeps `now` from being the raw input the program waits in, made from `found`; "" if none.
std::string raw_input_faults(const termios& now, const termios& found);
// What differs between two terminal settings; "" if nothing.
std::string settings_difference(const termios& now, const termios& found);

// Waits until the program waits for a key: raw input in force and the keyboard flags pushed
// `depth` times more than popped.
bool pty_wait_waiting(PtySession& session, int depth = 1, int timeout_ms = 2000);
// What the program has left changed: the settings that differ from the ones found, pushes not
// matched by pops, a pop before its push; "" when the terminal is as found.
std::string left_behind(PtySession& session);

// Busy-waits: a gap between two signals, finer than a sleep can make it.
void spin_for(std::chrono::microseconds gap);
