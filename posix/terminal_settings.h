#pragma once

#include <termios.h>

// Reads the terminal's settings into `settings`, value-initialised first: some C libraries
// (musl) fill only the control characters the kernel has and leave the rest of c_cc as it was.
// Async-signal-safe.
bool read_terminal_settings(int fd, termios& settings);

// Whether two sets of terminal settings are the same in every part POSIX defines and tcsetattr
// sets: the four flag words, the NCCS control characters and both speeds. Padding and any
// field of the C library's own never decide. Async-signal-safe.
bool same_terminal_settings(const termios& a, const termios& b);

// `now` with a change from `before` to `after` undone where it still holds: each flag bit and
// control character the change altered and `now` still holds as `after` has goes back to
// `before`'s; every other part (one another program set since, one never changed, the speeds)
// stays as in `now`. Async-signal-safe.
termios undo_change_where_it_holds(const termios& now, const termios& before, const termios& after);
