// Faults on the terminal's side: hang-ups, floods of reports, slow and broken input.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "key_decoder.h"
#include "program_runs.h"
#include "proc_status.h"
#include "pty_session.h"
#include "terminal_checks.h"

namespace {

// CPU the program may use from the hang-up to its end. Under the sanitizers their runtime's own
// exit (the leak check, unmapping shadow memory) alone takes several milliseconds.
#ifdef PLOVARK_SANITIZED
constexpr long long cpu_after_hang_up_us = 50000;
#else
constexpr long long cpu_after_hang_up_us = 10000;
#endif

long long cpu_us(const rusage& usage)
{
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

TEST(TerminalFaults, HangUpMidWaitEndsAtOnceWithoutSpinning)
{
    const struct {
        const char* name;
        bool sighup_ignored;
        std::string typed;
    } cases[] = {
        {"waiting, SIGHUP ignored", true, ""},
        {"mid-sequence, SIGHUP ignored", true, "\x1b[1;"},
        {"waiting, SIGHUP default", false, ""},
        {"mid-sequence, SIGHUP default", false, "\x1b[1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        if (c.sighup_ignored) options.ignored_signals = {SIGHUP};
        PtySession session;
        if (!pty_start(session, binary, options)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        EXPECT_TRUE(pty_wait_raw(session));
        EXPECT_TRUE(pty_wait_screen(session, push_keyboard));
        pty_type(session, c.typed);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const long long before = cpu_time_us(session.program);
        EXPECT_GE(before, 0);
        pty_hang_up(session);
        if (!pty_wait_exit(session, 2000)) {
            ADD_FAILURE() << "still waiting after the hang-up";
            pty_end(session);
            continue;
        }
        const int status = pty_wait_status(session);
        if (c.sighup_ignored || WIFEXITED(status))
            EXPECT_EQ(exit_code(status), 255);
        else
            EXPECT_EQ(WTERMSIG(status), SIGHUP);
        EXPECT_LT(cpu_us(session.members.front().usage) - before, cpu_after_hang_up_us) << "CPU after the hang-up";
        pty_end(session);
    }
}

// How long the program may take to read the flood: it reads a MiB in about 2 s here.
constexpr int flood_read_bound_ms = 20000;

// The waiting program's own memory after `typed` has reached it; then a key ends it. -1, the
// failure said, when the program was not waiting or did not read `typed` in time.
long private_rss_after(const std::string& typed, int& code, std::string& unread)
{
    PtySession session;
    if (!pty_start(session, binary) || !pty_wait_raw(session)) {
        ADD_FAILURE() << "the program did not wait for a key";
        pty_end(session);
        return -1;
    }
    if (!pty_type(session, typed, flood_read_bound_ms)) {
        ADD_FAILURE() << "the program did not read " << typed.size() << " bytes within "
                      << flood_read_bound_ms << " ms";
        pty_end(session);
        return -1;
    }
    // The last few KiB still on their way through the decoder.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long memory = private_rss_kib(session.program);
    pty_type(session, "k");
    EXPECT_TRUE(pty_wait_exit(session, 10000)) << "still waiting after the key";
    code = exit_code(pty_wait_status(session));
    unread = pty_unread(session);
    return memory;
}

TEST(TerminalFaults, FloodOfReportsBeforeARealKeyKeepsMemoryFlat)
{
    const std::string reports = "\x1b[" + std::string(4000, '7') + "~"  // overlong parameters
                                "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[M #!\x1b[I\x1b[O"  // mouse, focus
                                "\x1b[99;99;99;99q\x1b[57376u\x1b[?1;2c";  // unknown, F13, replies
    // One sequence of 512 KiB (a decoder that kept it would grow by as much), then many.
    std::string flood = "\x1b[" + std::string(512 * 1024, '1') + "~";
    while (flood.size() < (1u << 20)) flood += reports;
    int code = 0;
    std::string unread;
    // The same reports once, so that both runs have been through the same code.
    const long once = private_rss_after(reports, code, unread);
    ASSERT_GT(once, 0);
    const long flooded = private_rss_after(flood, code, unread);
    EXPECT_EQ(code, 'k');
    EXPECT_EQ(unread, "");
    EXPECT_LE(flooded, once + 64) << "own memory in KiB grew with " << flood.size() << " bytes of reports";
}

TEST(TerminalFaults, SequenceDribblingInByteByByteIsStillOneKey)
{
    const std::string sequence = "\x1b[1;5A";  // Ctrl+Up
    const auto gap = std::chrono::milliseconds(10);
    // The bytes are 10 ms apart, well inside the wait; a run whose gaps the machine stretched
    // past the wait is tried again rather than judged.
    for (int attempt = 0; attempt < 5; ++attempt) {
        PtySession session;
        ASSERT_TRUE(pty_start(session, binary));
        ASSERT_TRUE(pty_wait_raw(session));
        auto last = std::chrono::steady_clock::now();
        auto longest = std::chrono::steady_clock::duration::zero();
        for (char byte : sequence) {
            std::this_thread::sleep_for(gap);
            pty_type(session, std::string(1, byte));
            const auto now = std::chrono::steady_clock::now();
            longest = std::max(longest, now - last);
            last = now;
        }
        ASSERT_TRUE(pty_wait_exit(session));
        const int code = exit_code(pty_wait_status(session));
        const std::string unread = pty_unread(session);
        if (longest >= std::chrono::milliseconds(esc_wait_ms - 5)) continue;
        EXPECT_EQ(code, 224);
        EXPECT_EQ(unread, "");
        return;
    }
    FAIL() << "this machine never kept a 10 ms pace between bytes";
}

// A sequence that never completes, then a pause well past the wait, then more keys: what was
// kept of it is dropped or taken as it stands, a byte that cut it short is held for the next
// key, and the wait for a later sequence is timed afresh: the decoder's clock adds up the
// waits over every read.
TEST(TerminalFaults, SequenceThatNeverCompletesGivesWayToTheKeysAfterIt)
{
    const auto pause = std::chrono::milliseconds(3 * esc_wait_ms);
    const struct {
        std::vector<std::string> pieces;  // typed with a pause before each but the first
        int code;
        std::string left;
    } cases[] = {
        {{"\x1b[1", "x"}, 'x', ""},              // dropped; the key after the pause is read
        {{"\x1b[1", "xy"}, 'x', "y"},
        {{"\x1b[1", "\x1b"}, 27, ""},            // a second wait, timed from the first one's end
        {{"\x1b[1", "\x1b[1;", "z"}, 'z', ""},    // and a third
        {{"\x1b[1\x1b"}, 27, ""},                // the ESC that cut it short is the Esc key
        {{"\x1b[1\x1b", "y"}, 27, "y"},
        {{"\x1b[1\x1bq"}, 'q', ""},              // or begins Alt+q
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        PtySession session;
        if (!pty_start(session, binary)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        EXPECT_TRUE(pty_wait_raw(session));
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            if (i > 0) std::this_thread::sleep_for(pause);
            pty_type(session, c.pieces[i]);
        }
        EXPECT_TRUE(pty_wait_exit(session, 2000)) << "still waiting";
        EXPECT_EQ(status_text(pty_wait_status(session)), exited_with(c.code));
        termios after{};
        EXPECT_TRUE(pty_settings(session, after));
        EXPECT_TRUE(same_terminal_settings(after, session.initial));
        EXPECT_EQ(pty_unread(session), c.left);
    }
}

}  // namespace
