#include "terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

#include "terminal_settings.h"
#include "write_all.h"

namespace {

int terminal_fd = -1;
termios found_settings;   // as the program found them, before its first change
termios changed_settings; // what terminal_apply put in force
volatile std::sig_atomic_t settings_changed = 0;
bool handlers_installed = false;

// In raw input the terminal is asked to report keys unambiguously (the kitty keyboard
// protocol: disambiguate 1, alternate keys 4, all keys as escapes 8, associated text 16; not
// event types 2, so no release can reach the queue after the program has gone). Terminals
// without the protocol ignore both sequences. Pushes and pops are paired: `keyboard_pushed`
// says whether the terminal holds our push now, `keyboard_wanted` whether it should.
constexpr char push_keyboard_flags[] = "\x1b[>29u";
constexpr char pop_keyboard_flags[] = "\x1b[<u";
volatile std::sig_atomic_t keyboard_wanted = 0;
volatile std::sig_atomic_t keyboard_pushed = 0;

constexpr int termination_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The signal handlers below do only async-signal-safe work: write, tcsetattr, sigaction, raise.
void push_keyboard_flags_once()
{
    if (keyboard_pushed) return;
    keyboard_pushed = 1;  // first: a signal from here on pops, and a pop too many is harmless
    write_all(terminal_fd, push_keyboard_flags, sizeof push_keyboard_flags - 1);
}

void pop_keyboard_flags_once()
{
    if (!keyboard_pushed) return;
    write_all(terminal_fd, pop_keyboard_flags, sizeof pop_keyboard_flags - 1);
    keyboard_pushed = 0;
}

void put_back_found_settings()
{
    pop_keyboard_flags_once();
    if (settings_changed) tcsetattr(terminal_fd, TCSANOW, &found_settings);
}

void raise_default(int signal_number)
{
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigaction(signal_number, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
}

void on_termination(int signal_number)
{
    put_back_found_settings();
    raise_default(signal_number);
}

void on_continue(int)
{
    const int saved_errno = errno;
    if (settings_changed) tcsetattr(terminal_fd, TCSANOW, &changed_settings);
    if (keyboard_wanted) push_keyboard_flags_once();
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int));

void on_stop(int signal_number)
{
    const int saved_errno = errno;
    put_back_found_settings();
    raise_default(signal_number);  // stops here until continued
    install(signal_number, on_stop);
    on_continue(SIGCONT);
    errno = saved_errno;
}

// Installs `handler` unless the signal was ignored when the program started (nohup, trap '').
void install(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int blocked : termination_signals) sigaddset(&action.sa_mask, blocked);
    sigaddset(&action.sa_mask, SIGTSTP);
    if (!handlers_installed) {  // asked first, so an ignored signal is never caught meanwhile
        struct sigaction previous = {};
        sigaction(signal_number, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) return;
    }
    sigaction(signal_number, &action, nullptr);
}

void install_handlers()
{
    if (handlers_installed) return;
    for (int signal_number : termination_signals) install(signal_number, on_termination);
    install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    handlers_installed = true;
}

}  // namespace

void terminal_attach(int fd)
{
    terminal_fd = fd;
    settings_changed = 0;
}

void terminal_detach()
{
    settings_changed = 0;
    terminal_fd = -1;
}

bool terminal_base_settings(termios& settings)
{
    if (settings_changed) {
        settings = found_settings;
        return true;
    }
    return tcgetattr(terminal_fd, &settings) == 0;
}

bool terminal_apply(const termios& before, const termios& settings)
{
    const bool back_to_found = same_terminal_settings(settings, before);
    if (!back_to_found) {
        install_handlers();
        found_settings = before;
        changed_settings = settings;
        std::atomic_signal_fence(std::memory_order_seq_cst);  // both copies before the flag
        settings_changed = 1;  // from here on the handlers put found_settings back
    }
    const bool raw = !back_to_found && !(settings.c_lflag & ICANON);
    if (!raw) {
        keyboard_wanted = 0;
        pop_keyboard_flags_once();  // before cooked input returns, so no report lands there
    }
    const bool applied = tcsetattr(terminal_fd, TCSANOW, &settings) == 0;
    termios now;
    const bool took = applied && tcgetattr(terminal_fd, &now) == 0 && same_terminal_settings(now, settings);
    if (raw && took) {
        keyboard_wanted = 1;
        push_keyboard_flags_once();
    }
    if (back_to_found && took) settings_changed = 0;
    return took;
}
