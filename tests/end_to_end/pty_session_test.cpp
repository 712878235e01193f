// The pseudo-terminal helper itself: a program that cannot start fails the start at once, and
// one that has ended ends every wait for it, and typing for it, at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "program_runs.h"
#include "pty_session.h"
#include "terminal_checks.h"

namespace {

TEST(PtySession, ProgramThatCannotStartFailsAtOnceAndNothingWaitsForIt)
{
    const std::string not_executable = testing::TempDir() + "plovark_not_executable_" +
                                       std::to_string(getpid());
    std::ofstream(not_executable) << "#!/bin/sh\n";
    chmod(not_executable.c_str(), 0600);
    const struct {
        const char* name;
        std::string program;
        std::string stdin_path;
    } cases[] = {
        {"no such program", "/nonexistent/plovark", ""},
        {"not executable", not_executable, ""},
        {"standard input cannot be opened", binary, "/nonexistent/input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.stdin_path = c.stdin_path;
        PtySession session;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(pty_start(session, c.program, options));
        // Each of these waits up to seconds for a program that runs.
        EXPECT_FALSE(pty_wait_raw(session));
        EXPECT_FALSE(pty_wait_waiting(session));
        EXPECT_FALSE(pty_wait_screen(session, "Press A Key"));
        EXPECT_FALSE(pty_wait_exit(session));
        EXPECT_EQ(pty_unread(session), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    unlink(not_executable.c_str());
}

// As when a script's shell finds no plovark to run: the shell starts, says so and ends.
TEST(PtySession, ProgramThatEndsWithoutWaitingEndsEveryWaitForItAtOnce)
{
    PtyOptions options;
    options.arguments = {"-c", "echo gone; exit 3"};
    options.shell = true;
    PtySession session;
    ASSERT_TRUE(pty_start(session, "/bin/sh", options));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(pty_wait_raw(session));
    EXPECT_FALSE(pty_wait_waiting(session));
    EXPECT_FALSE(pty_wait_screen(session, "never written"));
    // Its end, however often it is asked for, and still all it wrote.
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), exited_with(3));
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), exited_with(3));
    EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with(3));
    EXPECT_TRUE(pty_wait_exit(session));
    // Nothing reads the terminal now: typing more than its non-canonical input holds (cooked
    // input drops what does not fit) gives up in its time.
    termios settings = session.initial;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    EXPECT_EQ(tcsetattr(session.master, TCSANOW, &settings), 0);
    EXPECT_FALSE(pty_type(session, std::string(1 << 20, 'x'), 200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(session.screen.find("gone"), std::string::npos);
    pty_end(session);
}

}  // namespace
