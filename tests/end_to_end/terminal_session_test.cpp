// The terminal comes back as it was found, from every starting state and on every way out:
// keys, signals, job control, a second copy, closed or stalled output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "key_decoder.h"
#include "proc_status.h"
#include "program_runs.h"
#include "pty_session.h"
#include "syscall_filter.h"
#include "terminal_checks.h"

namespace {

// What takes the terminal from an orphaned script (take_terminal.cpp).
const std::string take_terminal = TAKE_TERMINAL_PROGRAM;

// The job as a script runs it (sh -c 'plovark; exit $?'): the shell leads the process group
// and plovark, its child, is a member that is not the group's leader.
PtyOptions from_script(PtyOptions options)
{
    options.arguments = {"-c", "\"$0\"; exit $?", binary};
    return options;
}

const std::string script_shell = "/bin/sh";

// Starts the program (or the shell of from_script) and waits until it waits for a key.
bool start_waiting(PtySession& session, const PtyOptions& options = {},
                   const std::string& program = binary)
{
    if (!pty_start(session, program, options)) {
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

// Reads everything written to the terminal until now: a marker written on the terminal's own
// side after it comes out behind whatever was written before, so nothing still on its way to
// the screen is missed. The marker is taken off the screen again.
void read_screen_until_now(PtySession& session)
{
    static const std::string marker = "<written until now>";
    const int terminal = open(ptsname(session.master), O_WRONLY | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_EQ(write(terminal, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    close(terminal);
    const auto start = std::chrono::steady_clock::now();
    while (session.screen.find(marker) == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        pty_read_screen(session, 10);
    const auto at = session.screen.find(marker);
    ASSERT_NE(at, std::string::npos) << "the marker never reached the screen";
    session.screen.erase(at, marker.size());
}

// The member of process group `group` that is not its leader, or -1.
pid_t other_member_of(pid_t group)
{
    pid_t member = -1;
    for (pid_t pid : process_group_members(group))
        if (pid != group) member = pid;
    return member;
}

// Stops the waiting job as Ctrl+Z does at a shell, which then takes the terminal back. Of a
// script's job the leader sees the shell stop; plovark, the group's other member, is waited
// for as the user would wait, by seeing it stopped. With `plovark_last` the stop reaches
// plovark only once the shell has taken the terminal back, as it does when the script's shell
// stops first.
void stop_job(PtySession& session, bool script = false, bool plovark_last = false)
{
    const pid_t program = script ? other_member_of(session.program) : -1;
    kill(plovark_last ? session.program : -session.program, SIGTSTP);
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGTSTP));
    if (script) {
        EXPECT_GT(program, 0) << "no plovark in the script's process group";
        // kill(-1) would stop every process there is.
        if (plovark_last && program > 0) kill(program, SIGTSTP);
        EXPECT_TRUE(program > 0 && shows_stopped(program)) << "plovark did not stop with its job";
    }
    read_screen_until_now(session);
    EXPECT_TRUE(nothing_left_behind(session)) << "while stopped";
}

// Stops the waiting job by `signal_number`; the shell then takes the terminal back and puts its
// own settings back, as bash does for a job that did not (SIGSTOP cannot be caught).
void stop_job_and_put_shell_settings_back(PtySession& session, int signal_number)
{
    kill(-session.program, signal_number);
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(signal_number));
    EXPECT_EQ(tcsetattr(session.master, TCSANOW, &session.initial), 0);
}

// Types `keys`: success when `pid` (the program when 0) then exits with `code` and leaves the
// terminal as found.
testing::AssertionResult key_ends_it_leaving_nothing(PtySession& session,
                                                     const std::string& keys = "k",
                                                     int code = 'k', pid_t pid = 0,
                                                     int timeout_ms = 5000)
{
    pty_type(session, keys);
    return ends_leaving_nothing(session, exited_with(code), pid, timeout_ms);
}

// fg: the job must wait in raw input again.
void fg_until_waiting(PtySession& session)
{
    pty_job(session, JobCommand::fg);
    EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after fg: " << left_behind(session);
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
                        IXON | IXOFF | IXANY);
         t.c_oflag &= ~OPOST;
         t.c_lflag &= ~(ICANON | ISIG);
         // Flags not in POSIX.1-2008: IMAXBEL, which every system here has, and those of
         // upper-case-only terminals, which macOS and the BSDs lack.
#ifdef IMAXBEL
         t.c_iflag &= ~IMAXBEL;
#endif
#ifdef IUCLC
         t.c_iflag &= ~IUCLC;
#endif
#ifdef XCASE
         t.c_lflag &= ~XCASE;
#endif
         t.c_cc[VMIN] = 1;
         t.c_cc[VTIME] = 0;
     }},
    {"raw already (as cfmakeraw sets it)", [](termios& t) {
         // cfmakeraw itself is not in POSIX.1-2008.
         t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
         t.c_oflag &= ~OPOST;
         t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
         t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB)) | CS8;
         t.c_cc[VMIN] = 1;
         t.c_cc[VTIME] = 0;
     }},
};

// Ways out of the wait, each done by its row, which gives the end it must bring in
// status_text's words. `script`: plovark started from a script, not its process group's leader.
std::string type_k(PtySession& session)
{
    pty_type(session, "k");
    return exited_with('k');
}

// Another program changes the settings while the job waits in the foreground (an stty from
// elsewhere), then a key: the terminal ends as found with their change in it.
std::string change_meanwhile_then_k(PtySession& session, void (*change)(termios&))
{
    termios now{};
    EXPECT_TRUE(pty_settings(session, now));
    change(now);
    EXPECT_EQ(tcsetattr(session.master, TCSANOW, &now), 0);
    change(session.initial);
    return type_k(session);
}

std::string stop_then_fg(PtySession& session, bool script)
{
    stop_job(session, script);
    fg_until_waiting(session);
    return type_k(session);
}

const struct {
    const char* name;
    std::string (*take)(PtySession& session, bool script);
    bool script = false;
} ways_out[] = {
    {"a key", [](PtySession& s, bool) { return type_k(s); }},
    {"SIGTERM", [](PtySession& s, bool) {
         kill(s.program, SIGTERM);
         return ended_by(SIGTERM);
     }},
    {"SIGTSTP, then fg", stop_then_fg},
    // What the user sets while the job is stopped is what the terminal must hold at the end.
    {"SIGTSTP, stty intr ^X -echoctl, then fg", [](PtySession& s, bool) {
         stop_job(s);
         s.initial.c_cc[VINTR] = 'X' & 0x1f;
#ifdef ECHOCTL  // every system here has it; POSIX.1-2008 does not define it
         s.initial.c_lflag &= ~ECHOCTL;
#endif
         EXPECT_EQ(tcsetattr(s.master, TCSANOW, &s.initial), 0);
         fg_until_waiting(s);
         return type_k(s);
     }},
    // Only what they changed is theirs: the rest of the raw settings is undone.
    {"stty intr ^X meanwhile, then a key", [](PtySession& s, bool) {
         return change_meanwhile_then_k(s, [](termios& t) { t.c_cc[VINTR] = 'X' & 0x1f; });
     }},
    {"stty echo meanwhile, then a key", [](PtySession& s, bool) {
         return change_meanwhile_then_k(s, [](termios& t) { t.c_lflag |= ECHO; });
     }},
    // SIGSTOP cannot be caught; a shell such as bash puts its own settings back at the stop.
    {"SIGSTOP, the shell's settings put back, then fg", [](PtySession& s, bool) {
         stop_job_and_put_shell_settings_back(s, SIGSTOP);
         fg_until_waiting(s);
         return type_k(s);
     }},
    // What the kernel sends the foreground job when the terminal's session leader goes.
    {"hang-up (SIGHUP, SIGCONT)", [](PtySession& s, bool) {
         kill(s.program, SIGHUP);
         kill(s.program, SIGCONT);
         return ended_by(SIGHUP);
     }},
    {"a key, started from a script", [](PtySession& s, bool) { return type_k(s); }, true},
    {"SIGTSTP to the script's job, then fg", stop_then_fg, true},
    // The shell sees the script stop and takes the terminal back before plovark's stop.
    {"SIGTSTP to the script first, then to plovark, then fg", [](PtySession& s, bool script) {
         stop_job(s, script, true);
         fg_until_waiting(s);
         return type_k(s);
     }, true},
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
            if (out.script ? !start_waiting(session, from_script(options), script_shell)
                           : !start_waiting(session, options))
                continue;
            const std::string expected = out.take(session, out.script);
            EXPECT_TRUE(ends_leaving_nothing(session, expected, session.program, 3000));
            if (expected == exited_with('k')) {
                EXPECT_EQ(pty_unread(session), "");
            }
            pty_end(session);
        }
    }
}

// The shell took the terminal back when the script stopped, and a key is typed at the shell
// before plovark's own stop: plovark, still raw, finds it cannot read from the background. It
// undoes its change, as at a stop, and stops by SIGTTIN as the kernel would; fg reads the key.
TEST(TerminalSession, KeyTypedAtTheShellBeforeAScriptsPlovarkStopsIsReadAfterFg)
{
    PtyOptions options;
    options.shell = true;
    PtySession session;
    if (!start_waiting(session, from_script(options), script_shell)) return;
    const pid_t program = other_member_of(session.program);
    ASSERT_GT(program, 0) << "no plovark in the script's process group";
    kill(session.program, SIGTSTP);
    EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGTSTP));
    pty_type(session, "k");
    EXPECT_TRUE(shows_stopped(program)) << "plovark did not stop";
    read_screen_until_now(session);
    EXPECT_TRUE(nothing_left_behind(session)) << "while stopped";
    pty_job(session, JobCommand::fg);
    EXPECT_TRUE(ends_leaving_nothing(session, exited_with('k')));
    pty_end(session);
}

// fg: the job waits in raw input again and reads the key.
void resume_and_press_key(PtySession& session)
{
    fg_until_waiting(session);
    EXPECT_TRUE(key_ends_it_leaving_nothing(session));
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
        EXPECT_TRUE(nothing_left_behind(session));
        pty_end(session);
    }
}

// bg: continued in the background, the job reads, and the read stops it (SIGTTIN) before it has
// done anything to the terminal: no raw input, no key reports asked for, at no moment (a
// SIGSTOP, which cannot be caught, left them asked for: the first read takes them back). Each
// stop is checked by everything written up to it and the settings then; three times over.
// A raw spell that wrote nothing leaves a mark too: a line being typed at the shell meanwhile
// is taken as complete once canonical input is switched off and on again (Linux), and can no
// longer be erased.
TEST(TerminalSession, BgOfAStoppedJobLeavesTheTerminalAloneAndFgReadsTheKey)
{
    for (const int stop : {SIGTSTP, SIGSTOP}) {
        SCOPED_TRACE(stopped_by(stop));
        PtyOptions options;
        options.shell = true;
        PtySession session;
        if (!start_waiting(session, options)) continue;
        stop_job_and_put_shell_settings_back(session, stop);
        pty_type(session, "ab");
        EXPECT_TRUE(pty_wait_screen(session, "ab")) << "the shell's line was not echoed";
        read_screen_until_now(session);
        const std::size_t written_before_bg = session.screen.size();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("bg number " + std::to_string(round + 1));
            pty_job(session, JobCommand::bg);
            const int status = pty_wait_change(session, session.program);
            EXPECT_TRUE(status != -1 && WIFSTOPPED(status)) << status_text(status);
            read_screen_until_now(session);
            const std::string since = session.screen.substr(written_before_bg);
            // A SIGSTOP left the key reports asked for: the first bg takes them back, once.
            const int pops = stop == SIGSTOP ? 1 : 0;
            EXPECT_EQ(occurrences(since, push_keyboard), 0) << testing::PrintToString(since);
            EXPECT_EQ(occurrences(since, pop_keyboard), pops) << testing::PrintToString(since);
            termios now{};
            EXPECT_TRUE(pty_settings(session, now));
            EXPECT_EQ(settings_difference(now, session.initial), "");
            if (status == -1 || !WIFSTOPPED(status)) break;
        }
        const std::string erase(2, static_cast<char>(session.initial.c_cc[VERASE]));
        pty_type(session, erase);
        EXPECT_TRUE(pty_wait_screen(session, "\b \b\b \b", 2000))
            << "the line typed at the shell could not be erased: the input was switched meanwhile";
        resume_and_press_key(session);
        pty_end(session);
    }
}

// Stops of both kinds at all moments of the wait and of its coming back, each followed by the
// shell putting its own settings back and fg: the job comes back to the raw wait each time and
// asks for the key reports once for each take-back.
TEST(TerminalSession, StopsOfBothKindsWithTheShellsSettingsPutBackEndInTheRawWait)
{
    PtyOptions options;
    options.shell = true;
    PtySession session;
    if (!start_waiting(session, options)) return;
    for (int i = 0; i < 60; ++i) {
        const int stop = i % 3 == 0 ? SIGTSTP : SIGSTOP;
        stop_job_and_put_shell_settings_back(session, stop);
        pty_job(session, JobCommand::fg);
        const auto start = std::chrono::steady_clock::now();
        while (process_state(session.program) == 'T' &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            std::this_thread::yield();
        spin_for(std::chrono::microseconds(i * 53 % 1200));
    }
    EXPECT_TRUE(pty_wait_waiting(session)) << "not raw after the last fg: " << left_behind(session);
    EXPECT_TRUE(key_ends_it_leaving_nothing(session));
    pty_end(session);
}

// A job in the background that can neither stop nor read: no console to read, so -1 (255) at
// once, the terminal untouched. Both signals ignored, or an orphaned process group, where the
// kernel discards the stops.
TEST(TerminalSession, BackgroundStartThatCannotStopEndsAtOnceWithoutTouchingTheTerminal)
{
    const struct {
        const char* name;
        std::vector<int> ignored;
        bool orphaned;
    } cases[] = {
        {"SIGTTOU and SIGTTIN ignored", {SIGTTOU, SIGTTIN}, false},
        {"orphaned process group", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.background = true;
        options.shell = !c.orphaned;
        options.session_leader = c.orphaned;
        options.ignored_signals = c.ignored;
        PtySession session;
        if (!pty_start(session, binary, options)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        int status = -1;
        EXPECT_EQ(touched_until_stop_or_end(session, status, 2000), "") << "from the background";
        EXPECT_EQ(status_text(status), exited_with(255));
        EXPECT_TRUE(nothing_left_behind(session));
        pty_end(session);
    }
}

const auto tostop = [](termios& t) { t.c_lflag |= TOSTOP; };

// Whether a job is in the foreground is the terminal's to say: with SIGTTOU blocked or ignored
// the kernel lets a change from the background through, and with TOSTOP off a write too.
TEST(TerminalSession, BackgroundStartStopsWithoutTouchingTheTerminalAndFgReadsTheKey)
{
    const struct {
        const char* name;
        std::vector<int> ignored;
        std::vector<int> blocked;
        void (*stty)(termios&);
        // Started from a script: the stop must reach the script's shell, the group's leader,
        // as the kernel's does, or a job control shell sees a running job and continues
        // nothing on fg.
        bool script = false;
    } cases[] = {
        {"SIGTTOU as found", {}, {}, nullptr},
        {"SIGTTOU ignored", {SIGTTOU}, {}, nullptr},
        {"SIGTTOU blocked", {}, {SIGTTOU}, nullptr},
        {"SIGTTOU and SIGTTIN blocked", {}, {SIGTTOU, SIGTTIN}, nullptr},
        {"SIGTTOU ignored, SIGTTIN blocked", {SIGTTOU}, {SIGTTIN}, nullptr},
        {"TOSTOP", {}, {}, tostop},
        {"TOSTOP, SIGTTOU blocked", {}, {SIGTTOU}, tostop},
        {"TOSTOP, SIGTTOU ignored", {SIGTTOU}, {}, tostop},
        {"SIGTTOU as found, started from a script", {}, {}, nullptr, true},
        {"SIGTTOU blocked, started from a script", {}, {SIGTTOU}, nullptr, true},
        {"SIGTTOU ignored, started from a script", {SIGTTOU}, {}, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.background = true;
        options.shell = true;
        options.ignored_signals = c.ignored;
        options.blocked_signals = c.blocked;
        options.stty = c.stty;
        PtySession session;
        if (c.script ? !pty_start(session, script_shell, from_script(options))
                     : !pty_start(session, binary, options)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        // A line typed at the shell meanwhile: a job that waits in the background without
        // having touched the terminal stops when it reads.
        pty_type(session, "k\r");
        int status = -1;
        EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "from the background";
        const std::string stop = status_text(status);
        EXPECT_TRUE(stop == stopped_by(SIGTTOU) || stop == stopped_by(SIGTTIN)) << stop;
        // bg continues it still in the background: it stops again, the terminal untouched.
        pty_job(session, JobCommand::bg);
        EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "after bg";
        const std::string again = status_text(status);
        EXPECT_TRUE(again == stopped_by(SIGTTOU) || again == stopped_by(SIGTTIN)) << again;
        pty_job(session, JobCommand::fg);
        EXPECT_TRUE(ends_leaving_nothing(session, exited_with('k')));
        pty_end(session);
    }
}

// bg continues a job member by member, the newest first: plovark before the script's shell,
// whose helpers started before plovark (a spinner, say) come between and make that delivery
// long. The stop plovark sends its group on finding itself still in the background must reach
// the shell after that SIGCONT, not before (where the SIGCONT discards it): else the shell runs
// on with plovark stopped, and the job control shell shows a running job. bg after bg.
TEST(TerminalSession, BgOfAScriptWithHelpersStopsItsShellAgainEachTime)
{
    constexpr int helpers = 100;
    constexpr int rounds = 500;
    PtyOptions options;
    options.background = true;
    options.shell = true;
    options.arguments = {"-c",
                         "i=0; while [ $i -lt " + std::to_string(helpers) +
                             " ]; do sleep 30 & i=$((i+1)); done; \"$0\"; s=$?; "
                             "kill $(jobs -p); exit $s",
                         binary};
    PtySession session;
    ASSERT_TRUE(pty_start(session, script_shell, options));
    int status = -1;
    EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "from the background";
    ASSERT_TRUE(status != -1 && WIFSTOPPED(status)) << status_text(status);
    int shell_ran_on = 0;
    for (int round = 0; round < rounds; ++round) {
        pty_job(session, JobCommand::bg);
        const std::string touched = touched_until_stop_or_end(session, status, 1000);
        EXPECT_EQ(touched, "") << "after bg number " << round + 1;
        if (status == -1) {
            // Stopped again only by the next SIGCONT's end: count it and go on.
            ++shell_ran_on;
            kill(-session.program, SIGTTOU);
            status = pty_wait_change(session, session.program);
        }
        if (status == -1 || !WIFSTOPPED(status)) {
            ADD_FAILURE() << "after bg number " << round + 1 << ": " << status_text(status);
            break;
        }
    }
    std::printf("%d helpers: the shell ran on after %d of %d bg's\n", helpers, shell_ran_on,
                rounds);
    EXPECT_EQ(shell_ran_on, 0);
    pty_job(session, JobCommand::fg);
    EXPECT_TRUE(pty_wait_waiting(session, 1, 5000)) << left_behind(session);
    EXPECT_TRUE(key_ends_it_leaving_nothing(session));
    pty_end(session);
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
        const pid_t second = pty_start_copy(session);
        if (second <= 0) {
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
        const pid_t ends = c.first_ends_first ? session.program : second;
        const pid_t stays = c.first_ends_first ? second : session.program;
        kill(ends, SIGTERM);
        EXPECT_EQ(status_text(pty_wait_end(session, ends)), ended_by(SIGTERM));
        if (!c.first_ends_first) {
            EXPECT_TRUE(pty_wait_waiting(session)) << "the first is no longer in raw input";
        }
        EXPECT_TRUE(key_ends_it_leaving_nothing(session, c.keys, 'k', stays));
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
    EXPECT_TRUE(key_ends_it_leaving_nothing(session));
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
        EXPECT_TRUE(key_ends_it_leaving_nothing(session));
        pty_read_screen(session, 10);
        EXPECT_EQ(session.screen, push_keyboard + pop_keyboard);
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
        EXPECT_TRUE(key_ends_it_leaving_nothing(session));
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
        EXPECT_TRUE(key_ends_it_leaving_nothing(session));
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
        EXPECT_TRUE(key_ends_it_leaving_nothing(session, c.keys, c.code));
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
    EXPECT_EQ(status_text(pty_wait_status(session)), exited_with(27)) << "after 1 s of SIGCONTs";
    if (pty_wait_exit(session, 100)) {
        EXPECT_TRUE(nothing_left_behind(session));
    }
    pty_end(session);
}

// How many of a timed test's tries may miss their bound: one of five. Measured on the
// development machine (15 cores), alone, with 8 copies at once, on two cores and under the
// sanitizers: none of 680 Esc tries and 1,360 ways out missed, the slowest Esc taking 36.4 ms
// (sanitized, 8 copies) against 37 ms, the slowest way out 61 ms against 150 ms. The mistakes
// the bounds are there for miss them in every try.
constexpr int timed_tries = 5;
constexpr int timed_misses_allowed = 1;

// One signal late in the Esc wait must not start it over: the Esc ends about esc_wait_ms after it
// was typed.
TEST(TerminalSession, OneSignalLateInTheEscWaitDoesNotStretchIt)
{
    using Clock = std::chrono::steady_clock;
    const auto signal_at = std::chrono::milliseconds(esc_wait_ms - 5);
    const auto bound = std::chrono::milliseconds(esc_wait_ms + 12);  // a restarted wait: +20
    int misses = 0;
    Clock::duration slowest{};
    for (int attempt = 0; attempt < timed_tries; ++attempt) {
        PtySession session;
        if (!start_waiting(session)) return;
        pty_type(session, "\x1b");
        const auto start = Clock::now();
        std::this_thread::sleep_for(signal_at);
        kill(session.program, SIGCONT);
        const int status = pty_wait_end(session, session.program, 2000);
        const Clock::duration took = Clock::now() - start;
        slowest = std::max(slowest, took);
        if (took >= bound) ++misses;
        EXPECT_EQ(status_text(status), exited_with(27));
        pty_end(session);
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count();
    EXPECT_LE(misses, timed_misses_allowed)
        << "Esc waits stretched by a SIGCONT " << signal_at.count() << " ms after it; slowest "
        << ms << " ms";
    std::printf("Esc with a SIGCONT late in its wait: %d of %d tries over %lld ms (%d allowed), "
                "slowest %lld ms\n",
                misses, timed_tries, static_cast<long long>(bound.count()), timed_misses_allowed,
                static_cast<long long>(ms));
}

// Output stopped on the terminal's side (as flow control stops it): the key reports cannot be
// taken back, and the program must end all the same, setting the terminal back. The way back
// takes them back first, with the input still raw: raw until that write has given up, which a
// stalled write does after 50 ms (it can never be sooner, whatever the machine's load). The
// whole way out then takes little more; a write that waited 250 ms would show.
TEST(TerminalSession, StalledTerminalOutputNeverHangsTheWayOut)
{
    using Clock = std::chrono::steady_clock;
    const auto stalled_write = std::chrono::milliseconds(50);
    const auto way_out_bound = std::chrono::milliseconds(150);
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "a key");
        int misses = 0;
        Clock::duration slowest{};
        for (int attempt = 0; attempt < timed_tries; ++attempt) {
            PtySession session;
            if (!start_waiting(session)) break;
            const int terminal = open(ptsname(session.master), O_RDWR | O_NOCTTY);
            EXPECT_GE(terminal, 0);
            EXPECT_EQ(tcflow(terminal, TCOOFF), 0);
            const auto start = Clock::now();
            if (by_signal)
                kill(session.program, SIGTERM);
            else
                pty_type(session, "k");
            // The settings, looked at about every half millisecond until the program has ended.
            Clock::duration raw_for{};
            bool raw = true;
            while (!pty_ended(session, session.program) && Clock::now() - start < std::chrono::seconds(2)) {
                termios now{};
                if (raw && pty_settings(session, now) && !raw_input_faults(now, session.initial).empty()) {
                    raw_for = Clock::now() - start;
                    raw = false;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            const Clock::duration took = Clock::now() - start;
            if (raw) raw_for = took;
            slowest = std::max(slowest, took);
            if (took >= way_out_bound) ++misses;
            EXPECT_EQ(status_text(pty_wait_status(session)),
                      by_signal ? ended_by(SIGTERM) : exited_with('k'));
            EXPECT_GE(raw_for, stalled_write - std::chrono::milliseconds(5))
                << "the input was set back " << ms(raw_for)
                << " ms into the way out, before the key reports' take-back had given up";
            termios now{};
            EXPECT_TRUE(pty_settings(session, now));
            EXPECT_EQ(settings_difference(now, session.initial), "");  // the pop may be lost
            tcflow(terminal, TCOON);
            close(terminal);
            pty_end(session);
        }
        EXPECT_LE(misses, timed_misses_allowed)
            << "ways out past a stalled write over " << ms(way_out_bound) << " ms; slowest "
            << ms(slowest) << " ms";
        std::printf("%s past a stalled write: %d of %d tries over %lld ms (%d allowed), slowest "
                    "%lld ms\n",
                    by_signal ? "SIGTERM" : "a key", misses, timed_tries,
                    static_cast<long long>(ms(way_out_bound)), timed_misses_allowed,
                    static_cast<long long>(ms(slowest)));
    }
}

// kill -TSTP and then at once kill -CONT (or fg) to the job: the SIGCONT comes at any moment of
// the stop, also while plovark is still setting the terminal back (a script's shell stops at
// once, plovark only after that). However close it comes, it leaves plovark running, raw again
// and reading the key, never stopped for good. The gaps, none to 60 us, cover the moments
// from before the stop is taken up to after plovark has stopped; a program that catches the
// stop and sends it again would lose a SIGCONT that comes just as it sends it.
TEST(TerminalSession, SigcontJustAfterAStopOfTheJobContinuesIt)
{
#ifdef PLOVARK_SANITIZED
    constexpr int runs = 100;
#else
    constexpr int runs = 300;
#endif
    for (const bool script : {false, true}) {
        const char* const name = script ? "plovark started from a script" : "plovark leading its group";
        SCOPED_TRACE(name);
        int stayed_stopped = 0;
        for (int run = 1; run <= runs; ++run) {
            const int gap_us = run % 60;
            PtySession session;
            if (script ? !start_waiting(session, from_script({}), script_shell)
                       : !start_waiting(session))
                break;
            const pid_t program = script ? other_member_of(session.program) : session.program;
            kill(-session.program, SIGTSTP);
            spin_for(std::chrono::microseconds(gap_us));
            kill(-session.program, SIGCONT);
            if (!pty_wait_waiting(session, 1, 1000)) {
                const bool stopped = process_state(program) == 'T';
                const std::string left = left_behind(session);
                if (!stopped || !left.empty()) {
                    ADD_FAILURE() << "run " << run << " (SIGCONT after " << gap_us << " us): "
                                  << (stopped ? "stopped" : "running")
                                  << " but not raw again; left behind: " << left;
                    pty_end(session);
                    break;
                }
                ++stayed_stopped;
                kill(-session.program, SIGCONT);  // a second one, to end it by the key
                EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after a second SIGCONT";
            }
            EXPECT_TRUE(key_ends_it_leaving_nothing(session, "k", 'k', 0, 2000)) << "run " << run;
            pty_end(session);
        }
        std::printf("%s: stayed stopped after a SIGCONT in %d of %d runs\n", name,
                    stayed_stopped, runs);
        EXPECT_EQ(stayed_stopped, 0)
            << "runs that stayed stopped after SIGTSTP and a SIGCONT just after it";
    }
}

// The foreground taken away with no signal to plovark: a script's shell stopped by SIGSTOP
// (the shell then takes the terminal back), or a script that ends while plovark waits in its
// process group and another group takes the terminal (an orphaned group, which cannot stop).
// Either way plovark notices while waiting, undoes its change and takes the key reports back;
// then it stops, and fg reads the key, or, orphaned, it ends with 255.
TEST(TerminalSession, ForegroundTakenAwayWithoutASignalUndoesTheChange)
{
    const struct {
        const char* name;
        bool orphaned;
        const char* take = "take";  // take_terminal's argument: "adopt" changes the settings too
    } cases[] = {
        {"the script's shell stopped by SIGSTOP", false},
        {"the script ends, another group takes the terminal", true},
        {"the script ends, another group takes the terminal and changes its settings", true,
         "adopt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.shell = true;
        const std::string status_file = testing::TempDir() + "plovark_orphaned_status_" +
                                        std::to_string(getpid());
        unlink(status_file.c_str());
        if (c.orphaned) {
            // plovark's status reaches a file: its parent, the subshell, ends up outside.
            options.arguments = {"-c",
                                 "(\"$0\"; echo $? >\"$2\") & "
                                 "trap '\"$1\" \"$3\" & exit 0' USR1; wait",
                                 binary, take_terminal, status_file, c.take};
        } else {
            options = from_script(options);
        }
        PtySession session;
        if (!start_waiting(session, options, script_shell)) continue;
        pid_t program = -1;
        for (pid_t pid : process_group_members(session.program))
            if (pid != session.program && process_state(pid) != 'Z') program = pid;
        if (c.orphaned) {
            // The subshell and plovark: plovark is the one whose parent is not the script.
            for (pid_t pid : process_group_members(session.program))
                if (pid != session.program && process_parent(pid) != session.program) program = pid;
        }
        ASSERT_GT(program, 0) << "no plovark in the script's process group";
        if (c.orphaned) {
            kill(session.program, SIGUSR1);
            EXPECT_EQ(status_text(pty_wait_end(session, session.program)), exited_with(0));
            std::string status;
            for (int i = 0; i < 1500 && status.empty(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::ifstream(status_file) >> status;
            }
            EXPECT_EQ(status, "255") << "plovark's exit status, from its subshell";
            read_screen_until_now(session);
            if (std::string(c.take) == "adopt") {
                // Their settings stay theirs; our key reports are taken back all the same.
                termios now{};
                ASSERT_TRUE(pty_settings(session, now));
                EXPECT_TRUE((now.c_lflag & ISIG) && !(now.c_lflag & ICANON))
                    << "the other group's settings were not left as it made them";
                EXPECT_EQ(occurrences(session.screen, pop_keyboard),
                          occurrences(session.screen, push_keyboard))
                    << "key reports not taken back";
            } else {
                EXPECT_TRUE(nothing_left_behind(session));
            }
            kill(program, SIGKILL);  // if it is still there
            unlink(status_file.c_str());
        } else {
            kill(session.program, SIGSTOP);
            EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGSTOP));
            EXPECT_TRUE(shows_stopped(program, 2000)) << "plovark did not stop in the background";
            read_screen_until_now(session);
            EXPECT_TRUE(nothing_left_behind(session)) << "while stopped";
            resume_and_press_key(session);
            EXPECT_EQ(pty_unread(session), "");
        }
        pty_end(session);
    }
}

// What holds on continuing, whatever the start left: a stty run while stopped after a
// background start is what the terminal holds at the end; SIGCONT ignored or blocked at start
// still brings raw input back after a SIGSTOP (the shell having put its settings back).
TEST(TerminalSession, ContinuingMakesTheChangeAgainWhateverTheStartLeft)
{
    const struct {
        const char* name;
        bool background = false;
        std::vector<int> ignored;
        std::vector<int> blocked;
    } cases[] = {
        {"started in the background, stty intr ^X -echoctl while stopped", true, {}, {}},
        {"SIGCONT ignored at start, SIGSTOP", false, {SIGCONT}, {}},
        {"SIGCONT blocked at start, SIGSTOP", false, {}, {SIGCONT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.shell = true;
        options.background = c.background;
        options.ignored_signals = c.ignored;
        options.blocked_signals = c.blocked;
        PtySession session;
        if (c.background) {
            if (!pty_start(session, binary, options)) {
                ADD_FAILURE() << "could not start the program";
                continue;
            }
            EXPECT_EQ(status_text(pty_wait_change(session, session.program)), stopped_by(SIGTTOU));
            session.initial.c_cc[VINTR] = 'X' & 0x1f;
#ifdef ECHOCTL  // every system here has it; POSIX.1-2008 does not define it
            session.initial.c_lflag &= ~ECHOCTL;
#endif
            EXPECT_EQ(tcsetattr(session.master, TCSANOW, &session.initial), 0);
        } else {
            if (!start_waiting(session, options)) continue;
            stop_job_and_put_shell_settings_back(session, SIGSTOP);
        }
        resume_and_press_key(session);
        EXPECT_EQ(pty_unread(session), "") << "the key needed no Enter";
        pty_end(session);
    }
}

// A stop the parent blocked or ignored (trap '' TSTP) stays so during the wait, as it would
// without us: sent mid-wait it stops nothing, and the key is read.
TEST(TerminalSession, StopBlockedOrIgnoredAtStartStopsNothingDuringTheWait)
{
    const struct {
        const char* name;
        int stop;
        bool ignored;  // else blocked
    } cases[] = {
        {"SIGTSTP blocked", SIGTSTP, false},
        {"SIGTTIN blocked", SIGTTIN, false},
        {"SIGTTOU blocked", SIGTTOU, false},
        {"SIGTSTP ignored", SIGTSTP, true},
        {"SIGTTIN ignored", SIGTTIN, true},
        {"SIGTTOU ignored", SIGTTOU, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int stop = c.stop;
        PtyOptions options;
        options.shell = true;
        (c.ignored ? options.ignored_signals : options.blocked_signals) = {stop};
        PtySession session;
        if (!start_waiting(session, options)) continue;
        kill(session.program, stop);
        EXPECT_EQ(pty_wait_change(session, session.program, 300), -1) << "stopped";
        EXPECT_TRUE(key_ends_it_leaving_nothing(session));
        pty_end(session);
    }
}

// A stop in the Esc wait is no end of it, continued at once or after longer than the wait:
// the terminal was not ours while stopped, and the rest of the sequence typed once raw again
// still makes one key (Up: 224).
TEST(TerminalSession, StopDuringTheEscWaitIsNotItsEnd)
{
    for (const int stopped_ms : {0, 100}) {
        SCOPED_TRACE("stopped for " + std::to_string(stopped_ms) + " ms");
        PtySession session;
        if (!start_waiting(session)) continue;
        pty_type(session, "\x1b");
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        kill(session.program, SIGTSTP);
        EXPECT_EQ(status_text(pty_wait_change(session, session.program, 2000)), stopped_by(SIGTSTP));
        std::this_thread::sleep_for(std::chrono::milliseconds(stopped_ms));
        kill(session.program, SIGCONT);
        EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after SIGCONT";
        EXPECT_TRUE(key_ends_it_leaving_nothing(session, "[A", 224));
        EXPECT_EQ(pty_unread(session), "");
        pty_end(session);
    }
}

// plovark under a descriptor limit, with its standard streams alone open (a descriptor the
// tests' own process left open would take a free one), as sh -c 'ulimit -n N; exec plovark'.
PtyOptions with_descriptor_limit(int limit)
{
#ifdef PLOVARK_SANITIZED
    // LeakSanitizer's check at exit needs descriptors of its own, which the limit leaves none.
    const std::string sanitizer = "export ASAN_OPTIONS=detect_leaks=0; ";
#else
    const std::string sanitizer;
#endif
    PtyOptions options;
    options.arguments = {"-c",
                         "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n " +
                             std::to_string(limit) + "; " + sanitizer + "exec \"$0\"",
                         binary};
    return options;
}

// On Linux the stop notice's descriptor comes first: with one descriptor left there is no
// console (255, the terminal untouched) rather than a stop that may outlive its SIGCONT; with
// two the stop is race-free, however close the SIGCONT comes (the 1,500 runs measured by hand
// are cut here to what the suite can afford).
TEST(TerminalSession, LowDescriptorLimitNeverFallsBackIntoALostSigcont)
{
    {
        SCOPED_TRACE("one descriptor left");
        PtySession session;
        if (!program_has_stop_notice()) {
            // No notice to make: the terminal is opened, which also says that the program under
            // test is one without it. Its race is SigcontUpTo150usAfterAStopContinuesIt's.
            ASSERT_TRUE(start_waiting(session, with_descriptor_limit(4), script_shell));
            EXPECT_TRUE(key_ends_it_leaving_nothing(session));
            pty_end(session);
            return;
        }
        ASSERT_TRUE(pty_start(session, script_shell, with_descriptor_limit(4)));
        int status = -1;
        EXPECT_EQ(touched_until_stop_or_end(session, status, 2000), "");
        EXPECT_EQ(status_text(status), exited_with(255));
        EXPECT_TRUE(nothing_left_behind(session));
        pty_end(session);
    }
#ifdef PLOVARK_SANITIZED
    constexpr int runs = 100;
#else
    constexpr int runs = 300;
#endif
    // PLOVARK_LOW_LIMIT_RUNS=1500 repeats it as measured by hand.
    const char* const asked = std::getenv("PLOVARK_LOW_LIMIT_RUNS");
    const int limit = asked != nullptr ? std::atoi(asked) : runs;
    // A run takes a few milliseconds; one whose continuing breaks waits seconds for it, and the
    // runs together give up long before ctest's limit.
    const auto allowed = std::chrono::milliseconds(200) * limit;
    const auto start = std::chrono::steady_clock::now();
    int stayed_stopped = 0;
    int made = 0;
    for (int run = 1; run <= limit; ++run) {
        if (std::chrono::steady_clock::now() - start > allowed) {
            ADD_FAILURE() << "gave up after "
                          << std::chrono::duration_cast<std::chrono::seconds>(allowed).count()
                          << " s, at run " << run << " of " << limit
                          << ": the runs are slow to come back from their stops";
            break;
        }
        SCOPED_TRACE("two descriptors left, run " + std::to_string(run));
        PtySession session;
        if (!start_waiting(session, with_descriptor_limit(5), script_shell)) break;
        kill(session.program, SIGTSTP);
        spin_for(std::chrono::microseconds(run * 7 % 150));
        kill(session.program, SIGCONT);
        if (!pty_wait_waiting(session, 1, 1000)) {
            ++stayed_stopped;
            kill(session.program, SIGCONT);
            EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after a second SIGCONT";
        }
        EXPECT_TRUE(key_ends_it_leaving_nothing(session, "k", 'k', 0, 2000));
        pty_end(session);
        ++made;
        if (HasFailure()) break;  // said above; the runs after it would say it again
    }
    std::printf("two descriptors left: stayed stopped after a SIGCONT in %d of %d runs\n",
                stayed_stopped, made);
    EXPECT_EQ(stayed_stopped, 0);
}

// A sandbox's filter that refuses signalfd itself, no descriptor limit, leaves no stop notice
// either: no console (255), the terminal untouched, rather than the racy stop. A program built
// without the notice never asks for one, and reads the key as anywhere.
TEST(TerminalSession, SignalfdRefusedByASandboxNeverFallsBackIntoALostSigcont)
{
#ifndef __linux__
    GTEST_SKIP() << "the stop notice is Linux's";
#endif
    const struct {
        const char* name;
        int error;
        bool (*filter)();
    } cases[] = {
        {"ENOSYS", ENOSYS, [] { return make_signalfd_fail(ENOSYS); }},
        {"EPERM", EPERM, [] { return make_signalfd_fail(EPERM); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("signalfd fails with ") + c.name);
        if (!signalfd_filter_works(c.error))
            GTEST_SKIP() << "no seccomp filter could make signalfd fail here";
        PtyOptions options;
        options.before_exec = c.filter;
        options.shell = true;
        PtySession session;
        if (!program_has_stop_notice()) {
            ASSERT_TRUE(start_waiting(session, options));
            EXPECT_TRUE(key_ends_it_leaving_nothing(session));
            pty_end(session);
            continue;
        }
        ASSERT_TRUE(pty_start(session, binary, options));
        int status = -1;
        EXPECT_EQ(touched_until_stop_or_end(session, status, 2000), "");
        EXPECT_EQ(status_text(status), exited_with(255));
        EXPECT_TRUE(nothing_left_behind(session));
        pty_end(session);
    }
}

// Ctrl+Z stops the waiting program at once, or within the wait's look for pending stops where
// there is no stop notice, well short of its foreground check: the median of 21, from the
// signal to the stop seen by the shell, under 100 ms.
TEST(TerminalSession, StopTakesHoldWithinALook)
{
    std::vector<long long> stop_ms;
    for (int run = 0; run < 21; ++run) {
        PtySession session;
        if (!start_waiting(session)) break;
        const auto sent = std::chrono::steady_clock::now();
        kill(session.program, SIGTSTP);
        const int status = pty_wait_change(session, session.program, 2000);
        stop_ms.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - sent)
                              .count());
        EXPECT_EQ(status_text(status), stopped_by(SIGTSTP));
        kill(session.program, SIGCONT);
        EXPECT_TRUE(pty_wait_waiting(session)) << "not raw again after SIGCONT";
        EXPECT_TRUE(key_ends_it_leaving_nothing(session));
        pty_end(session);
    }
    ASSERT_FALSE(stop_ms.empty());
    std::sort(stop_ms.begin(), stop_ms.end());
    const long long median = stop_ms[stop_ms.size() / 2];
    std::printf("SIGTSTP to stopped: median %lld ms, slowest %lld ms of %zu\n", median,
                stop_ms.back(), stop_ms.size());
    EXPECT_LT(median, 100);
}

// SIGTSTP and then SIGCONT 0 to 150 us later, the gap that spans the way from the stop's
// arrival through setting the terminal back to the stop itself: every run ends running and
// raw again, or stopped with the terminal set back and raw again after a second SIGCONT; none
// stopped with the terminal raw. PLOVARK_STOP_RACE_RUNS=1500 repeats it as measured by hand.
TEST(TerminalSession, SigcontUpTo150usAfterAStopContinuesIt)
{
#ifdef PLOVARK_SANITIZED
    constexpr int runs = 100;
#else
    constexpr int runs = 300;
#endif
    const char* const asked = std::getenv("PLOVARK_STOP_RACE_RUNS");
    const int limit = asked != nullptr ? std::atoi(asked) : runs;
    // 20 ms a run here alone; a continue that breaks costs seconds a run, and this gives up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200 * limit);
    int stayed_stopped = 0, raw_while_stopped = 0, not_raw_again = 0, done = 0;
    std::string first_wrong;
    for (int run = 1; run <= limit; ++run) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up after " << done << " of " << limit << " runs, "
                          << 200 * limit / 1000 << " s";
            break;
        }
        const int gap_us = run * 7 % 151;
        PtySession session;
        if (!start_waiting(session)) break;
        kill(session.program, SIGTSTP);
        spin_for(std::chrono::microseconds(gap_us));
        kill(session.program, SIGCONT);
        // Stopped raw looks like waiting: it shows when the key then goes unread.
        std::string wrong;
        const bool raw = pty_wait_waiting(session, 1, 1000);
        const bool stopped = process_state(session.program) == 'T';
        const std::string left = left_behind(session);
        if (stopped && !left.empty()) {
            ++raw_while_stopped;
            wrong = "stopped, leaving behind: " + left;
        } else if (stopped) {
            ++stayed_stopped;
            kill(session.program, SIGCONT);
            if (!pty_wait_waiting(session))
                wrong = "not raw again after a second SIGCONT: " + left_behind(session);
        } else if (!raw) {
            ++not_raw_again;
            wrong = "running, not raw again: " + left;
        }
        if (wrong.empty()) {
            const testing::AssertionResult ended =
                key_ends_it_leaving_nothing(session, "k", 'k', 0, 2000);
            if (!ended && process_state(session.program) == 'T' && !left_behind(session).empty()) {
                ++raw_while_stopped;
                wrong = "stopped raw: ";
            }
            if (!ended) wrong += ended.message();
        }
        if (!wrong.empty() && first_wrong.empty())
            first_wrong = "run " + std::to_string(run) + " (SIGCONT after " +
                          std::to_string(gap_us) + " us): " + wrong;
        pty_end(session);
        ++done;
    }

    std::printf("SIGTSTP, SIGCONT 0-150 us later (%s): lost %d of %d runs (stayed stopped %d, "
                "raw while stopped %d, not raw again %d)\n",
                program_has_stop_notice() ? "stop notice" : "stops looked for",
                stayed_stopped + raw_while_stopped + not_raw_again, done, stayed_stopped,
                raw_while_stopped, not_raw_again);
    EXPECT_EQ(first_wrong, "");
    EXPECT_EQ(stayed_stopped, 0);
}

}  // namespace
