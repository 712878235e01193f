// What the program did to the terminal, as the end-to-end tests check it: the settings in force,
// the keyboard flags pushed and popped, and what is left changed at the end.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "pty_session.h"

// What the program asks of the terminal while it waits (modifyOtherKeys, then the kitty keyboard
// protocol), and how it takes that back.
inline const std::string push_keyboard = "\x1b[>4;2m\x1b[>5u";
inline const std::string pop_keyboard = "\x1b[<u\x1b[>4m";

int occurrences(const std::string& text, const std::string& part);

// What keeps `now` from being the raw input the program waits in, made from `found`; "" if none.
std::string raw_input_faults(const termios& now, const termios& found);
// What differs between two terminal settings; "" if nothing.
std::string settings_difference(const termios& now, const termios& found);

// Waits until the program waits for a key: raw input in force and the keyboard flags pushed
// `depth` times more than popped; gives up as pty_wait_until does.
bool pty_wait_waiting(PtySession& session, int depth = 1, int timeout_ms = 2000);
// What the program has left changed: the settings that differ from the ones found, pushes not
// matched by pops, a pop before its push; "" when the terminal is as found.
std::string left_behind(PtySession& session);
// left_behind as a check: fails saying what was left.
testing::AssertionResult nothing_left_behind(PtySession& session);

// Waits up to `timeout_ms` for the job's next stop or end (its first process's wait status, -1
// on time-out, lands in `status`), watching the terminal meanwhile: what was changed or asked of
// it by then, "" when nothing.
std::string touched_until_stop_or_end(PtySession& session, int& status, int timeout_ms = 5000);

// Waits for `pid` (the program, or a wrapper that passes its status on, when 0) to end: success
// when it ended as `expected` says, in status_text's words, and left the terminal as found.
testing::AssertionResult ends_leaving_nothing(PtySession& session, const std::string& expected,
                                              pid_t pid = 0, int timeout_ms = 5000);
