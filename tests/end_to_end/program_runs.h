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
// Pointed at one that ends at once (/bin/true), every end-to-end test fails within about 10 s,
// saying what it waited for.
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

// Whether the program under test has the stop notice (Linux) or looks for pending stops while
// it waits (macOS, the BSDs, and on Linux the plovark_no_stop_notice build, whose suite is run
// with PLOVARK_UNDER_TEST_STOP_NOTICE=none).
bool program_has_stop_notice();

// Busy-waits: a gap between two signals, finer than a sleep can make it.
void spin_for(std::chrono::microseconds gap);
