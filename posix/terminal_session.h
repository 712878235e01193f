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

#include <termios.h>

// Starts looking after the terminal open on `fd`, which it now owns; `fd` should not block on
// writes.
void terminal_session_open(int fd);

// The descriptor of the terminal looked after; -1 when none.
int terminal_fd();

// The settings any change is made from: those in force now, or the ones found before the change.
bool terminal_found_settings(termios& settings);

// Puts `wanted` in force without discarding typed input, asking for key reports when
// `key_reports`; `found` is what terminal_found_settings gave. True when the terminal took
// every part. From the background it stops first, and gives up if it cannot stop.
bool terminal_change(const termios& found, const termios& wanted, bool key_reports);

// The way back, also taken by the signal handlers. Does nothing when nothing is changed.
void terminal_restore();

// Restores if still changed, stops looking after the terminal and closes its descriptor.
void terminal_session_close();
