// What the end-to-end tests share: the program under test, its text, and a run with keys.
#pragma once

#include <string>

#include "pty_session.h"

// The program built beside these tests, or the one PLOVARK_UNDER_TEST names (an installed copy).
extern const std::string binary;

inline const std::string usage_text =
    "plovark.exe param1 param2 ...\n"
    "\n"
    "Command line parameters:\n"
    "-help   Get help\n"
    "\n"
    "Press A Key...\n";

// What the program asks of the terminal while it waits (modifyOtherKeys, then the kitty keyboard
// protocol), and how it takes that back.
inline const std::string push_keyboard = "\x1b[>4;2m\x1b[>29u";
inline const std::string pop_keyboard = "\x1b[<u\x1b[>4m";

std::string with_crlf(const std::string& text);
std::string without_cr(const std::string& text);

struct Outcome {
    int wait_status = -1;
    std::string screen;
    std::string unread;
    bool settings_restored = false;
    rusage usage{};
};

// Starts the program, waits for raw input, types `keys`, and collects what happened.
Outcome run_with_keys(const std::string& keys, const PtyOptions& options = {});

// The exit status, or -1000 - the signal that ended the program.
int exit_code(int wait_status);
