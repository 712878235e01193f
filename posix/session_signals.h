// The signal plumbing the terminal session needs: which signals it handles, the installing of
// their handlers, the blocking around its work, and the letting through of default actions.
#pragma once

#include <signal.h>

#include <span>

inline constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

struct SessionHandlers {
    void (*on_ending)(int);  // every signal whose default action ends the process
    void (*on_stop)(int);    // SIGTSTP, SIGTTIN, SIGTTOU
    void (*on_continue)(int);
};

// Blocks the session's signals (`previous`: the mask before) and installs `handlers`, each run
// with all of them blocked. A signal ignored at start stays ignored, SIGCONT excepted
// (job_control.cpp says why).
void install_session_handlers(const SessionHandlers& handlers, sigset_t& previous);

// Whether `signal_number` has a handler of ours (it was not ignored at start).
bool has_our_handler(int signal_number);

// Blocks the session's signals; `previous`: the mask before.
void block_session_signals(sigset_t& previous);
void set_signal_mask(const sigset_t& mask);

bool is_pending(int signal_number);

enum class SendTo { this_process, whole_group };

// Sends `signal_number` unless one is pending: a stop sent after that one would discard a
// SIGCONT that came between.
void send_unless_pending(int signal_number, SendTo whom);

// Lets those of `signals` (blocked, at most three) that are pending act by default, then blocks
// them again with our handlers back: a stop leaves the process stopped in here until SIGCONT,
// an ending signal ends it.
void let_pending_act_by_default(std::span<const int> signals);
