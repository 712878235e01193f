// What the end-to-end tests share: the program under test, its text, and a run with keys.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "pty_session.h"
#include "usage_text.h"

// The program built beside these tests, or the one PLOVARK_UNDER_TEST names (an installed copy).
extern const std::string binary;

// What the program asks of the terminal while it waits (modifyOtherKeys, then the kitty keyboard
// protocol), and how it takes that back.
inline const std::string push_keyboard = "\x1b[>4;2m\x1b[>5u";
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

#ifdef SIGRTMIN  // macOS has no real-time signals
// The real-time signal range of the program's C library: the tests' own, unless
// PLOVARK_SIGRTMIN and PLOVARK_SIGRTMAX say otherwise (musl keeps three more than glibc).
int program_sigrtmin();
int program_sigrtmax();
#endif

// The exit status, or -1000 - the signal that ended the program.
int exit_code(int wait_status);
// The wait status in words: "exit 107", "signal 15 (Terminated)", "stopped by signal 22 (...)".
std::string status_text(int wait_status);
// The same words for an exit, an end by a signal and a stop, to compare status_text with. POSIX
// defines no way to build a wait status (W_EXITCODE is not in every C library).
std::string exited_with(int code);
std::string ended_by(int signal_number);
std::string stopped_by(int signal_number);

int occurrences(const std::string& text, const std::string& part);

// What keeps `now` from being the raw input the program waits in, made from `found`; "" if none.
std::string raw_input_faults(const termios& now, const termios& found);
// What differs between two terminal settings; "" if nothing.
std::string settings_difference(const termios& now, const termios& found);

// Waits until the program waits for a key: raw input in force and the keyboard flags pushed
// `depth` times more than popped. False at once when the program has ended (pty_all_ended).
bool pty_wait_waiting(PtySession& session, int depth = 1, int timeout_ms = 2000);
// What the program has left changed: the settings that differ from the ones found, pushes not
// matched by pops, a pop before its push; "" when the terminal is as found.
std::string left_behind(PtySession& session);
// left_behind as a check: fails saying what was left.
testing::AssertionResult nothing_left_behind(PtySession& session);
// Waits until `pid` shows stopped (state T), as a user waits to see a job stopped.
testing::AssertionResult shows_stopped(pid_t pid, int timeout_ms = 5000);

// Runs in `runs` that may stay stopped after a stop and a SIGCONT sent just after it. On Linux
// none: the program leaves the stop pending for the kernel to take. Elsewhere it catches the
// stop, sets the terminal back and stops itself, and a SIGCONT that comes between its look at
// what is pending and its own stop is discarded by that stop: a window of a system call.
constexpr int runs_stop_may_outlive_sigcont(int runs)
{
#ifdef __linux__
    return 0 * runs;
#else
    return runs / 50;  // more is a SIGCONT lost outside that window
#endif
}

// Busy-waits: a gap between two signals, finer than a sleep can make it.
void spin_for(std::chrono::microseconds gap);
