/*
 * Runs the program under test for the end-to-end tests and turns what became of it into values and
 * text they can compare. run_with_keys takes one session from start to exit: it waits for raw mode
 * before typing, then collects the settings, wait status, screen and unread input. The status
 * helpers word an expected and an actual ending through the same functions, so equal endings give
 * equal strings. Environment variables can replace the program and describe how it differs from
 * this test binary.
 */
#include "program_runs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "proc_status.h"

// Read once, during static initialization; changing the variable later has no effect.
const std::string binary =
    std::getenv("PLOVARK_UNDER_TEST") ? std::getenv("PLOVARK_UNDER_TEST") : PLOVARK_BINARY;

std::string with_crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Each newline gains a carriage return, even one that already has it: "a\r\n" becomes
        // "a\r\r\n".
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
    termios after{};
    // False also when the settings cannot be read.
    run.settings_restored = pty_settings(session, after) && same_terminal_settings(after, session.initial);
    run.wait_status = pty_wait_status(session);
    run.screen = session.screen;
    if (!session.members.empty()) run.usage = session.members.front().usage;
    run.unread = pty_unread(session);
    return run;
}

#ifdef SIGRTMIN
namespace {

int signal_from_environment(const char* name, int otherwise)
{
    const char* value = std::getenv(name);
    // Text that is not a number gives 0, not the fallback.
    return value != nullptr ? std::atoi(value) : otherwise;
}

}  // namespace

int program_sigrtmin()
{
    return signal_from_environment("PLOVARK_SIGRTMIN", SIGRTMIN);
}

int program_sigrtmax()
{
    return signal_from_environment("PLOVARK_SIGRTMAX", SIGRTMAX);
}
#endif

bool program_has_stop_notice()
{
#ifdef __linux__
    const char* const notice = std::getenv("PLOVARK_UNDER_TEST_STOP_NOTICE");
    // An unset variable counts as having the notice; only the exact value `none` denies it.
    return notice == nullptr || std::string(notice) != "none";
#else
    return false;
#endif
}

int exit_code(int wait_status)
{
    // Death by a signal maps below the range 0 to 255, so it cannot equal an exit code: signal 15
    // gives -1015.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1000 - WTERMSIG(wait_status);
}

namespace {

std::string with_name(int signal_number)
{
    return std::to_string(signal_number) + " (" + strsignal(signal_number) + ")";
}

}  // namespace

std::string exited_with(int code)
{
    return "exit " + std::to_string(code);
}

std::string ended_by(int signal_number)
{
    return "signal " + with_name(signal_number);
}

std::string stopped_by(int signal_number)
{
    return "stopped by signal " + with_name(signal_number);
}

std::string status_text(int wait_status)
{
    // Tested first, since -1 is no wait status and the macros would read meaning into its bits.
    if (wait_status == -1) return "still running";
    if (WIFEXITED(wait_status)) return exited_with(WEXITSTATUS(wait_status));
    if (WIFSTOPPED(wait_status)) return stopped_by(WSTOPSIG(wait_status));
    return ended_by(WTERMSIG(wait_status));
}

testing::AssertionResult shows_stopped(pid_t pid, int timeout_ms)
{
    const auto start = std::chrono::steady_clock::now();
    char state = 0;
    // The state is read before the clock, so even a timeout of 0 looks once.
    while ((state = process_state(pid)) != 'T' &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeout_ms))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (state == 'T') return testing::AssertionSuccess();
    return testing::AssertionFailure() << "gave up after " << timeout_ms << " ms waiting for process "
                                       << pid << " to show stopped; its state: "
                                       << (state != 0 ? std::string(1, state) : "unknown");
}

void spin_for(std::chrono::microseconds gap)
{
    // Spins because a sleep may overrun a gap of microseconds; a gap of zero or less returns at
    // once.
    const auto until = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < until) {
    }
}
