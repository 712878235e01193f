// The scripts in examples/, run as a user runs them: on a pseudo-terminal with keys typed, and
// without any terminal, as a CI job runs them. Their exit status and what they print are checked,
// so that the recipes the docs point to stay true. The shell ones run under `set -eu`, as a
// careful script's are, and make's recipes under `-euc`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "proc_status.h"
#include "pty_session.h"

namespace {

const std::string examples = EXAMPLES_DIR;
const std::string sh = "/bin/sh";
const std::string bash = BASH_PROGRAM;  // empty when configure found none
const std::string make = MAKE_PROGRAM;
const std::string timeout = TIMEOUT_PROGRAM;
const std::string python = PYTHON_PROGRAM;
const std::string node = NODE_PROGRAM;

// The command line that runs an example: the program, its flags, then the arguments with
// examples/ put before the file's name (make's follows -f).
std::vector<std::string> example_command(const std::string& program,
                                         const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{program};
    if (&program == &sh || &program == &bash) command.push_back("-eu");
    if (&program == &make) command.push_back(".SHELLFLAGS=-euc");
    bool file_named = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool is_file = &program == &make ? i > 0 && arguments[i - 1] == "-f" : !file_named;
        command.push_back(is_file ? examples + "/" + arguments[i] : arguments[i]);
        file_named = file_named || is_file;
    }
    return command;
}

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
    std::vector<std::string> arguments;  // examples/ is put before the file's name
    std::vector<std::string> keys;       // one for each wait, typed once plovark waits
    int status;                          // the script's exit status
    std::vector<std::string> printed;    // lines the screen must show, in this order
};

const ExampleRun runs_with_keys[] = {
    {"y/n: another key asks again, y is yes", &sh, {"yes_no.sh"}, {"x", "y"}, 0,
     {"Go on? [y/n] (press y or n)", "Go on? [y/n] yes"}},
    {"y/n: N is no", &sh, {"yes_no.sh", "Delete?"}, {"N"}, 1, {"Delete? [y/n] no"}},
    {"y/n: Y is yes", &sh, {"yes_no.sh"}, {"Y"}, 0, {"Go on? [y/n] yes"}},
    {"y/n: n is no", &sh, {"yes_no.sh"}, {"n"}, 1, {"Go on? [y/n] no"}},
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
    {"Python: another key asks again, Y is yes", &python, {"ask.py"}, {"x", "Y"}, 0,
     {"Go on? [y/n] (press y or n)", "Go on? [y/n] yes"}},
    {"Python: n is no", &python, {"ask.py", "Delete?"}, {"n"}, 1, {"Delete? [y/n] no"}},
    {"Python: Ctrl+C is the key 3", &python, {"ask.py"}, {"\x03"}, 130, {"Ctrl+C"}},
    {"Python: nobody types for 1 s, SIGTERM ends the wait", &python, {"ask.py", "Go on?", "1"},
     {}, 3, {"no key within 1 s"}},
    {"Node: another key asks again, y is yes", &node, {"ask.mjs"}, {"x", "y"}, 0,
     {"Go on? [y/n] (press y or n)", "Go on? [y/n] yes"}},
    {"Node: N is no", &node, {"ask.mjs", "Delete?"}, {"N"}, 1, {"Delete? [y/n] no"}},
    {"Node: Ctrl+C is the key 3", &node, {"ask.mjs"}, {"\x03"}, 130, {"Ctrl+C"}},
    {"Node: nobody types for 1 s, SIGTERM ends the wait", &node, {"ask.mjs", "Go on?", "1"}, {},
     3, {"no key within 1 s"}},
};

// What a run must leave: the terminal's input and local modes as they were before it, and each
// key-report request taken back.
void expect_terminal_as_found(const PtySession& session)
{
    EXPECT_EQ(count_of(session.screen, "\x1b[<u"), count_of(session.screen, waiting_request))
        << "a key-report request was not taken back";
    termios now{};
    ASSERT_TRUE(pty_settings(session, now)) << "the terminal's settings could not be read";
    EXPECT_EQ(now.c_lflag, session.initial.c_lflag) << "local modes not set back";
    EXPECT_EQ(now.c_iflag, session.initial.c_iflag) << "input modes not set back";
}

// Every program a run needs was found when the build was configured; says which is missing.
bool programs_found(const std::string& program, const std::string& file)
{
    if (program.empty()) {
        ADD_FAILURE() << "no program to run " << file << " with was found at configure time";
        return false;
    }
    if (timeout.empty() && file == "press_any_key.sh") {
        ADD_FAILURE() << "timeout (GNU coreutils) was not found at configure time";
        return false;
    }
    return true;
}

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

// Runs `command` on a pseudo-terminal, types each key once plovark waits for it, and checks the
// exit status, what the screen shows and that the terminal is left as found.
void run_typing(const std::vector<std::string>& command, const std::vector<std::string>& keys,
                int expected_status, const std::vector<std::string>& printed)
{
    PtyOptions options;
    options.arguments.assign(command.begin() + 1, command.end());
    PtySession session;
    ASSERT_TRUE(pty_start(session, command[0], options));
    bool waited = true;
    for (std::size_t i = 0; i < keys.size() && waited; ++i) {
        waited = wait_for_nth_wait(session, i + 1);
        EXPECT_TRUE(waited) << "plovark number " << i + 1 << " never waited for its key:\n"
                            << text_of(session.screen);
        if (waited) pty_type(session, keys[i]);
    }
    EXPECT_TRUE(pty_wait_exit(session, 5000)) << "the script did not end within 5 s";
    pty_read_screen(session, 100);
    const int status = pty_wait_status(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expected_status)
        << "wait status " << status << ", not exit " << expected_status;
    expect_in_order(text_of(session.screen), printed);
    expect_terminal_as_found(session);
    pty_end(session);
}

TEST(Examples, RunOnATerminalWithKeysTyped)
{
    put_plovark_on_path();
    for (const ExampleRun& run : runs_with_keys) {
        SCOPED_TRACE(run.name);
        if (!programs_found(*run.program, run.arguments[0])) continue;
        run_typing(example_command(*run.program, run.arguments), run.keys, run.status, run.printed);
    }
}

namespace {

std::string file_text(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's first recipe: the block indented by four spaces under "## Use it in a script".
std::string readme_recipe()
{
    std::istringstream in(file_text(README_FILE));
    std::string recipe;
    bool in_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Use it in a script";
        if (!in_section) continue;
        if (line.rfind("    ", 0) == 0) recipe += line.substr(4) + "\n";
        else if (!recipe.empty()) break;
    }
    return recipe;
}

// The manual's example (between .EX and .EE) that holds `part`, with its escapes undone.
std::string manual_example(const std::string& part)
{
    std::istringstream in(file_text(MANUAL_FILE));
    std::string example;
    bool in_example = false;
    for (std::string line; std::getline(in, line);) {
        if (line == ".EX") {
            in_example = true, example.clear();
        } else if (line == ".EE") {
            in_example = false;
            if (example.find(part) != std::string::npos) return example;
        } else if (in_example) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line.compare(i, 4, "\\(aq") == 0) example += '\'', i += 3;
                else if (line.compare(i, 2, "\\-") == 0) example += '-', ++i;
                else if (line.compare(i, 2, "\\%") == 0) ++i;
                else if (line.compare(i, 2, "\\e") == 0) example += '\\', ++i;
                else example += line[i];
            }
            example += '\n';
        }
    }
    return "";
}

// The recipe written to a file of its own, as a user would paste it into a script.
std::string script_file(const std::string& text)
{
    char path[] = "/tmp/plovark-recipe-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written ? path : "";
}

struct RecipeRun {
    const char* name;
    std::string (*recipe)();
    std::vector<std::string> keys;
    int status;
    std::vector<std::string> printed;
};

std::string manual_yes_no() { return manual_example("[y/n]"); }
std::string manual_set_e() { return manual_example("case $code in\n    13)"); }

// The y/n recipe exits as examples/yes_no.sh does, key for key.
const RecipeRun recipe_runs[] = {
    {"README: Enter", readme_recipe, {"\r"}, 0, {"going on"}},
    {"README: Esc", readme_recipe, {"\x1b"}, 1, {"stopped"}},
    {"README: F1", readme_recipe, {"\x1bOP"}, 0, {"a key that types nothing"}},
    {"README: another key", readme_recipe, {"k"}, 0, {"another key"}},
    {"manual, set -e: Enter", manual_set_e, {"\r"}, 0, {"going on"}},
    {"manual, set -e: Esc", manual_set_e, {"\x1b"}, 1, {"stopped"}},
    {"manual, y/n: x then Y", manual_yes_no, {"x", "Y"}, 0, {"yes"}},
    {"manual, y/n: n", manual_yes_no, {"n"}, 1, {"no"}},
    {"manual, y/n: Ctrl+C", manual_yes_no, {"\x03"}, 130, {}},
};

}  // namespace

// The recipes the README and the manual show, taken from their text and run under `set -eu`.
TEST(Examples, RecipesOfTheReadmeAndTheManualRunUnderSetEu)
{
    put_plovark_on_path();
    for (const RecipeRun& run : recipe_runs) {
        SCOPED_TRACE(run.name);
        const std::string recipe = run.recipe();
        ASSERT_FALSE(recipe.empty()) << "the recipe was not found in its page";
        const std::string path = script_file(recipe);
        ASSERT_FALSE(path.empty()) << "the recipe could not be written to a file";
        run_typing({sh, "-eu", path}, run.keys, run.status, run.printed);
        unlink(path.c_str());
    }
}

namespace {

struct SignalRun {
    const std::string* program;
    const char* file;
    bool to_plovark;  // the signal goes to plovark, else to the example that runs it
    int signal;
    const char* printed;  // "" for nothing to check
};

const SignalRun signal_runs[] = {
    {&sh, "yes_no.sh", true, SIGHUP, "plovark ended by a signal"},
    {&sh, "yes_no.sh", true, SIGTERM, "plovark ended by a signal"},
    {&python, "ask.py", true, SIGHUP, "plovark ended by signal 1"},
    {&node, "ask.mjs", true, SIGHUP, "plovark ended by SIGHUP"},
    {&python, "ask.py", false, SIGTERM, ""},
    {&python, "ask.py", false, SIGINT, ""},
    {&python, "ask.py", false, SIGHUP, ""},
    {&node, "ask.mjs", false, SIGTERM, ""},
    {&node, "ask.mjs", false, SIGINT, ""},
    {&node, "ask.mjs", false, SIGHUP, ""},
};

}  // namespace

// A signal that ends plovark is told apart from a key where the caller can (Python's returncode
// is minus its number, Node's result has its name), and ends the example with 128 + its number,
// as a shell's status says it. A signal sent to the Python or Node example itself ends plovark
// first, so that the terminal is set back, and the example exits with 128 + its number too.
TEST(Examples, ASignalEndsTheExampleWith128PlusItsNumber)
{
    put_plovark_on_path();
    for (const SignalRun& run : signal_runs) {
        SCOPED_TRACE(std::string(run.file) + (run.to_plovark ? ": plovark" : ": the example") +
                     " sent " + strsignal(run.signal));
        if (!programs_found(*run.program, run.file)) continue;
        const std::vector<std::string> command = example_command(*run.program, {run.file});
        PtyOptions options;
        options.arguments.assign(command.begin() + 1, command.end());
        PtySession session;
        ASSERT_TRUE(pty_start(session, *run.program, options));
        EXPECT_TRUE(wait_for_nth_wait(session, 1)) << "plovark never waited:\n"
                                                   << text_of(session.screen);
        pid_t plovark = -1;  // the one other process of the job: the example's child
        for (pid_t member : process_group_members(session.program))
            if (member != session.program) plovark = member;
        ASSERT_GT(plovark, 0) << "no plovark found in the job's process group";
        kill(run.to_plovark ? plovark : session.program, run.signal);
        EXPECT_TRUE(pty_wait_exit(session, 5000)) << "the example did not end within 5 s";
        pty_read_screen(session, 100);
        const int status = pty_wait_status(session);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + run.signal)
            << "wait status " << status << ", not exit " << 128 + run.signal;
        EXPECT_TRUE(kill(plovark, 0) != 0 && errno == ESRCH)
            << "plovark still runs after the example ended";
        if (*run.printed) expect_in_order(text_of(session.screen), {run.printed});
        expect_terminal_as_found(session);
        kill(plovark, SIGTERM);  // should it still run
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

// Where coreutils' timeout is named gtimeout (macOS with Homebrew's), press_any_key.sh finds it
// by that name: nobody types, and the wait still ends after the time given.
TEST(Examples, PressAnyKeyFindsGtimeoutWhereTimeoutIsNot)
{
    if (timeout.empty()) GTEST_SKIP() << "timeout (GNU coreutils) was not found";
    char folder[] = "/tmp/plovark-gtimeout-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << "no folder for the PATH";
    const std::string gtimeout = std::string(folder) + "/gtimeout";
    const std::string plovark = std::string(folder) + "/plovark";
    ASSERT_EQ(symlink(timeout.c_str(), gtimeout.c_str()), 0) << "gtimeout could not be made";
    ASSERT_EQ(symlink((std::string(PLOVARK_DIR) + "/plovark").c_str(), plovark.c_str()), 0);
    setenv("PATH", folder, 1);  // gtimeout and plovark alone
    run_typing(example_command(sh, {"press_any_key.sh", "1"}), {}, 0,
               {"or wait 1 s", "no key: going on"});
    unlink(gtimeout.c_str());
    unlink(plovark.c_str());
    rmdir(folder);
}

// The manual's CAVEATS: keys typed in one burst with the key went in raw, so an Enter among them
// reaches a following `read` as a CR, which does not end its line; the next Enter does.
TEST(Examples, AnEnterTypedWithTheKeyReachesAFollowingReadAsACarriageReturn)
{
    put_plovark_on_path();
    PtyOptions options;
    options.arguments = {"-euc", "plovark >/dev/null || true; read -r line; "
                                 "printf %s \"$line\" | od -An -tx1"};
    PtySession session;
    ASSERT_TRUE(pty_start(session, sh, options));
    ASSERT_TRUE(wait_for_nth_wait(session, 1)) << "plovark never waited:\n" << text_of(session.screen);
    pty_type(session, "kab\r");
    EXPECT_FALSE(pty_wait_exit(session, 500)) << "read ended on the CR typed with the key";
    pty_type(session, "\r");
    EXPECT_TRUE(pty_wait_exit(session, 5000)) << "read did not end on the Enter typed after";
    pty_read_screen(session, 100);
    expect_in_order(text_of(session.screen), {"61 62 0d"});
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

// Runs the command without a terminal and checks that it ends within a second, with `status`,
// having printed `printed`.
void expect_ends_at_once(const std::vector<std::string>& command, int status,
                         const std::string& printed)
{
    std::string shown;
    for (const std::string& part : command) shown += part + " ";
    SCOPED_TRACE(shown);
    const auto start = std::chrono::steady_clock::now();
    const Finished finished = run_without_terminal(command, 3000);
    ASSERT_TRUE(finished.ended) << "still runs after 3 s:\n" << finished.output.substr(0, 500);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1))
        << "did not end at once";
    EXPECT_TRUE(WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == status)
        << "wait status " << finished.status << ", not exit " << status;
    EXPECT_NE(finished.output.find(printed), std::string::npos)
        << "printed:\n" << finished.output.substr(0, 500);
}

struct RunWithoutTerminal {
    const std::string* program;
    std::vector<std::string> arguments;  // examples/ is put before the file's name
    int status;
    std::string printed;
};

const RunWithoutTerminal runs_without_terminal[] = {
    {&sh, {"press_any_key.sh"}, 0, "no terminal: going on"},
    {&sh, {"yes_no.sh"}, 2, "no terminal to ask on"},
    {&bash, {"menu.bash"}, 2, "no terminal"},
    {&make, {"-s", "pause", "-f", "Makefile"}, 0, "going on"},
    {&make, {"-s", "confirm", "-f", "Makefile"}, 2, "Error 1"},
    {&python, {"ask.py"}, 2, "no terminal to ask on"},
    {&node, {"ask.mjs"}, 2, "no terminal to ask on"},
};

}  // namespace

// Where nobody can type, every example goes on at once: none hangs a CI job.
TEST(Examples, WithoutATerminalNoneWaits)
{
    put_plovark_on_path();
    for (const RunWithoutTerminal& run : runs_without_terminal) {
        if (run.program->empty()) continue;  // RunOnATerminalWithKeysTyped says so
        const std::vector<std::string> command = example_command(*run.program, run.arguments);
        expect_ends_at_once(command, run.status, run.printed);
    }
}

namespace {

const RunWithoutTerminal runs_without_plovark[] = {
    {&sh, {"yes_no.sh"}, 127, "plovark not found on PATH"},
    {&sh, {"press_any_key.sh"}, 127, "plovark not found on PATH"},
    {&bash, {"menu.bash"}, 127, "plovark not found on PATH"},
    {&make, {"-s", "pause", "-f", "Makefile"}, 2, "plovark not found on PATH"},
    {&make, {"-s", "confirm", "-f", "Makefile"}, 2, "plovark not found on PATH"},
    {&python, {"ask.py"}, 127, "plovark not found on PATH"},
    {&node, {"ask.mjs"}, 127, "plovark not found on PATH"},
};

}  // namespace

// Where plovark is not on PATH, each example and recipe stops at once saying so, with 127 (make
// with its own 2): none takes the shell's 127 for a key and asks again at full speed.
TEST(Examples, WithoutPlovarkOnPathEachStopsAtOnceSayingSo)
{
    setenv("PATH", "/usr/bin:/bin", 1);
    ASSERT_NE(std::system("command -v plovark >/dev/null"), 0)
        << "a plovark is installed on /usr/bin:/bin, so none can be left off PATH";
    for (const RunWithoutTerminal& run : runs_without_plovark) {
        if (run.program->empty()) continue;  // RunOnATerminalWithKeysTyped says so
        expect_ends_at_once(example_command(*run.program, run.arguments), run.status, run.printed);
    }
    std::vector<std::string> recipes;  // the README's and the manual's, from their text
    for (std::string (*recipe)() : {readme_recipe, manual_yes_no}) {
        recipes.push_back(script_file(recipe()));
        ASSERT_FALSE(recipes.back().empty()) << "a recipe could not be written to a file";
        expect_ends_at_once({sh, "-eu", recipes.back()}, 127, "plovark not found on PATH");
    }
    for (const std::string& path : recipes) unlink(path.c_str());
}
