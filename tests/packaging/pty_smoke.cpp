// Runs a plovark binary (an installed or packaged copy) on a pseudo-terminal that is its
// controlling terminal, once for each key of a short table, and checks the key's code, the
// terminal's settings as found, the usage text and that nothing is left unread. Needs no
// GoogleTest, so the install and package checks run without it.
//   pty_smoke PROGRAM
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "pty_session.h"
#include "usage_text.h"

namespace {

struct KeyCase {
    const char* name;
    std::string bytes;
    int code;
};

const KeyCase key_cases[] = {
    {"a", "a", 97},
    {"Enter", "\r", 13},
    {"Esc", "\x1b", 27},
    {"Ctrl+C", "\x03", 3},
    {"Up", "\x1b[A", 224},
    {"F1", "\x1bOP", 0},
    {"e acute", "\xc3\xa9", 130},
};

// "" when the run went as it should; else what went wrong.
std::string run_case(const std::string& program, const KeyCase& key)
{
    PtySession session;
    if (!pty_start(session, program)) return " does not start";
    if (!pty_wait_raw(session)) {
        pty_end(session);
        return " never switched to raw input";
    }
    pty_type(session, key.bytes);
    if (!pty_wait_exit(session)) {
        pty_end(session);
        return " still waiting after the key";
    }
    std::string faults;
    termios after{};
    if (!pty_settings(session, after) || !same_terminal_settings(after, session.initial))
        faults += " terminal settings not as found;";
    const int status = pty_wait_status(session);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != key.code)
        faults += " wait status " + std::to_string(status) + ", not exit " +
                  std::to_string(key.code) + ";";
    std::string screen;
    for (char c : session.screen)
        if (c != '\r') screen += c;
    if (screen.find(usage_text) != 0) faults += " the usage text does not come first;";
    if (const std::string unread = pty_unread(session); !unread.empty())
        faults += " left unread: " + std::to_string(unread.size()) + " bytes;";
    return faults;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pty_smoke PROGRAM\n");
        return 2;
    }
    int failed = 0;
    for (const KeyCase& key : key_cases) {
        const std::string faults = run_case(argv[1], key);
        std::printf("%s: %s -> %d%s%s\n", faults.empty() ? "PASS" : "FAIL", key.name, key.code,
                    faults.empty() ? "" : ":", faults.c_str());
        failed += !faults.empty();
    }
    return failed == 0 ? 0 : 1;
}
