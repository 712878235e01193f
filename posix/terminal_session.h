// Everything plovark does to its terminal, and the one way back.
//
// | way in                         | what is undone                 | how it stops                  | what continuing does            |
// |--------------------------------|--------------------------------|-------------------------------|---------------------------------|
// | a key, or the console closed   | the change and the key reports | -                             | -                               |
// | a signal that ends the process | the same                       | - (ends by that signal)       | -                               |
// | the same, its default action   | the same                       | - (exits 128 + its number)    | -                               |
// | discarded (pid namespace init) |                                |                               |                                 |
// | SIGTSTP, SIGTTIN, SIGTTOU      | the same                       | left pending, then taken by   | in front: the change made again |
// |                                |                                | the kernel (Linux: a notice;  | from what the terminal holds    |
// |                                |                                | else looked for in the wait)  |                                 |
// | SIGSTOP                        | nothing (cannot be caught)     | the kernel                    | the same                        |
// | the foreground lost, or a read | the same, if the terminal      | SIGTTIN to the whole group;   | the same; a group that cannot   |
// | from the background (EIO)      | still holds the change         | again while in the background | stop ends the read (-1)         |
// | a change from the background   | nothing (nothing changed yet)  | SIGTTOU (SIGTTIN if ignored)  | the settings to come back to    |
// |                                |                                | to the whole group            | are read then                   |
// | a stop the kernel discards (a  | the change and the key reports | - (not stopped)               | in front: the change made again;|
// | pid namespace's first process, |                                |                               | in the background the reads end |
// | an orphaned group)             |                                |                               | (-1)                            |
//
// In front or not is the terminal's foreground group against ours; inside a pid namespace both
// may be outside it, where neither has a number (0): then the kernel is asked, by a change to
// the settings in force with SIGTTOU caught.
//
// Nothing is undone over settings another program has put in since: they are theirs.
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

// Opens the controlling terminal and starts looking after it; false when it cannot. On Linux
// the stop notice's descriptor is made first, so that no stop is ever handled the racy way.
bool terminal_session_open();

// The descriptor of the terminal looked after; -1 when none.
int terminal_fd();

// The settings a change starts from: those in force while untouched, else the ones the change
// was first made from.
bool terminal_settings_before_change(termios& settings);

// Puts `change` in force without discarding typed input, made from `before` (what
// terminal_settings_before_change gave), and asks for key reports when `key_reports`. True
// when the terminal took every part.
bool terminal_change(const termios& before, const TerminalChange& change, bool key_reports);

// The way back, also taken by the signal handlers. Does nothing when nothing is changed.
void terminal_restore();

enum class TerminalRead { byte, timed_out, ended };

// Reads one byte, waiting up to `timeout_ms` (-1: for as long as it takes) and taking any stop
// on the way; a stop starts the wait over. Ended: a hang-up, or the background with no stop.
TerminalRead terminal_read_byte(unsigned char& byte, int timeout_ms);

// Restores if still changed, stops looking after the terminal and closes it.
void terminal_session_close();
