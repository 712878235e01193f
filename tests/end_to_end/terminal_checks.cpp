/*
 * Judges what the program did to a pseudo-terminal from two sources: the settings read through
 * pty_settings, compared with session.initial, and the text gathered in session.screen, where
 * keyboard pushes and pops are counted. The comparisons return their findings as text, empty when
 * all is well, so callers can join them into one failure message. pty_wait_waiting applies the raw
 * input check and the count repeatedly until both hold. left_behind applies the settings
 * comparison and the count once, so it belongs after a stop or an end, as ends_leaving_nothing
 * does it.
 */
#include "terminal_checks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "program_runs.h"

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    // Resumes past each match, so matches never overlap: "aa" occurs once in "aaa". `part` must
    // not be empty, or the search would never advance.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

namespace {

// The member pointer says which termios word holds the bit, so one table covers local and input
// flags.
struct Flag {
    const char* name;
    tcflag_t termios::*word;
    tcflag_t bit;
};

// What raw input must have off, whatever the terminal was set to before.
const Flag raw_off[] = {
    {"ICANON", &termios::c_lflag, ICANON}, {"ECHO", &termios::c_lflag, ECHO},
    {"ISIG", &termios::c_lflag, ISIG},     {"IEXTEN", &termios::c_lflag, IEXTEN},
    {"IXON", &termios::c_iflag, IXON},     {"ICRNL", &termios::c_iflag, ICRNL},
    {"INLCR", &termios::c_iflag, INLCR},   {"IGNCR", &termios::c_iflag, IGNCR},
    {"ISTRIP", &termios::c_iflag, ISTRIP}, {"PARMRK", &termios::c_iflag, PARMRK},
};

std::string hex(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%#lx", value);
    return text;
}

}  // namespace

std::string raw_input_faults(const termios& now, const termios& found)
{
    std::string faults;
    for (const Flag& flag : raw_off)
        if (now.*flag.word & flag.bit) faults += std::string(flag.name) + " on; ";
    // With VMIN 1 and VTIME 0 a read blocks until one byte is there, with no timer of the
    // terminal's own.
    if (now.c_cc[VMIN] != 1) faults += "VMIN " + std::to_string(now.c_cc[VMIN]) + "; ";
    if (now.c_cc[VTIME] != 0) faults += "VTIME " + std::to_string(now.c_cc[VTIME]) + "; ";
    // Raw input leaves output processing alone, so these flags are held against the ones found
    // rather than against fixed values.
    if (now.c_oflag != found.c_oflag) faults += "output flags changed; ";
    return faults;
}

std::string settings_difference(const termios& now, const termios& found)
{
    std::string difference;
    const struct {
        const char* name;
        tcflag_t termios::*word;
    } words[] = {{"c_iflag", &termios::c_iflag}, {"c_oflag", &termios::c_oflag},
                 {"c_cflag", &termios::c_cflag}, {"c_lflag", &termios::c_lflag}};
    for (const auto& word : words)
        if (now.*word.word != found.*word.word)
            difference += std::string(word.name) + " " + hex(now.*word.word) + " (was " +
                          hex(found.*word.word) + "); ";
    for (std::size_t i = 0; i < NCCS; ++i)
        if (now.c_cc[i] != found.c_cc[i])
            difference += "c_cc[" + std::to_string(i) + "] " + std::to_string(now.c_cc[i]) +
                          " (was " + std::to_string(found.c_cc[i]) + "); ";
    // Reached with an empty text only when the four flag words and every control character agree,
    // so what still differs is put down to the speeds.
    if (difference.empty() && !same_terminal_settings(now, found)) difference = "speeds changed; ";
    return difference;
}

bool pty_wait_waiting(PtySession& session, int depth, int timeout_ms)
{
    const std::string what = "raw input with the keyboard flags pushed " + std::to_string(depth) +
                             (depth == 1 ? " time" : " times") + " more than popped";
    return pty_wait_until(session, what, [&] {
        termios now{};
        // The net count lets the same wait serve after a stop and a resumption: two pushes and one
        // pop still make a depth of 1.
        const int pushed = occurrences(session.screen, push_keyboard) -
                           occurrences(session.screen, pop_keyboard);
        return pty_settings(session, now) && raw_input_faults(now, session.initial).empty() &&
               pushed >= depth;
    }, timeout_ms);
}

std::string left_behind(PtySession& session)
{
    // Output not yet read could hold the last pop, which would then count as missing.
    pty_read_screen(session, 0);
    std::string left;
    termios now{};
    if (!pty_settings(session, now)) return "no terminal settings to read";
    left += settings_difference(now, session.initial);
    const int pushes = occurrences(session.screen, push_keyboard);
    const int pops = occurrences(session.screen, pop_keyboard);
    if (pushes != pops)
        left += std::to_string(pushes) + " keyboard pushes but " + std::to_string(pops) + " pops; ";
    // A pop before its push takes away flags that the terminal's other users pushed.
    int depth = 0;
    // Equal counts do not prove the order: a pop followed by a push gives 1 and 1, yet takes
    // `depth` to -1 at the pop.
    for (std::size_t at = 0; at < session.screen.size(); ++at) {
        if (session.screen.compare(at, push_keyboard.size(), push_keyboard) == 0) ++depth;
        if (session.screen.compare(at, pop_keyboard.size(), pop_keyboard) == 0 && --depth < 0) {
            left += "a keyboard pop with no push before it; ";
            break;
        }
    }
    return left;
}

testing::AssertionResult nothing_left_behind(PtySession& session)
{
    const std::string left = left_behind(session);
    if (left.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "left behind: " << left;
}

std::string touched_until_stop_or_end(PtySession& session, int& status, int timeout_ms)
{
    std::string touched;
    const auto start = std::chrono::steady_clock::now();
    // The body runs at least once, so `status` is set even with a time-out of 0. The settings are
    // read after the status, so the last look comes once the stop or end has been seen.
    do {
        status = pty_wait_change(session, session.program, 0);
        termios now{};
        // Keeps the first difference seen, so a change put back before the stop is still reported.
        if (touched.empty() && pty_settings(session, now))
            touched = settings_difference(now, session.initial);
    } while (status == -1 &&
             std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeout_ms));
    // Pushes alone are counted, since a request later popped was still made.
    const int requests = occurrences(session.screen, push_keyboard);
    if (requests > 0) touched += std::to_string(requests) + " key report requests; ";
    return touched;
}

testing::AssertionResult ends_leaving_nothing(PtySession& session, const std::string& expected,
                                              pid_t pid, int timeout_ms)
{
    const std::string ended =
        status_text(pty_wait_end(session, pid != 0 ? pid : session.program, timeout_ms));
    // Checked even after a wrong end, so that one failure message tells both. It must follow the
    // wait, as a running program may still hold the terminal raw.
    const testing::AssertionResult clean = nothing_left_behind(session);
    if (ended == expected && clean) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    if (ended != expected) failure << ended << " instead of " << expected << "; ";
    if (!clean) failure << clean.message();
    return failure;
}
