// Runs a program on a fresh pseudo-terminal that is its controlling terminal, as a shell runs a
// foreground job: a helper process leads the terminal's session and starts the program in a
// process group of its own. The test plays the terminal: it reads the screen, types bytes, and
// afterwards learns what the program left unread in the terminal's input.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "terminal_settings.h"  // same_terminal_settings, as the program itself compares

struct PtyOptions {
    std::vector<std::string> arguments;  // after argv[0]
    std::string typed_before_start;      // typed (and echoed) before the program starts
    std::string stdin_path;              // standard input from this file instead of the terminal
    std::string stdout_path;             // standard output to this file instead of the terminal
    std::vector<int> ignored_signals;    // ignored when the program starts
};

struct PtySession {
    pid_t leader = -1;   // leads the terminal's session and waits for the program
    pid_t program = -1;
    int master = -1;
    int from_leader = -1;  // program pid, its wait status, then the unread input
    int to_leader = -1;
    termios initial{};     // the terminal's settings before the program started
    std::string screen;    // everything written to the terminal so far
    int wait_status = -1;
    rusage usage{};        // the program's, from wait4
};

bool pty_start(PtySession& session, const std::string& binary, const PtyOptions& options = {});
// Waits until the program has switched the terminal out of canonical mode.
bool pty_wait_raw(PtySession& session, int timeout_ms = 5000);
// Waits until `settings` is what the terminal has (false on time-out).
bool pty_wait_settings(PtySession& session, const termios& settings, int timeout_ms = 5000);
// Waits until the screen ends with `text`.
bool pty_wait_screen(PtySession& session, const std::string& text, int timeout_ms = 5000);
void pty_type(PtySession& session, const std::string& bytes);
// Waits for the program to end; its wait status lands in session.wait_status.
bool pty_wait_exit(PtySession& session, int timeout_ms = 5000);
bool pty_settings(const PtySession& session, termios& settings);
// What the program left unread in the terminal; ends the session.
std::string pty_unread(PtySession& session);
// Hangs the terminal up, as a closed terminal window does.
void pty_hang_up(PtySession& session);
void pty_end(PtySession& session);
