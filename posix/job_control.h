// The terminal session's stops and continues, for terminal_session.cpp (job_control.cpp tells
// the story).
#pragma once

#include <signal.h>

// The handlers of SIGTSTP, SIGTTIN and SIGTTOU, and of SIGCONT.
void on_stop_signal(int signal_number);
void on_continue(int);

// Once the handlers are in (`previous`: the mask found), chooses the stops to leave pending and
// makes the stop notice; false where the platform has one and it cannot be made, when the
// terminal must not be opened.
bool job_control_start(const sigset_t& previous);

// The descriptor readable while a stop left pending waits; -1 where there is none.
int stop_notice();

// How long the read's wait may sleep: with no stop notice, the wait looks for the stops.
int wait_between_looks_ms();

// The wait's look after a stop the kernel discarded, which left the terminal restored: in the
// foreground it is made raw again; in the background nothing is done, and the read ends.
void look_after_discarded_stop();

// The mask the program goes on with (`mask`: the one found), for the session's state.
sigset_t mask_to_go_on_with(sigset_t mask);

// Whether our group is the terminal's foreground group (job_control.cpp says how it is told).
bool in_foreground();

// With the session's signals blocked (`previous`: the mask before): raw settings asked for from
// the background stop the whole group until in the foreground, as the kernel stops any job that
// changes the terminal's settings from there; false when the process cannot stop.
bool stop_for_background_settings(sigset_t& previous);

// A read from the background, or the foreground lost, alike by SIGTTIN; false when not in the
// background (a hang-up) or the process cannot stop there.
bool stop_for_background_read();

// Takes a stop left pending, if one is.
void take_pending_stop();
