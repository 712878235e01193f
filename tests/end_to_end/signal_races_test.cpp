// SIGCONT arriving while the program sets the terminal back: repeated until a single bad run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "program_runs.h"
#include "proc_status.h"
#include "pty_session.h"
#include "terminal_checks.h"

namespace {

#ifdef PLOVARK_SANITIZED
constexpr int runs = 100;
#else
constexpr int runs = 250;
#endif

// Sends SIGCONT after SIGCONT until the program has ended (or 2 s have passed).
void stream_of_sigconts(PtySession& session)
{
    const auto start = std::chrono::steady_clock::now();
    while (!pty_ended(session, session.program) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
        kill(session.program, SIGCONT);
}

enum class Race {
    key_then_sigconts,
    sigterm_then_sigconts,
    sigterm_then_sigcont,
    sigtstp_then_sigcont,
    sigtstp_burst_then_sigcont,
    sigtstp_burst_then_sigcont_at_once,
};

// One run, with `gap` between the first signal and the SIGCONT that follows it: "" when it went
// well, else what went wrong. `stop_outlived_sigcont` counts runs in which the job stayed
// stopped, cleanly, after a SIGCONT that came just before its stop took hold.
std::string run_race(Race race, std::chrono::microseconds gap, int& stop_outlived_sigcont)
{
    PtySession session;
    if (!pty_start(session, binary)) return "could not start the program";
    if (!pty_wait_waiting(session)) {
        pty_end(session);
        return "never waited in raw input with the keyboard flags pushed";
    }
    std::string expected = exited_with('k');
    switch (race) {
    case Race::key_then_sigconts:
        pty_type(session, "k");
        stream_of_sigconts(session);
        break;
    case Race::sigterm_then_sigconts:
        kill(session.program, SIGTERM);
        stream_of_sigconts(session);
        expected = ended_by(SIGTERM);
        break;
    case Race::sigterm_then_sigcont:
        kill(session.program, SIGTERM);
        spin_for(gap);
        kill(session.program, SIGCONT);
        expected = ended_by(SIGTERM);
        break;
    case Race::sigtstp_then_sigcont:
    case Race::sigtstp_burst_then_sigcont_at_once:
        for (int i = race == Race::sigtstp_then_sigcont ? 29 : 0; i < 30; ++i)
            kill(session.program, SIGTSTP);
        spin_for(gap);
        kill(session.program, SIGCONT);
        // Still the foreground job: it goes on waiting in raw input and reads the key.
        if (!pty_wait_waiting(session)) {
            const bool stopped = process_state(session.program) == 'T';
            const std::string left = left_behind(session);
            if (!stopped || !left.empty()) {
                pty_end(session);
                return std::string(stopped ? "stopped" : "running") +
                       " but not raw again after SIGCONT; left behind: " + left;
            }
            // Stayed stopped, cleanly: a SIGCONT lost to a stop the program sent itself, which
            // it must not while the terminal is changed. A second one must do.
            ++stop_outlived_sigcont;
            kill(session.program, SIGCONT);
            if (!pty_wait_waiting(session)) {
                pty_end(session);
                return "not raw again after a second SIGCONT; left behind: " + left_behind(session);
            }
        }
        pty_type(session, "k");
        break;
    case Race::sigtstp_burst_then_sigcont:
        // Stops that arrive together make one stop, which one SIGCONT ends.
        for (int i = 0; i < 30; ++i) kill(session.program, SIGTSTP);
        if (pty_wait_change(session, session.program) == -1) {
            pty_end(session);
            return "never stopped";
        }
        spin_for(gap);
        kill(session.program, SIGCONT);
        if (!pty_wait_waiting(session)) {
            const std::string state = process_state(session.program) == 'T' ? "stopped" : "running";
            pty_end(session);
            return state + " but not raw again after one SIGCONT";
        }
        pty_type(session, "k");
        break;
    }
    std::string wrong;
    const int status = pty_wait_end(session, session.program, 2000);
    if (status == -1)
        wrong = std::string(process_state(session.program) == 'T' ? "stopped" : "still running") +
                " instead of " + expected + "; ";
    else if (status_text(status) != expected)
        wrong = status_text(status) + " instead of " + expected + "; ";
    const std::string left = left_behind(session);
    if (!left.empty()) wrong += "left behind: " + left;
    pty_end(session);
    return wrong;
}

TEST(SignalRaces, SigcontWhileTheTerminalIsSetBackChangesNothing)
{
#ifdef PLOVARK_SANITIZED
    // LeakSanitizer's check at exit stops the program's threads with ptrace, and a stream of
    // SIGCONTs can keep it spinning there for good; the other tests check for leaks.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
    const struct {
        const char* name;
        Race race;
        bool sigcont_can_come_before_the_stop = false;
    } cases[] = {
        {"a key, then a stream of SIGCONTs", Race::key_then_sigconts},
        {"SIGTERM, then a stream of SIGCONTs", Race::sigterm_then_sigconts},
        {"SIGTERM, then one SIGCONT", Race::sigterm_then_sigcont},
        {"SIGTSTP, then one SIGCONT", Race::sigtstp_then_sigcont, true},
        {"a burst of SIGTSTPs, then one SIGCONT once stopped", Race::sigtstp_burst_then_sigcont},
        {"a burst of SIGTSTPs, then one SIGCONT at once", Race::sigtstp_burst_then_sigcont_at_once,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int stop_outlived_sigcont = 0;
        for (int run = 1; run <= runs; ++run) {
            // Gaps from none to 400 us, so the SIGCONT lands all over the way back.
            const int gap_us = run * 37 % 400;
            const std::string wrong =
                run_race(c.race, std::chrono::microseconds(gap_us), stop_outlived_sigcont);
            if (wrong.empty()) continue;
            ADD_FAILURE() << "run " << run << " of " << runs << " (SIGCONT after " << gap_us
                          << " us): " << wrong;
            break;
        }
        // The program leaves the stop pending for the kernel to take: none.
        const int allowed = 0;
        EXPECT_LE(stop_outlived_sigcont, allowed)
            << "runs that stayed stopped after SIGTSTP and one SIGCONT";
        if (c.sigcont_can_come_before_the_stop)
            std::printf("%s: stayed stopped after one SIGCONT in %d of %d runs (%d allowed)\n",
                        c.name, stop_outlived_sigcont, runs, allowed);
    }
}

}  // namespace
