/*
 * Runs the program under test once on a pseudo-terminal and gathers what the end-to-end tests
 * compare, with helpers that put texts and wait statuses into comparable form.
 */
#include "program_runs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

const std::string binary =
    std::getenv("PLOVARK_UNDER_TEST") ? std::getenv("PLOVARK_UNDER_TEST") : PLOVARK_BINARY;

std::string with_crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string without_cr(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

Outcome run_with_keys(const std::string& keys, const PtyOptions& options)
{
    Outcome run;
    PtySession session;
    EXPECT_TRUE(pty_start(session, binary, options));
    EXPECT_TRUE(pty_wait_raw(session));
    pty_type(session, keys);
    EXPECT_TRUE(pty_wait_exit(session)) << "still waiting after " << testing::PrintToString(keys);
    termios after;
    // Must come before pty_unread, which ends the session and closes the terminal these settings
    // are read from.
    run.settings_restored = pty_settings(session, after) && same_terminal_settings(after, session.initial);
    run.wait_status = session.wait_status;
    run.screen = session.screen;
    run.usage = session.usage;
    run.unread = pty_unread(session);
    return run;
}

int exit_code(int wait_status)
{
    // Ends by a signal land far below the exit statuses 0 to 255: signal 15 gives -1015.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1000 - WTERMSIG(wait_status);
}
