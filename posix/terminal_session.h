// Everything plovark does to its terminal, and the one way back.
//
// A change saves the settings as found, puts the new ones in force and, for key reading, asks
// the terminal for key reports (keyboard_requests.h). Every way out, the normal return, a
// signal that ends the process and a stop, goes through the same restore: it takes the key
// reports back and writes the found settings back by value, unless someone else has changed
// the terminal since, which it then leaves as it is.
//
// Job control works as for any full-screen program: a stop (SIGTSTP, SIGTTIN, SIGTTOU) restores
// and stops; on continuing, the change is made again only if plovark is in the terminal's
// foreground process group; a change asked for from the background first stops the process.
#pragma once

#include <csignal>

#include <termios.h>

enum SessionState : int {
    untouched,  // the terminal is as found
    changed,    // the changed settings are in force
    suspended,  // put back for a stop or the background; changed again on continuing in front
};

struct TerminalSession {
    int fd = -1;
    termios found{};      // as found before the first change
    termios wanted{};     // the change asked for
    termios in_force{};   // the change as the terminal took it, read back
    bool key_reports = false;      // the change asks for key reports
    bool reports_pushed = false;   // the terminal holds our request for key reports
    bool found_just_read = false;  // `found` was read by terminal_settings_now, nothing since
    // Read and written only with the session's signals blocked, by the program or a handler.
    volatile std::sig_atomic_t state = untouched;
};

// Starts looking after the terminal open on `fd`; `fd` should not block on writes.
void terminal_session_open(int fd);

// The settings in force now. Read while the terminal is untouched, they are also what the next
// terminal_found_settings gives, so that a mode read just before a change costs no second read.
bool terminal_settings_now(termios& settings);

// The settings any change is made from: those in force now (or as terminal_settings_now read
// them just before), or the ones found before the change.
bool terminal_found_settings(termios& settings);

// Puts `wanted` in force without discarding typed input, asking for key reports when
// `key_reports`; `found` is what terminal_found_settings gave. True when the terminal took
// every part. From the background it stops first, and gives up if it cannot stop.
bool terminal_change(const termios& found, const termios& wanted, bool key_reports);

// The way back, also taken by the signal handlers. Does nothing when nothing is changed.
void terminal_restore();

// Restores if still changed, and stops looking after the terminal.
void terminal_session_close();
