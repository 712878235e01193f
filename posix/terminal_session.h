// Everything plovark does to its terminal, and the one way back.
//
// A change saves the settings as found, puts the new ones in force and, for key reading, asks
// the terminal for key reports (keyboard_requests.h). Every way out, the normal return, a
// signal that ends the process and a stop, goes through the same restore: it takes the key
// reports back and writes back by value the settings to come back to (as found, or as the
// terminal held them on continuing), unless someone else has changed the terminal since, which
// it then leaves as it is.
//
// Job control works as for any full-screen program: a stop (SIGTSTP, SIGTTIN, SIGTTOU) restores
// and stops. Where the platform can tell of a pending stop (stop_notice.h) the stops are left
// blocked while the terminal is changed, and the one sent is taken by the kernel once the
// terminal is set back; a SIGCONT sent at any moment after it then continues the process, where
// a stop of its own, raised after the restore, would discard a SIGCONT that came first. On
// continuing in the foreground the change is made again, from what the terminal holds then if
// that is no longer the change (a stty run meanwhile, a shell's own settings put back at a
// SIGSTOP): those are then the settings to come back to. The foreground is the one the terminal
// names (tcgetpgrp): from the background nothing is changed or written but the undoing of the
// change while the terminal still holds it (the shell has not used the terminal since), and a
// change asked for there first stops the process group, or gives up if it cannot stop.
#pragma once

#include <termios.h>

// A change of the terminal's settings as the flags it turns off and on, so that it can be made
// again from whatever settings the terminal holds.
struct TerminalChange {
    tcflag_t input_off = 0;  // c_iflag
    tcflag_t input_on = 0;
    tcflag_t local_off = 0;  // c_lflag
    tcflag_t local_on = 0;
    bool byte_at_a_time = false;  // VMIN 1, VTIME 0
};

// `from` with `change` made. Async-signal-safe.
termios changed_settings(const termios& from, const TerminalChange& change);

// Starts looking after the terminal open on `fd`, which it now owns; `fd` should not block on
// writes.
void terminal_session_open(int fd);

// The descriptor of the terminal looked after; -1 when none.
int terminal_fd();

// The settings in force now. Read while the terminal is untouched, they are also what the next
// terminal_found_settings gives, so that a mode read just before a change costs no second read.
bool terminal_settings_now(termios& settings);

// The settings a caller's change starts from: those in force now (or as terminal_settings_now
// read them just before), or the ones found before the change.
bool terminal_found_settings(termios& settings);

// Puts `change` in force, made from the settings to come back to (`found`, what
// terminal_found_settings gave, at the first change), without discarding typed input, asking
// for key reports when `key_reports`. True when the terminal took every part. From the
// background it stops first, and gives up if it cannot stop.
bool terminal_change(const termios& found, const TerminalChange& change, bool key_reports);

// The way back, also taken by the signal handlers. Does nothing when nothing is changed.
void terminal_restore();

// A descriptor that poll finds readable while a stop is pending, left so while the terminal is
// changed; -1 where the platform has none (a handler then sets the terminal back and stops).
int terminal_stop_notice();
// Sets the terminal back and takes the pending stop, if any; changed again on continuing.
void terminal_take_stop();
// A read from the background failed (with SIGTTIN blocked the terminal says EIO instead of
// stopping the process): undoes the change if the terminal still holds it, stops the process
// group as the kernel would, by SIGTTIN, and returns true once in the foreground again with the
// change back; false when not in the background or it cannot stop.
bool terminal_stop_for_background_read();

// Restores if still changed, stops looking after the terminal and closes its descriptor.
void terminal_session_close();
