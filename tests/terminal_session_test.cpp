// The terminal comes back as it was found, from every starting state and on every way out:
// keys, signals, job control, a second copy, closed or stalled output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "key_decoder.h"
#include "program_runs.h"
#include "pty_session.h"

namespace {

std::string exited_with(int code)
{
    return status_text(W_EXITCODE(code, 0));
}

std::string ended_by(int signal_number)
{
    return status_text(signal_number);
}

std::string stopped_by(int signal_number)
{
    return status_text(W_STOPCODE(signal_number));
}

// Starts the program and waits until it waits for a key.
bool start_waiting(PtySession& session, const PtyOptions& options = {})
{
    if (!pty_start(session, binary, options)) {
        ADD_FAILURE() << "could not start the program";
        pty_end(session);
        return false;
    }
    const bool waiting = pty_wait_waiting(session);
    termios now{};
    pty_settings(session, now);
    EXPECT_TRUE(waiting) << "not waiting in raw input with the keyboard flags pushed: "
                         << raw_input_faults(now, session.initial)
                         << occurrences(session.screen, push_keyboard) << " pushes, "
                         << occurrences(session.screen, pop_keyboard) << " pops";
    return true;
}

// Stops the waiting job as Ctrl+Z does at a shell, which then takes the terminal back.
void stop_job(PtySession& session)
{
    kill(-session.program, SIGTSTP);
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGTSTP));
    EXPECT_EQ(left_behind(session), "") << "while stopped";
}

// The ways a user's terminal can be set when the program starts, as stty would set them.
const struct {
    const char* name;
    void (*stty)(termios&);
} start_modes[] = {
    {"cooked", nullptr},
    {"-isig", [](termios& t) { t.c_lflag &= ~ISIG; }},
    {"-icanon min 0 time 5", [](termios& t) {
         t.c_lflag &= ~ICANON;
         t.c_cc[VMIN] = 0;
         t.c_cc[VTIME] = 5;
     }},
    {"cbreak (-icanon -echo)", [](termios& t) { t.c_lflag &= ~(ICANON | ECHO); }},
    {"-ixon", [](termios& t) { t.c_iflag &= ~IXON; }},
    {"-icrnl", [](termios& t) { t.c_iflag &= ~ICRNL; }},
    {"istrip", [](termios& t) { t.c_iflag |= ISTRIP; }},
    {"parmrk", [](termios& t) { t.c_iflag |= PARMRK; }},
    {"stty raw", [](termios& t) {
         t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                        IXON | IXOFF | IUCLC | IXANY | IMAXBEL);
         t.c_oflag &= ~OPOST;
         t.c_lflag &= ~(ICANON | ISIG | XCASE);
         t.c_cc[VMIN] = 1;
         t.c_cc[VTIME] = 0;
     }},
    {"raw already (cfmakeraw)", [](termios& t) { cfmakeraw(&t); }},
};

enum class WayOut { key, sigterm, stop_then_fg, hang_up };

const struct {
    const char* name;
    WayOut way;
} ways_out[] = {
    {"a key", WayOut::key},
    {"SIGTERM", WayOut::sigterm},
    {"SIGTSTP, then fg", WayOut::stop_then_fg},
    // What the kernel sends the foreground job when the terminal's session leader goes.
    {"hang-up (SIGHUP, SIGCONT)", WayOut::hang_up},
};

TEST(TerminalSession, EveryStartingModeAndWayOutLeavesTheTerminalAsFound)
{
    for (const auto& mode : start_modes) {
        for (const auto& out : ways_out) {
            SCOPED_TRACE(std::string(mode.name) + ", then " + out.name);
            PtyOptions options;
            options.stty = mode.stty;
            options.shell = true;
            PtySession session;
            if (!start_waiting(session, options)) continue;
            std::string expected = exited_with('k');
            switch (out.way) {
            case WayOut::key:
                pty_type(session, "k");
                break;
            case WayOut::sigterm:
                kill(session.program, SIGTERM);
                expected = ended_by(SIGTERM);
                break;
            case WayOut::stop_then_fg:
                stop_job(session);
                pty_job(session, JobCommand::fg);
                EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after fg";
                pty_type(session, "k");
                break;
            case WayOut::hang_up:
                kill(session.program, SIGHUP);
                kill(session.program, SIGCONT);
                expected = ended_by(SIGHUP);
                break;
            }
            EXPECT_EQ(status_text(pty_wait_end(session, session.program, 3000)), expected);
            EXPECT_EQ(left_behind(session), "");
            if (out.way == WayOut::key) {
                EXPECT_EQ(pty_unread(session), "");
            }
            pty_end(session);
        }
    }
}

// fg: the job waits in raw input again and reads the key.
void resume_and_press_key(PtySession& session)
{
    pty_job(session, JobCommand::fg);
    EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after fg";
    pty_type(session, "k");
    EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
    EXPECT_EQ(left_behind(session), "");
}

TEST(TerminalSession, KillOfAStoppedJobEndsItAtOnce)
{
    for (const bool background_start : {false, true}) {
        SCOPED_TRACE(background_start ? "started in the background" : "stopped while waiting");
        PtyOptions options;
        options.shell = true;
        options.background = background_start;
        PtySession session;
        if (background_start) {
            if (!pty_start(session, binary, options)) {
                ADD_FAILURE() << "could not start the program";
                continue;
            }
            EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGTTOU));
        } else {
            if (!start_waiting(session, options)) continue;
            stop_job(session);
        }
        pty_job(session, JobCommand::kill);
        EXPECT_EQ(status_text(pty_wait_change(session, session.program)), ended_by(SIGTERM));
        EXPECT_EQ(left_behind(session), "");
        pty_end(session);
    }
}

TEST(TerminalSession, BgOfAStoppedJobLeavesTheTerminalAloneAndFgReadsTheKey)
{
    PtyOptions options;
    options.shell = true;
    PtySession session;
    if (!start_waiting(session, options)) return;
    stop_job(session);
    pty_job(session, JobCommand::bg);
    // In the background the job may stop again or wait, but the terminal is the shell's.
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string left = left_behind(session);
        if (left.empty()) continue;
        ADD_FAILURE() << "after bg: " << left;
        break;
    }
    EXPECT_FALSE(pty_ended(session, session.program)) << status_text(session.wait_status);
    resume_and_press_key(session);
    pty_end(session);
}

// With both SIGTTOU and SIGTTIN ignored a job in the background can neither stop nor read: no
// console to read, so -1 (255) at once, the terminal untouched.
TEST(TerminalSession, BackgroundStartThatCannotStopEndsAtOnceWithoutTouchingTheTerminal)
{
    PtyOptions options;
    options.background = true;
    options.shell = true;
    options.ignored_signals = {SIGTTOU, SIGTTIN};
    PtySession session;
    if (!pty_start(session, binary, options)) {
        ADD_FAILURE() << "could not start the program";
        return;
    }
    EXPECT_EQ(status_text(pty_wait_end(session, session.program, 2000)), exited_with(255));
    EXPECT_EQ(left_behind(session), "");
    EXPECT_EQ(occurrences(session.screen, push_keyboard), 0);
    pty_end(session);
}

TEST(TerminalSession, BackgroundStartStopsWithoutTouchingTheTerminalAndFgReadsTheKey)
{
    const struct {
        const char* name;
        std::vector<int> ignored;
    } cases[] = {
        {"SIGTTOU as found", {}},
        {"SIGTTOU ignored", {SIGTTOU}},  // the change may go through; the read stops it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.background = true;
        options.shell = true;
        options.ignored_signals = c.ignored;
        PtySession session;
        if (!pty_start(session, binary, options)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        // A line typed at the shell meanwhile: a job that waits in the background without
        // having touched the terminal stops when it reads.
        pty_type(session, "k\r");
        const std::string status = status_text(pty_wait_change(session, session.program));
        EXPECT_TRUE(status == stopped_by(SIGTTOU) || status == stopped_by(SIGTTIN)) << status;
        EXPECT_EQ(left_behind(session), "") << "while stopped";
        pty_job(session, JobCommand::fg);
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
        EXPECT_EQ(left_behind(session), "");
        pty_end(session);
    }
}

// Two copies in one foreground job, as a script might start them: the second starts while the
// first has the terminal raw. Whichever ends first (by SIGTERM), the other then reads a key,
// and after both the terminal is as it was before the first.
TEST(TerminalSession, SecondCopyStartedWhileTheFirstWaitsLeavesNothingRaw)
{
    const struct {
        const char* name;
        bool first_ends_first;
        std::string keys;
        std::string left;  // of `keys`, "" when not checked
    } cases[] = {
        // The first puts back what it found; the second may then wait in cooked input.
        {"the first ends first", true, "k\r", ""},
        {"the second ends first", false, "k", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtySession session;
        if (!start_waiting(session)) continue;
        if (!pty_start_second(session)) {
            ADD_FAILURE() << "could not start the second copy";
            pty_end(session);
            continue;
        }
        const bool both_waiting = pty_wait_waiting(session, 2);
        termios now{};
        pty_settings(session, now);
        EXPECT_TRUE(both_waiting) << "the second is not waiting in raw input with its own push: "
                                  << raw_input_faults(now, session.initial)
                                  << occurrences(session.screen, push_keyboard) << " pushes, "
                                  << occurrences(session.screen, pop_keyboard) << " pops";
        const pid_t ends = c.first_ends_first ? session.program : session.second;
        const pid_t stays = c.first_ends_first ? session.second : session.program;
        kill(ends, SIGTERM);
        EXPECT_EQ(status_text(pty_wait_end(session, ends)), ended_by(SIGTERM));
        if (!c.first_ends_first) {
            EXPECT_TRUE(pty_wait_waiting(session)) << "the first is no longer in raw input";
        }
        pty_type(session, c.keys);
        EXPECT_EQ(status_text(pty_wait_end(session, stays)), exited_with('k'));
        EXPECT_EQ(left_behind(session), "");
        if (!c.first_ends_first) {
            EXPECT_EQ(pty_unread(session), "") << "the key needed no Enter";
        }
        pty_end(session);
    }
}

// As the session leader (xterm -e plovark, ssh -t) the program is in an orphaned process group,
// where the kernel discards a stop: each SIGTSTP sets the terminal back and then raw again.
TEST(TerminalSession, SigtstpStormOnASessionLeaderKeepsPushesAndPopsPaired)
{
    PtyOptions options;
    options.session_leader = true;
    PtySession session;
    if (!start_waiting(session, options)) return;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200);
         ++i) {
        kill(session.program, SIGTSTP);
        spin_for(std::chrono::microseconds(i * 37 % 100));
    }
    EXPECT_TRUE(pty_wait_waiting(session))
        << "not raw again after the storm: " << left_behind(session);
    pty_type(session, "k");
    EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
    EXPECT_EQ(left_behind(session), "");
    pty_end(session);
}

TEST(TerminalSession, ClosedStandardOutputPutsNoTextOnTheTerminal)
{
    for (const std::vector<int>& closed : {std::vector<int>{STDOUT_FILENO},
                                           std::vector<int>{STDOUT_FILENO, STDERR_FILENO}}) {
        SCOPED_TRACE("closed: " + testing::PrintToString(closed));
        PtyOptions options;
        options.closed_fds = closed;
        PtySession session;
        if (!start_waiting(session, options)) continue;
        pty_type(session, "k");
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
        pty_read_screen(session, 10);
        EXPECT_EQ(session.screen, push_keyboard + pop_keyboard);
        EXPECT_EQ(left_behind(session), "");
        pty_end(session);
    }
}

TEST(TerminalSession, OtherFatalSignalsRestoreAndEndTheProgramByThatSignal)
{
    for (int signal_number : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO, SIGPWR,
                              SIGSTKFLT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
                              program_sigrtmin(), program_sigrtmax()}) {
        SCOPED_TRACE(ended_by(signal_number));
        PtySession session;
        if (!start_waiting(session)) continue;
        kill(session.program, signal_number);
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), ended_by(signal_number));
        EXPECT_EQ(left_behind(session), "");
        pty_end(session);
    }
}

TEST(TerminalSession, BrokenPipeAndFileSizeSignalsAreIgnored)
{
    for (int signal_number : {SIGPIPE, SIGXFSZ}) {
        SCOPED_TRACE(ended_by(signal_number));
        PtySession session;
        if (!start_waiting(session)) continue;
        kill(session.program, signal_number);
        pty_type(session, "k");
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
        EXPECT_EQ(left_behind(session), "");
        pty_end(session);
    }
}

TEST(TerminalSession, FileSizeLimitAtTheExitFlushKeepsTheKeysExitStatus)
{
    const std::string output = testing::TempDir() + "plovark_fsize_" + std::to_string(getpid());
    PtyOptions options;
    options.stdout_path = output;
    options.file_size_limit = 0;  // ulimit -f 0
    PtySession session;
    if (start_waiting(session, options)) {
        pty_type(session, "k");
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with('k'));
        EXPECT_EQ(left_behind(session), "");
    }
    pty_end(session);
    unlink(output.c_str());
}

TEST(TerminalSession, StrippingAndMarkingInputSettingsDoNotReachTheKey)
{
    const struct {
        const char* name;
        void (*stty)(termios&);
        std::string keys;
        int code;
    } cases[] = {
        {"istrip, é", [](termios& t) { t.c_iflag |= ISTRIP; }, "\xc3\xa9", 130},
        {"istrip, 0xFF", [](termios& t) { t.c_iflag |= ISTRIP; }, "\xff", 152},
        {"parmrk, é", [](termios& t) { t.c_iflag |= PARMRK; }, "\xc3\xa9", 130},
        {"parmrk, 0xFF", [](termios& t) { t.c_iflag |= PARMRK; }, "\xff", 152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.stty = c.stty;
        PtySession session;
        if (!start_waiting(session, options)) continue;
        pty_type(session, c.keys);
        EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with(c.code));
        EXPECT_EQ(left_behind(session), "");
        EXPECT_EQ(pty_unread(session), "");
        pty_end(session);
    }
}

TEST(TerminalSession, LoneEscEndsPromptlyUnderASigcontEvery10ms)
{
    PtySession session;
    if (!start_waiting(session)) return;
    pty_type(session, "\x1b");
    const auto start = std::chrono::steady_clock::now();
    while (!pty_ended(session, session.program) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        kill(session.program, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status_text(session.wait_status), exited_with(27)) << "after 1 s of SIGCONTs";
    if (pty_wait_exit(session, 100)) {
        EXPECT_EQ(left_behind(session), "");
    }
    pty_end(session);
}

// One signal late in the Esc wait must not start it over: the Esc ends about esc_wait_ms after it
// was typed. A machine too busy to keep that pace in one of five tries is not judged.
TEST(TerminalSession, OneSignalLateInTheEscWaitDoesNotStretchIt)
{
    const auto signal_at = std::chrono::milliseconds(esc_wait_ms - 5);
    const auto bound = std::chrono::milliseconds(esc_wait_ms + 12);  // a restarted wait: +20
    std::chrono::steady_clock::duration fastest = std::chrono::hours(1);
    for (int attempt = 0; attempt < 5 && fastest >= bound; ++attempt) {
        PtySession session;
        if (!start_waiting(session)) return;
        pty_type(session, "\x1b");
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(signal_at);
        kill(session.program, SIGCONT);
        const int status = pty_wait_end(session, session.program, 2000);
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
        EXPECT_EQ(status_text(status), exited_with(27));
        pty_end(session);
    }
    EXPECT_LT(fastest, bound) << "fastest Esc with a SIGCONT "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(signal_at).count()
                              << " ms after it: "
                              << std::chrono::duration_cast<std::chrono::milliseconds>(fastest).count()
                              << " ms";
}

// Output stopped on the terminal's side (as flow control stops it): a write to the terminal
// cannot go out, and the program must end all the same, setting the terminal back.
TEST(TerminalSession, StalledTerminalOutputNeverHangsTheWayOut)
{
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "a key");
        PtySession session;
        if (!start_waiting(session)) continue;
        const int terminal = open(ptsname(session.master), O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        EXPECT_EQ(tcflow(terminal, TCOOFF), 0);
        if (by_signal)
            kill(session.program, SIGTERM);
        else
            pty_type(session, "k");
        EXPECT_EQ(status_text(pty_wait_end(session, session.program, 2000)),
                  by_signal ? ended_by(SIGTERM) : exited_with('k'));
        termios now{};
        EXPECT_TRUE(pty_settings(session, now));
        EXPECT_EQ(settings_difference(now, session.initial), "");  // the pop may be lost
        tcflow(terminal, TCOON);
        close(terminal);
        pty_end(session);
    }
}

}  // namespace
