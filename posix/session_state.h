// What the terminal session holds, shared by the raw settings (terminal_session.cpp) and the
// stops and continues (job_control.cpp). Everything here runs with the session's signals
// blocked, by the program or a handler.
#pragma once

#include <csignal>

#include <sys/types.h>

#include "terminal_session.h"

enum SessionState : int {
    untouched,          // the terminal is as found
    raw_in_force,       // our raw settings are in force
    restored_for_stop,  // restored for a stop or the background, until made raw again
};

struct TerminalSession {
    int fd = -1;
    pid_t group = -1;  // our process group, which never changes
    termios found{};
    termios to_restore{};
    RawSettings raw{};
    termios raw_taken{};  // read back once in force: what tells ours from another program's
    KeyReports key_reports = KeyReports::not_asked;
    bool reports_pushed = false;  // the terminal holds our request for key reports
    // Raw settings asked for from the background found the process unable to stop (a pid
    // namespace's first process, whose stops the kernel discards): its reads there would be
    // stopped without end.
    bool cannot_stop = false;
    volatile std::sig_atomic_t state = untouched;
    volatile std::sig_atomic_t times_made_raw_again = 0;  // so that a timed wait can start over
};

extern TerminalSession session;

// Puts raw_settings_from(to_restore, raw) in force, then asks for key reports if wanted. True
// when the terminal took every part.
bool put_raw_in_force();

// Takes key reports back and restores to_restore while the terminal still holds raw_taken.
void restore_settings();
