// The built program on a pseudo-terminal that is its controlling terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runs.h"
#include "pty_session.h"
#include "terminal_checks.h"

namespace {

// A file that cannot be opened reads as "", the same as an empty one, so comparing with "" does
// not prove that the file exists.
std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The process id keeps test runs that share a temporary folder apart. Within one run the same name
// gives the same path, so each test needs a name of its own and unlinks the file itself.
std::string temp_path(const char* name)
{
    return testing::TempDir() + "plovark_" + name + "_" + std::to_string(getpid());
}

TEST(EndToEnd, ShowsTheUsageTextBeforeWaiting)
{
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary));
    ASSERT_TRUE(pty_wait_raw(session));
    // Raw mode and output are waited for separately, since the settings can change before the text
    // has reached the session's screen.
    EXPECT_TRUE(pty_wait_screen(session, push_keyboard));
    EXPECT_EQ(without_cr(session.screen), usage_text + push_keyboard);
    termios raw{};
    ASSERT_TRUE(pty_settings(session, raw));
    EXPECT_EQ(raw_input_faults(raw, session.initial), "");
    pty_type(session, "k");
    ASSERT_TRUE(pty_wait_exit(session));
    // The exit status is the key's byte: `k` is 107.
    EXPECT_EQ(exit_code(pty_wait_status(session)), 'k');
    EXPECT_EQ(without_cr(session.screen), usage_text + push_keyboard + pop_keyboard)
        << "the key is not echoed; the keyboard flags pushed are popped";
    pty_end(session);
}

// A row of typed_keys.txt.
struct TypedCase {
    // Counted from 1 with blank and comment lines included, so a failure names the row as an
    // editor shows it.
    int line;
    // The bytes after decoding; never empty in a row that was accepted.
    std::string typed;
    int code;
    // What must still be unread in the terminal afterwards; empty when the row spells it `-`.
    std::string left;
};

// The bytes a field of typed_keys.txt spells; false when it is no such field.
bool spelled_bytes(const std::string& field, std::string& bytes)
{
    bytes.clear();
    // Fields are split at white space, so an empty one could not be written; `-` stands for it. A
    // real minus sign alone is spelled `\x2d`.
    if (field == "-") return true;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] != '\\') {
            bytes += field[at];
            continue;
        }
        // A backslash that ends the field gives 0 here, which matches no escape and so ends in the
        // false below.
        const char escape = ++at < field.size() ? field[at] : 0;
        if (escape == 'e' || escape == 'r' || escape == '\\') {
            bytes += escape == 'e' ? '\x1b' : escape == 'r' ? '\r' : '\\';
        } else if (escape == 'x' && at + 2 < field.size() && std::isxdigit(field[at + 1]) &&
                   std::isxdigit(field[at + 2])) {
            // In `\x1b` the index is 1, on the x: substr(2, 2) is "1b", giving byte 27. The index
            // then moves to 3, the last digit, and the loop's own step passes it.
            bytes += static_cast<char>(std::stoi(field.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            // `bytes` keeps what was decoded up to here, so a caller may use it only after true.
            return false;
        }
    }
    return true;
}

// A code of typed_keys.txt: a number or a character in quotes; false when it is neither.
bool code_of(const std::string& field, int& code)
{
    // Quotes are tried first, so '5' is 53 while a bare 5 is 5. A quoted space would be split by
    // the row reader and has to be given as 32.
    if (field.size() == 3 && field[0] == '\'' && field[2] == '\'') {
        // Through unsigned char, a byte above 127 stays positive, as an exit status is.
        code = static_cast<unsigned char>(field[1]);
        return true;
    }
    char* end = nullptr;
    // Base 0 takes 27, 0x1b and octal alike, so a leading zero matters: 010 is 8.
    code = static_cast<int>(std::strtol(field.c_str(), &end, 0));
    // Text after the number, as in 12x, is refused. `code` has been written by then even when the
    // result is false.
    return !field.empty() && *end == 0;
}

std::vector<TypedCase> read_typed_cases(std::vector<std::string>& bad_lines)
{
    std::vector<TypedCase> cases;
    std::ifstream file(TYPED_KEYS_FILE);
    // An unopened file is reported as a bad line; the loop then reads nothing and the list of
    // cases is empty.
    if (!file) bad_lines.push_back("cannot open " TYPED_KEYS_FILE);
    int number = 0;
    for (std::string text; std::getline(file, text);) {
        ++number;
        std::istringstream line(text);
        std::string typed, code, left;
        // Blank lines and those whose first field starts with # are skipped, not reported.
        if (!(line >> typed) || typed[0] == '#') continue;
        TypedCase row{number, "", 0, ""};
        // The checks run left to right and stop at the first failure. A row that types nothing is
        // refused, as the program would wait for a key forever. Anything after the third field is
        // ignored. For example, `ab 'a' b` becomes typed "ab", code 97 and left "b".
        if (!(line >> code >> left) || !spelled_bytes(typed, row.typed) || row.typed.empty() ||
            !code_of(code, row.code) || !spelled_bytes(left, row.left))
            bad_lines.push_back(std::to_string(number) + ": " + text);
        else
            cases.push_back(row);
    }
    return cases;
}

// Each row of typed_keys.txt, typed while the program waits: its code, what it leaves unread,
// and the terminal's settings as found.
TEST(EndToEnd, TypedKeysGiveTheirCodeAndLeaveTheRestUnread)
{
    std::vector<std::string> bad_lines;
    const std::vector<TypedCase> cases = read_typed_cases(bad_lines);
    // Bad lines fail the test without stopping it, so the good rows still run. An empty table does
    // stop it, or the loop would pass with nothing checked.
    EXPECT_EQ(bad_lines, std::vector<std::string>{}) << "lines of " TYPED_KEYS_FILE " that are no case";
    ASSERT_FALSE(cases.empty()) << "no cases in " TYPED_KEYS_FILE;
    for (const TypedCase& c : cases) {
        // PrintToString escapes control bytes, which would otherwise act on the terminal showing
        // the failure.
        SCOPED_TRACE("typed_keys.txt line " + std::to_string(c.line) + ": " +
                     testing::PrintToString(c.typed));
        const Outcome run = run_with_keys(c.typed);
        EXPECT_EQ(exit_code(run.wait_status), c.code);
        EXPECT_EQ(run.unread, c.left);
        EXPECT_TRUE(run.settings_restored);
    }
}

TEST(EndToEnd, ArgumentsChangeNothing)
{
    // The second set includes `%s%n`, which would disturb the output if an argument were ever used
    // as a format string.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-help"}, {"x", "--version", "%s%n"}}) {
        PtyOptions options;
        options.arguments = arguments;
        const Outcome run = run_with_keys("z", options);
        EXPECT_EQ(exit_code(run.wait_status), 'z');
        EXPECT_EQ(without_cr(run.screen), usage_text + push_keyboard + pop_keyboard);
    }
}

// A reply in one burst, then after a pause a key and more: the reply is passed over, the wait
// goes on, and what follows the key stays for the shell. A reply cut short is over at the pause.
// A reply, then a key after a pause or in the same write as the reply: the key is read and
// what was typed after it is left.
TEST(EndToEnd, ControlStringIsPassedOverAndTheWaitGoesOn)
{
    // The last row uses 0x9d and 0x9c, the one-byte forms of ESC ] and ESC \. Its literal is in
    // two pieces because a hex escape takes all the hex digits after it and would swallow the 11.
    const struct {
        std::string reply;
        bool key_at_once;
    } cases[] = {
        {"\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\", false},
        {"\x1bP1$r0m\x1b\\", false},
        {"\x1b]11;rgb:1e1e/1e1e", false},  // never ended: over at the pause
        {"\x1b]11;rgb:1e1e/1e1e/1e1e\x1b\\", true},
        {"\x9d" "11;rgb:0/0/0\x9c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply) + (c.key_at_once ? ", key at once" : ""));
        PtySession session;
        ASSERT_TRUE(pty_start(session, binary));
        ASSERT_TRUE(pty_wait_raw(session));
        if (c.key_at_once) {
            // One write, so the program can find the end of the reply and the key in the same
            // read.
            pty_type(session, c.reply + "kls\r");
        } else {
            pty_type(session, c.reply);
            // This wait is also the pause: 200 ms without an exit. The reply that is cut short
            // needs it, as without a pause `kls` would count as more of the reply.
            EXPECT_FALSE(pty_wait_exit(session, 200)) << "the reply ended the wait";
            pty_type(session, "kls\r");
        }
        ASSERT_TRUE(pty_wait_exit(session));
        EXPECT_EQ(exit_code(pty_wait_status(session)), 'k');
        termios after;
        // The settings are taken before the unread bytes are fetched, so they are seen as the
        // program left them.
        ASSERT_TRUE(pty_settings(session, after));
        EXPECT_TRUE(same_terminal_settings(after, session.initial));
        EXPECT_EQ(pty_unread(session), "ls\r");
    }
}

TEST(EndToEnd, KeyTypedBeforeTheProgramStartsIsTheKeyItReads)
{
    PtyOptions options;
    options.typed_before_start = "w";
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary, options));
    // There is no wait for raw mode here: the key is already there, and the program may be done
    // before raw mode could be seen.
    ASSERT_TRUE(pty_wait_exit(session));
    EXPECT_EQ(exit_code(pty_wait_status(session)), 'w');
    termios after{};
    ASSERT_TRUE(pty_settings(session, after));
    EXPECT_TRUE(same_terminal_settings(after, session.initial));
    EXPECT_EQ(pty_unread(session), "");
}

TEST(EndToEnd, RedirectedStandardInputIsNotRead)
{
    const std::string input = temp_path("stdin");
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the program starts. Were it read, the exit code would be `x`, 120, instead of `k`,
    // 107.
    std::ofstream(input) << "xyz\n";
    PtyOptions options;
    options.stdin_path = input;
    const Outcome run = run_with_keys("k", options);
    EXPECT_EQ(exit_code(run.wait_status), 'k');
    unlink(input.c_str());
}

TEST(EndToEnd, RedirectedStandardOutputGetsTheTextWithCrLfAfterTheKey)
{
    const std::string output = temp_path("stdout");
    PtyOptions options;
    options.stdout_path = output;
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary, options));
    ASSERT_TRUE(pty_wait_raw(session));
    EXPECT_EQ(read_file(output), "") << "the text waits in the stream's buffer";
    pty_type(session, "\r");
    ASSERT_TRUE(pty_wait_exit(session));
    // Enter arrives as carriage return, 13; with the terminal's usual input translation it would
    // be newline, 10.
    EXPECT_EQ(exit_code(pty_wait_status(session)), 13);
    const std::string written = read_file(output);
    // A literal size also notices a change to usage_text itself, which the comparison below
    // cannot, since both its sides would change.
    EXPECT_EQ(written.size(), 95u);
    EXPECT_EQ(written, with_crlf(usage_text));
    EXPECT_EQ(session.screen, push_keyboard + pop_keyboard) << "only the keyboard flags go to the terminal";
    pty_end(session);
    unlink(output.c_str());
}

TEST(EndToEnd, WithoutATerminalWritesTheTextAndExitsAtOnce)
{
    int out[2], err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();  // no controlling terminal
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        // Reached only when the exec fails. 127 differs from the 255 expected below, and _exit
        // keeps the child from running the test program's exit handlers.
        _exit(127);
    }
    // A read reports the end only once no write end is open. The child's close when it exits; left
    // open here, the parent's own would make the loops below wait forever.
    close(out[1]);
    close(err[1]);
    std::string stdout_text, stderr_text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) stdout_text.append(buffer, n);
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) stderr_text.append(buffer, n);
    int status = 0;
    waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    close(out[0]);
    close(err[0]);
    EXPECT_EQ(exit_code(status), 255);  // -1 as an 8-bit exit status
    EXPECT_EQ(stdout_text, with_crlf(usage_text));
    EXPECT_EQ(stderr_text, "");
    EXPECT_LT(took, std::chrono::seconds(2));
}

// Every signal whose default action ends a process, but SIGPIPE and SIGXFSZ, which the program
// ignores (TerminalSession.BrokenPipeAndFileSizeSignalsAreIgnored). Those that only some
// systems have are tried where they exist (SIGEMT: macOS and the BSDs; SIGPOLL, SIGPWR,
// SIGSTKFLT: Linux, where SIGPOLL is SIGIO; macOS and the BSDs ignore SIGIO by default, and
// NetBSD SIGPWR).
TEST(EndToEnd, EndingSignalsRestoreTheTerminalAndEndTheProgramByThatSignal)
{
    const int ending_signals[] = {
        SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
        SIGXCPU, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,
#ifdef SIGPOLL
        SIGPOLL,
#endif
#if defined(SIGPWR) && defined(__linux__)
        SIGPWR,
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGEMT
        SIGEMT,
#endif
#ifdef SIGRTMIN
        // The program's own range, which may differ from this binary's (another C library).
        program_sigrtmin(), program_sigrtmax(),
#endif
    };
    for (int signal_number : ending_signals) {
        SCOPED_TRACE(ended_by(signal_number));
        PtySession session;
        // No ASSERT here, as it would leave the test and skip the signals still to come.
        if (!pty_start(session, binary)) {
            ADD_FAILURE() << "could not start the program";
            continue;
        }
        EXPECT_TRUE(pty_wait_raw(session));
        EXPECT_TRUE(pty_wait_screen(session, push_keyboard));
        kill(session.program, signal_number);
        EXPECT_TRUE(pty_wait_exit(session));
        // Compared as text, so exiting with 128 + the number does not pass: for SIGTERM that is
        // "exit 143", not "signal 15" with its name.
        EXPECT_EQ(status_text(pty_wait_status(session)), ended_by(signal_number));
        termios after{};
        EXPECT_TRUE(pty_settings(session, after));
        EXPECT_EQ(settings_difference(after, session.initial), "");
        EXPECT_EQ(without_cr(session.screen), usage_text + push_keyboard + pop_keyboard);
        pty_end(session);
    }
}

TEST(EndToEnd, SignalIgnoredAtStartStaysIgnored)
{
    PtyOptions options;
    options.ignored_signals = {SIGINT, SIGTERM};
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary, options));
    ASSERT_TRUE(pty_wait_raw(session));
    kill(session.program, SIGINT);
    kill(session.program, SIGTERM);
    // Both signals have been sent by now; the key typed next shows that the program is still
    // reading, not merely alive.
    EXPECT_FALSE(pty_wait_exit(session, 200)) << "ended by an ignored signal";
    pty_type(session, "i");
    ASSERT_TRUE(pty_wait_exit(session));
    EXPECT_EQ(exit_code(pty_wait_status(session)), 'i');
    pty_end(session);
}

TEST(EndToEnd, HangUpWithSigHupIgnoredEndsTheWaitAtOnce)
{
    PtyOptions options;
    options.ignored_signals = {SIGHUP};
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary, options));
    ASSERT_TRUE(pty_wait_raw(session));
    pty_hang_up(session);
    // With SIGHUP ignored no signal can end the wait, so the program has to notice the lost
    // terminal by itself.
    ASSERT_TRUE(pty_wait_exit(session, 2000)) << "still waiting after the hang-up";
    EXPECT_EQ(exit_code(pty_wait_status(session)), 255);
    pty_end(session);
}

TEST(EndToEnd, StopRestoresTheTerminalAndContinueMakesItRawAgain)
{
    PtySession session;
    ASSERT_TRUE(pty_start(session, binary));
    ASSERT_TRUE(pty_wait_raw(session));
    termios raw{};
    // Kept to compare with after SIGCONT: the same raw settings must come back.
    ASSERT_TRUE(pty_settings(session, raw));

    ASSERT_TRUE(pty_wait_screen(session, push_keyboard));
    kill(session.program, SIGTSTP);
    EXPECT_TRUE(pty_wait_settings(session, session.initial)) << "not restored on stop";
    EXPECT_TRUE(pty_wait_screen(session, push_keyboard + pop_keyboard)) << "flags not popped on stop";
    // Checked before continuing, because SIGCONT discards a stop that is still pending.
    EXPECT_TRUE(shows_stopped(session.program, 1000));

    kill(session.program, SIGCONT);
    EXPECT_TRUE(pty_wait_settings(session, raw)) << "not raw again after continuing";
    // The pop is part of the text waited for, since a push by itself was on the screen before the
    // stop.
    EXPECT_TRUE(pty_wait_screen(session, pop_keyboard + push_keyboard)) << "flags not pushed again";
    pty_type(session, "c");
    ASSERT_TRUE(pty_wait_exit(session));
    EXPECT_EQ(exit_code(pty_wait_status(session)), 'c');
    termios after{};
    ASSERT_TRUE(pty_settings(session, after));
    EXPECT_TRUE(same_terminal_settings(after, session.initial));
    EXPECT_EQ(without_cr(session.screen),
              usage_text + push_keyboard + pop_keyboard + push_keyboard + pop_keyboard);
    pty_end(session);
}

}  // namespace
