// The pseudo-terminal helper itself: a program that cannot start fails the start at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "program_runs.h"
#include "pty_session.h"

namespace {

// A failed pty_start has already called pty_end, which leaves the master side at -1 and no program
// recorded. The waits then give up on their first check instead of running out their timeouts.
TEST(PtySession, ProgramThatCannotStartFailsAtOnceAndNothingWaitsForIt)
{
    const std::string not_executable = testing::TempDir() + "plovark_not_executable_" +
                                       std::to_string(getpid());
    std::ofstream(not_executable) << "#!/bin/sh\n";
    // The temporary stream closes at the end of its statement, so the script is complete here.
    // With no execute bit for anyone, execv refuses it even for root.
    chmod(not_executable.c_str(), 0600);
    // The first two cases fail in execv itself; the third fails earlier, when the child opens its
    // standard input.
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
        // One limit covers the start and all the waits, well below the 5 s pty_start allows for
        // word from the child.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    unlink(not_executable.c_str());
}

}  // namespace
