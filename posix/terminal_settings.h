#pragma once

#include <termios.h>

// Whether two sets of terminal settings are the same in every part tcsetattr sets: the four
// flag words, the control characters and both speeds. Async-signal-safe.
bool same_terminal_settings(const termios& a, const termios& b);
