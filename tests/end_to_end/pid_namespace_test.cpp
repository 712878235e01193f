// The program inside a pid namespace, as containers and sandboxes start it: as the namespace's
// first process, whose default actions the kernel discards, and as a later one, to which the
// process groups outside the namespace (its own and the terminal's foreground) have no number.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "proc_status.h"
#include "program_runs.h"
#include "pty_session.h"
#include "terminal_checks.h"

namespace {

// The program found on PATH, as a shell finds it; "" when there is none.
std::string on_path(const std::string& name)
{
    const char* const path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// The ways a container or sandbox starts a program in a pid namespace of its own.
struct Wrapper {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;  // before the program's path
};

// plovark as the namespace's first process (a container's entry point).
const Wrapper first_process[] = {
    {"unshare -pf --mount-proc", "unshare", {"-pf", "--mount-proc"}},
    {"bwrap --as-pid-1", "bwrap", {"--dev-bind", "/", "/", "--unshare-pid", "--as-pid-1"}},
};

// plovark as a later process: a script's shell first, or bwrap's own first process.
const Wrapper later_process[] = {
    {"unshare -pf sh -c", "unshare", {"-pf", "/bin/sh", "-c", "\"$0\"; exit $?"}},
    {"bwrap --unshare-pid", "bwrap", {"--dev-bind", "/", "/", "--unshare-pid"}},
};

// The wrapper's path, once it has shown it can make a pid namespace here; else "" with the
// reason in `why`.
std::string usable(const Wrapper& wrapper, std::string& why)
{
    const std::string path = on_path(wrapper.program);
    if (path.empty()) {
        why = std::string(wrapper.program) + " is not installed (scripts/packages.sh names it)";
        return "";
    }
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : wrapper.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(const_cast<char*>("/bin/true"));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child || status != 0) {
        why = std::string(wrapper.name) + " could not make a pid namespace here (" +
              status_text(status) + "): it needs root or unprivileged user namespaces";
        return "";
    }
    return path;
}

PtyOptions wrapped(const Wrapper& wrapper, PtyOptions options = {})
{
    options.arguments = wrapper.arguments;
    options.arguments.push_back(binary);
    return options;
}

// plovark among the job's processes: the wrapper leads the group, and plovark is the member
// that is no other member's parent (the wrapper's own processes and a script's shell are), its
// pid outside the namespace; -1 once the job has ended or after 5 s. By kinship, not by
// program: under qemu-user every process of the job runs the emulator.
pid_t plovark_in_job(PtySession& session)
{
    const auto start = std::chrono::steady_clock::now();
    do {
        const std::vector<pid_t> members = process_group_members(session.program);
        for (pid_t pid : members) {
            bool parent = false;
            for (pid_t other : members) parent = parent || process_parent(other) == pid;
            if (pid != session.program && !parent && process_state(pid) != 'Z') return pid;
        }
        if (pty_ended(session, session.program)) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5));
    return -1;
}

// The ways out of the wait of the namespace's first process, each sent to plovark itself by its
// row, and the exit status the user then sees.
const struct {
    const char* name;
    std::vector<int> signals;  // sent in this order; none: the key `k` is typed
    int code;
} ways_out[] = {
    {"a key", {}, 'k'},
    {"SIGTERM (docker stop)", {SIGTERM}, 128 + SIGTERM},
    {"SIGINT", {SIGINT}, 128 + SIGINT},
    {"hang-up (SIGHUP, SIGCONT)", {SIGHUP, SIGCONT}, 128 + SIGHUP},
};

// The kernel discards a default action for the namespace's first process: sent again by
// default, an ending signal would leave it waiting, in cooked input. It ends with 128 + the
// signal's number instead, the terminal as found.
TEST(PidNamespace, FirstProcessEndsBySignalsWhoseDefaultActionIsDiscarded)
{
    for (const Wrapper& wrapper : first_process) {
        std::string why;
        const std::string path = usable(wrapper, why);
        if (path.empty()) GTEST_SKIP() << why;
        for (const auto& out : ways_out) {
            SCOPED_TRACE(std::string(wrapper.name) + ", " + out.name);
            PtyOptions options = wrapped(wrapper);
            options.shell = true;
            PtySession session;
            ASSERT_TRUE(pty_start(session, path, options));
            EXPECT_TRUE(pty_wait_waiting(session, 1, 5000)) << left_behind(session);
            const pid_t program = plovark_in_job(session);
            ASSERT_GT(program, 0) << "no plovark in the job";
            if (out.signals.empty()) pty_type(session, "k");
            for (int signal_number : out.signals) kill(program, signal_number);
            EXPECT_TRUE(ends_leaving_nothing(session, exited_with(out.code)));
            pty_end(session);
        }
    }
}


bool is_background_stop(int status)
{
    return status != -1 && WIFSTOPPED(status) &&
           (WSTOPSIG(status) == SIGTTOU || WSTOPSIG(status) == SIGTTIN);
}

// Both groups outside the namespace show as 0 there, which is no answer to "in front?": in the
// background the job stops before anything is done to the terminal, again after bg, and fg
// reads the key; stopped while waiting, it sets the terminal back and stays stopped after bg.
TEST(PidNamespace, LaterProcessInTheBackgroundStopsWithoutTouchingTheTerminal)
{
    for (const Wrapper& wrapper : later_process) {
        std::string why;
        const std::string path = usable(wrapper, why);
        if (path.empty()) GTEST_SKIP() << why;
        for (const bool background_start : {true, false}) {
            SCOPED_TRACE(std::string(wrapper.name) +
                         (background_start ? ", started in the background"
                                           : ", stopped while waiting, then bg"));
            PtyOptions options = wrapped(wrapper);
            options.shell = true;
            options.background = background_start;
            PtySession session;
            ASSERT_TRUE(pty_start(session, path, options));
            int status = -1;
            if (background_start) {
                pty_type(session, "k\r");
                EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "from the background";
                EXPECT_TRUE(is_background_stop(status)) << status_text(status);
            } else {
                EXPECT_TRUE(pty_wait_waiting(session, 1, 5000)) << left_behind(session);
                kill(-session.program, SIGTSTP);
                EXPECT_EQ(status_text(pty_wait_change(session, session.program)),
                          stopped_by(SIGTSTP));
            }
            // The wrapper may stop first: what is undone is seen once plovark shows stopped.
            const pid_t program = plovark_in_job(session);
            EXPECT_TRUE(program > 0 && shows_stopped(program)) << "plovark did not stop";
            if (!background_start) {
                EXPECT_TRUE(nothing_left_behind(session)) << "while stopped";
                session.screen.clear();
            }
            pty_job(session, JobCommand::bg);
            EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "after bg";
            EXPECT_TRUE(is_background_stop(status)) << status_text(status);
            EXPECT_TRUE(program > 0 && shows_stopped(program)) << "plovark did not stop again";
            pty_job(session, JobCommand::fg);
            if (!background_start) {
                EXPECT_TRUE(pty_wait_waiting(session, 1, 5000)) << left_behind(session);
                pty_type(session, "k");
            }
            EXPECT_TRUE(ends_leaving_nothing(session, exited_with('k')));
            pty_end(session);
        }
    }
}


// The namespace's first process cannot stop: the kernel discards its stops. Whenever it finds
// itself in the background (started there, or left there by Ctrl+Z, which stops the wrapper
// and gives the shell the terminal back) it sets the terminal back and ends with 255, as a
// group that cannot stop does, without spinning on a stop that never comes: the wrapper reports
// it once fg continues it. After Ctrl+Z it is not made raw again: the shell has the terminal.
TEST(PidNamespace, FirstProcessThatCannotStopEndsOnceInTheBackground)
{
    for (const Wrapper& wrapper : first_process) {
        std::string why;
        const std::string path = usable(wrapper, why);
        if (path.empty()) GTEST_SKIP() << why;
        for (const bool background_start : {true, false}) {
            SCOPED_TRACE(std::string(wrapper.name) +
                         (background_start ? ", started in the background" : ", Ctrl+Z"));
            PtyOptions options = wrapped(wrapper);
            options.shell = true;
            options.background = background_start;
            PtySession session;
            ASSERT_TRUE(pty_start(session, path, options));
            int status = -1;
            if (background_start) {
                EXPECT_EQ(touched_until_stop_or_end(session, status), "") << "from the background";
            } else {
                EXPECT_TRUE(pty_wait_waiting(session, 1, 5000)) << left_behind(session);
                const pid_t program = plovark_in_job(session);
                ASSERT_GT(program, 0) << "no plovark in the job";
                // A shell slower than the leader: held until plovark shows what it does at once.
                kill(session.leader, SIGSTOP);
                kill(-session.program, SIGTSTP);
                EXPECT_TRUE(pty_wait_until(session, "the terminal restored after the discarded stop", [&] {
                    termios now{};
                    return pty_settings(session, now) && (now.c_lflag & ICANON);
                }, 2000)) << "made raw again at once, before the shell could take the terminal";
                kill(session.leader, SIGCONT);
                EXPECT_TRUE(pty_wait_until(session, "plovark to end", [&] {
                    return process_state(program) == 'Z' || process_state(program) == 0;
                })) << "plovark's state: " << process_state(program);
                status = pty_wait_change(session, session.program);
            }
            EXPECT_TRUE(status != -1 && WIFSTOPPED(status)) << "the wrapper: " << status_text(status);
            EXPECT_TRUE(nothing_left_behind(session));
            pty_job(session, JobCommand::fg);
            EXPECT_TRUE(ends_leaving_nothing(session, exited_with(255)));
            EXPECT_LT(session.members.front().usage.ru_utime.tv_sec +
                          session.members.front().usage.ru_stime.tv_sec, 1)
                << "spun";
            pty_end(session);
        }
    }
}

}  // namespace
