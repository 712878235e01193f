// The scripts in examples/, run as a user runs them: on a pseudo-terminal with keys typed, and
// without any terminal, as a CI job runs them. Their exit status and what they print are checked,
// so that the recipes the docs point to stay true.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"

namespace {

const std::string examples = EXAMPLES_DIR;
const std::string sh = "/bin/sh";
const std::string bash = BASH_PROGRAM;  // empty when configure found none
const std::string make = MAKE_PROGRAM;
const std::string timeout = TIMEOUT_PROGRAM;

// plovark is found on PATH, as the examples expect of an installed copy.
void put_plovark_on_path()
{
    const char* path = std::getenv("PATH");
    setenv("PATH", (std::string(PLOVARK_DIR) + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// plovark writes this request when it starts to wait; its n-th showing means the n-th wait.
const std::string waiting_request = "\x1b[>5u";

// Waits until the n-th plovark the script started waits for its key on raw input.
bool wait_for_nth_wait(PtySession& session, std::size_t n, int timeout_ms = 5000)
{
    const auto start = std::chrono::steady_clock::now();
    while (count_of(session.screen, waiting_request) < n) {
        if (pty_all_ended(session)) return false;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms))
            return false;
        pty_read_screen(session, 10);
    }
    return pty_wait_raw(session, timeout_ms);
}

struct ExampleRun {
    const char* name;
    const std::string* program;
    std::vector<std::string> arguments;  // examples/ is put before the first
    std::vector<std::string> keys;       // one for each wait, typed once plovark waits
    int status;                          // the script's exit status
    std::vector<std::string> printed;    // lines the screen must show, in this order
};

const ExampleRun runs_with_keys[] = {
    {"y/n: another key asks again, y is yes", &sh, {"yes_no.sh"}, {"x", "y"}, 0,
     {"Go on? [y/n] (press y or n)", "Go on? [y/n] yes"}},
    {"y/n: N is no", &sh, {"yes_no.sh", "Delete?"}, {"N"}, 1, {"Delete? [y/n] no"}},
    {"y/n: Ctrl+C is the key 3", &sh, {"yes_no.sh"}, {"\x03"}, 130, {"Ctrl+C"}},
    {"menu: letters, an arrow, q", &bash, {"menu.bash"}, {"x", "b", "\x1b[A", "T", "q"}, 0,
     {"no choice 120", "building", "not a letter", "testing", "bye"}},
    {"menu: F1 is not a letter", &bash, {"menu.bash"}, {"\x1bOP", "q"}, 0,
     {"not a letter", "bye"}},
    {"menu: Ctrl+C quits", &bash, {"menu.bash"}, {"\x03"}, 130, {"Ctrl+C: quitting"}},
    {"press any key: a key", &sh, {"press_any_key.sh"}, {"k"}, 0, {"going on"}},
    {"press any key: Esc", &sh, {"press_any_key.sh"}, {"\x1b"}, 0, {"going on"}},
    {"press any key: nobody types for 1 s", &sh, {"press_any_key.sh", "1"}, {}, 0,
     {"or wait 1 s", "no key: going on"}},
    {"make pause: a key whose code is not 0", &make, {"-s", "-f", "Makefile", "pause"}, {"k"},
     0, {"Press any key to go on", "going on"}},
    {"make confirm: y", &make, {"-s", "-f", "Makefile", "confirm"}, {"y"}, 0, {"confirmed"}},
    {"make confirm: n stops make", &make, {"-s", "-f", "Makefile", "confirm"}, {"n"}, 2,
     {"Error 1"}},
};

// The screen without CRs and without the key-report requests plovark writes and takes back.
std::string text_of(std::string screen)
{
    for (const char* request : {"\x1b[>4;2m", "\x1b[>5u", "\x1b[<u", "\x1b[>4m"})
        for (std::size_t at; (at = screen.find(request)) != std::string::npos;)
            screen.erase(at, std::string(request).size());
    std::string text;
    for (char c : screen)
        if (c != '\r') text += c;
    return text;
}

void expect_in_order(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << "\"" << line << "\" not shown (in order) in:\n"
                                            << text;
        if (found != std::string::npos) at = found + line.size();
    }
}

}  // namespace

TEST(Examples, RunOnATerminalWithKeysTyped)
{
    put_plovark_on_path();
    for (const ExampleRun& run : runs_with_keys) {
        SCOPED_TRACE(run.name);
        if (run.program->empty()) {
            ADD_FAILURE() << "no program to run it with was found at configure time";
            continue;
        }
        if (timeout.empty() && run.arguments[0] == "press_any_key.sh") {
            ADD_FAILURE() << "timeout (GNU coreutils) was not found at configure time";
            continue;
        }
        PtyOptions options;
        options.arguments = run.arguments;
        if (run.program == &make)
            options.arguments[2] = examples + "/" + options.arguments[2];
        else
            options.arguments[0] = examples + "/" + options.arguments[0];
        PtySession session;
        ASSERT_TRUE(pty_start(session, *run.program, options));
        bool waited = true;
        for (std::size_t i = 0; i < run.keys.size() && waited; ++i) {
            waited = wait_for_nth_wait(session, i + 1);
            EXPECT_TRUE(waited) << "plovark number " << i + 1 << " never waited for its key:\n"
                                << text_of(session.screen);
            if (waited) pty_type(session, run.keys[i]);
        }
        EXPECT_TRUE(pty_wait_exit(session, 5000)) << "the script did not end within 5 s";
        pty_read_screen(session, 100);
        const int status = pty_wait_status(session);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == run.status)
            << "wait status " << status << ", not exit " << run.status;
        expect_in_order(text_of(session.screen), run.printed);
        pty_end(session);
    }
}

// Plain timeout runs plovark in the background, where it stops untouched: 124 whatever is typed.
TEST(Examples, PlainTimeoutStopsPlovarkInTheBackground)
{
    if (timeout.empty()) GTEST_SKIP() << "timeout (GNU coreutils) was not found";
    put_plovark_on_path();
    PtyOptions options;
    options.arguments = {"-c", timeout + " 1 plovark >/dev/null; echo status $?"};
    PtySession session;
    ASSERT_TRUE(pty_start(session, sh, options));
    pty_read_screen(session, 300);
    pty_type(session, "k");
    EXPECT_TRUE(pty_wait_exit(session, 5000)) << "the script did not end within 5 s";
    pty_read_screen(session, 100);
    expect_in_order(text_of(session.screen), {"status 124"});
    pty_end(session);
}

namespace {

struct Finished {
    bool ended;
    int status;
    std::string output;
};

// Runs the command in a session of its own with no controlling terminal, standard input
// /dev/null, as cron or a CI job does; gives up after `timeout_ms`.
Finished run_without_terminal(const std::vector<std::string>& command, int timeout_ms)
{
    int out[2];
    if (pipe(out) != 0) return {false, -1, "no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Finished finished{false, -1, ""};
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pollfd entry{out[0], POLLIN, 0};
        if (poll(&entry, 1, 10) > 0) {
            char buffer[512];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0) finished.output.append(buffer, static_cast<std::size_t>(n));
        }
        if (waitpid(pid, &finished.status, WNOHANG) == pid) {
            finished.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms)) {
            kill(pid, SIGKILL);
            waitpid(pid, &finished.status, 0);
            break;
        }
    }
    for (char buffer[512]; read(out[0], buffer, sizeof buffer) > 0;) {
    }
    close(out[0]);
    return finished;
}

struct RunWithoutTerminal {
    const std::string* program;
    std::vector<std::string> arguments;  // examples/ is put before the last
    int status;
    std::string printed;
};

const RunWithoutTerminal runs_without_terminal[] = {
    {&sh, {"press_any_key.sh"}, 0, "no terminal: going on"},
    {&sh, {"yes_no.sh"}, 2, "no terminal to ask on"},
    {&bash, {"menu.bash"}, 2, "no terminal"},
    {&make, {"-s", "pause", "-f", "Makefile"}, 0, "going on"},
    {&make, {"-s", "confirm", "-f", "Makefile"}, 2, "Error 1"},
};

}  // namespace

// Where nobody can type, every example goes on at once: none hangs a CI job.
TEST(Examples, WithoutATerminalNoneWaits)
{
    put_plovark_on_path();
    for (const RunWithoutTerminal& run : runs_without_terminal) {
        if (run.program->empty()) continue;  // RunOnATerminalWithKeysTyped says so
        std::vector<std::string> command{*run.program};
        command.insert(command.end(), run.arguments.begin(), run.arguments.end());
        command.back() = examples + "/" + command.back();
        std::string shown;
        for (const std::string& part : command) shown += part + " ";
        SCOPED_TRACE(shown);
        const auto start = std::chrono::steady_clock::now();
        const Finished finished = run_without_terminal(command, 3000);
        ASSERT_TRUE(finished.ended) << command.back() << " still runs after 3 s: it waits";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
            << command.back() << " did not go on at once";
        EXPECT_TRUE(WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == run.status)
            << command.back() << ": wait status " << finished.status << ", not exit "
            << run.status;
        EXPECT_NE(finished.output.find(run.printed), std::string::npos)
            << command.back() << " printed:\n" << finished.output;
    }
}
