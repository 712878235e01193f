// Everything plovark does to its terminal, and the one way back: raw settings put in force and
// restored. Every stop and continue is job_control.cpp's.
//
// | way in                         | what is restored               | how it stops                  | what continuing does           |
// |--------------------------------|--------------------------------|-------------------------------|--------------------------------|
// | a key, or the console closed   | the settings and key reports   | -                             | -                              |
// | a signal that ends the process | the same                       | - (ends by that signal)       | -                              |
// | the same, its default action   | the same                       | - (exits 128 + its number)    | -                              |
// | discarded (pid namespace init) |                                |                               |                                |
// | SIGTSTP, SIGTTIN, SIGTTOU      | the same                       | left pending, then taken by   | in the foreground: made raw    |
// |                                |                                | the kernel (Linux: a notice;  | again from what the terminal   |
// |                                |                                | else looked for in the wait)  | holds                          |
// | SIGSTOP                        | nothing (cannot be caught)     | the kernel                    | the same                       |
// | the foreground lost, or a read | the same, if the terminal      | SIGTTIN to the whole group;   | the same; a group that cannot  |
// | from the background (EIO)      | still holds the raw settings   | again while in the background | stop ends the read (-1)        |
// | raw settings asked for from    | nothing (nothing raw yet)      | SIGTTOU (SIGTTIN if ignored)  | the settings to restore are    |
// | the background                 |                                | to the whole group            | read then                      |
// | a stop the kernel discards (a  | the settings and key reports   | - (not stopped)               | none: restored until the       |
// | pid namespace's first process, |                                |                               | wait's next look, soon; in     |
// | an orphaned group)             |                                |                               | the foreground made raw again, |
// |                                |                                |                               | else the read ends (-1)        |
//
// In the foreground or not is the terminal's foreground group against ours; inside a pid
// namespace both may be outside it, where neither has a number (0): then the kernel is asked, by
// the settings in force put back with SIGTTOU caught.
//
// What another program changes meanwhile stays theirs: in the foreground, restoring undoes only
// the parts of our raw settings that still hold, bit by bit; from the background, nothing is
// restored unless the terminal holds exactly our raw settings (what it holds is the shell's).
#pragma once

#include <termios.h>

// The settings the program puts in force, as the input flags they turn off and the local flags
// they turn off and on, so that they can be made again from whatever the terminal holds.
struct RawSettings {
    tcflag_t input_off = 0;  // c_iflag
    tcflag_t local_off = 0;  // c_lflag
    tcflag_t local_on = 0;
    bool byte_at_a_time = false;  // VMIN 1, VTIME 0
};

// `found` with `raw` made. Async-signal-safe.
termios raw_settings_from(const termios& found, const RawSettings& raw);

// Opens the controlling terminal and starts looking after it; false when it cannot. On Linux
// the stop notice's descriptor is made first: without it a stop could only be caught and sent
// again, which loses a SIGCONT that comes between, so the terminal is then not opened.
bool terminal_session_open();

// The descriptor of the terminal looked after; -1 when none.
int terminal_fd();

// The settings as found: those in force while nothing is raw, else the ones the first raw
// settings were made from.
bool terminal_settings_found(termios& settings);

enum class KeyReports { not_asked, asked };

// Puts `raw` in force without discarding typed input, made from the settings to restore, and
// asks for key reports as `key_reports` says. True when the terminal took every part.
bool terminal_make_raw(const RawSettings& raw, KeyReports key_reports);

// The way back, also taken by the signal handlers. Does nothing when nothing is raw.
void terminal_restore();

enum class TerminalRead { byte, timed_out, ended };

// Reads one byte, waiting up to `timeout_ms` (-1: for as long as it takes) and taking any stop
// on the way; the wait starts over once the terminal is made raw again after a stop. Ended: a
// hang-up, or the background with no stop.
TerminalRead terminal_read_byte(unsigned char& byte, int timeout_ms);

// Restores if still raw, stops looking after the terminal and closes it.
void terminal_session_close();
