// Runs of the program for the end-to-end tests: the program under test, a run with keys, its
// wait status in words, the signals it is sent and the stops it is seen in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "pty_session.h"
#include "usage_text.h"

// The program built beside these tests, or the one PLOVARK_UNDER_TEST names (an installed copy).
extern const std::string binary;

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

// Waits until `pid` shows stopped (state T), as a user waits to see a job stopped.
testing::AssertionResult shows_stopped(pid_t pid, int timeout_ms = 5000);

// Whether the program under test catches the stops with a handler and stops itself (macOS, the
// BSDs, and on Linux the plovark_caught_stops build, whose suite is run with
// PLOVARK_UNDER_TEST_STOPS=caught) rather than leaving them pending for the kernel to take, as
// Linux's stop notice lets it.
bool program_catches_stops();

// Runs in `runs` that may stay stopped after a stop and a SIGCONT sent 0 to `gap_range_us`
// later. Where the program leaves the stop pending, none. Where it catches the stop it sends
// the stop again itself, and a SIGCONT that comes just before is discarded by that stop: a
// window of microseconds (SigcontUpTo150usAfterAStopContinuesIt prints the count), allowed
// here as 8 us of the range, with room for a loaded machine.
inline int runs_stop_may_outlive_sigcont(int runs, int gap_range_us)
{
    constexpr int window_us = 8;
    return program_catches_stops() ? runs * window_us / gap_range_us : 0;
}

// Busy-waits: a gap between two signals, finer than a sleep can make it.
void spin_for(std::chrono::microseconds gap);
