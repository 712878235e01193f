#include "terminal_session.h"

#include <cerrno>
#include <csignal>
#include <iterator>

#include <unistd.h>

#include "keyboard_requests.h"
#include "stop_notice.h"
#include "terminal_settings.h"
#include "write_all.h"

namespace {

enum SessionState : int {
    untouched,  // the terminal is as found
    changed,    // the changed settings are in force
    suspended,  // put back for a stop or the background; changed again on continuing in front
};

struct TerminalSession {
    int fd = -1;
    termios found{};      // as found before the first change
    termios back_to{};    // to come back to: as found, or as the terminal held them on continuing
    TerminalChange change{};  // the change asked for
    termios wanted{};     // the change made from back_to
    termios in_force{};   // the change as the terminal took it, read back
    bool key_reports = false;      // the change asks for key reports
    bool reports_pushed = false;   // the terminal holds our request for key reports
    bool found_just_read = false;  // `found` was read by terminal_settings_now, nothing since
    // Read and written only with the session's signals blocked, by the program or a handler.
    volatile std::sig_atomic_t state = untouched;
};

TerminalSession session;

// The session's signals: those whose default action ends the process, the stops and SIGCONT.
// The handlers run with all of them blocked, and so does the program while it changes the
// terminal, so that each sees the session whole. SIGPIPE and SIGXFSZ are not among them: the
// runtime ignores both before main.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGEMT  // macOS and the BSDs: ends a process by default
    SIGEMT,
#endif
#ifdef SIGPOLL  // Linux's SIGIO; the BSDs' SIGIO is ignored by default, and they have no SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT  // Linux
    SIGSTKFLT,
#endif
// SIGPWR ends a process on Linux; NetBSD, which has it too, ignores it by default.
#if defined(SIGPWR) && defined(__linux__)
    SIGPWR,
#endif
};
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t session_signals;
// Where the platform can tell of a pending stop (stop_notice), the stops stay blocked while the
// terminal is changed: the program sets the terminal back and then lets the kernel take the
// stop that was sent. A SIGCONT sent after it discards it while it is pending, or continues the
// process once stopped; no stop of ours is generated, so none can discard a SIGCONT.
sigset_t stops;        // the stop signals with handlers of ours, not blocked at the start
int stop_notice = -1;  // readable while one of them is pending; -1 where the handlers stop
bool handlers_installed = false;
sigset_t handled;  // a handler of ours is installed (the signal was not ignored at start)

// --- The terminal. Everything below runs with the session's signals blocked. ---

// A terminal whose output is stalled loses a request rather than hang the program (write_all).
bool write_request(const TerminalRequest& request)
{
    return write_all(session.fd, request.bytes.data(), request.size);
}

// Whether the process is in the terminal's foreground, as the terminal says; the handling and
// blocking of SIGTTOU say nothing of it. A terminal that cannot say (hung up, no longer the
// controlling one) counts as the foreground: what is done to it then fails or harms no one.
bool in_foreground()
{
    const pid_t foreground = tcgetpgrp(session.fd);
    return foreground < 0 || foreground == getpgrp();
}

// Reads back what the terminal took and asks for key reports, once the input is raw so that
// none can be echoed.
bool take_change_in_force()
{
    const bool read_back = read_terminal_settings(session.fd, session.in_force);
    if (!read_back) session.in_force = session.wanted;
    if (session.key_reports && !session.reports_pushed)
        session.reports_pushed = write_request(key_reports_on);
    return read_back && same_terminal_settings(session.in_force, session.wanted);
}

bool put_change_in_force()
{
    tcsetattr(session.fd, TCSANOW, &session.wanted);
    session.state = changed;
    return take_change_in_force();
}

// Whether the terminal still holds the settings the change put in force.
bool holds_change_in_force()
{
    termios now;
    return read_terminal_settings(session.fd, now) && same_terminal_settings(now, session.in_force);
}

// Puts back the settings to come back to, unless another program has changed the terminal
// since. A shell may take the terminal back before the program stops (it saw the script that
// runs the program stop first): while the terminal still holds the change, the shell has not
// used it yet, and the change is undone from the background too. Once it holds other settings
// the terminal is the shell's, and the top of its key report stack may be the shell's own:
// nothing is touched, and key reports still asked for are taken back once in front again.
// The callers block SIGTTOU, so the kernel lets the undoing through from the background.
void put_found_back()
{
    if (!in_foreground() && !holds_change_in_force()) return;
    // Reports are taken back while the input is still raw, so that none lands in cooked input.
    if (session.reports_pushed) write_request(key_reports_off);
    session.reports_pushed = false;
    if (holds_change_in_force()) tcsetattr(session.fd, TCSANOW, &session.back_to);
}

// Continuing: in the foreground the change comes back. A terminal that no longer holds it (set
// back at the stop, by us or by a shell after a SIGSTOP, or changed by stty meanwhile) holds
// what the user wants back at the end: the change is made again from that. Key reports still
// asked for (a SIGSTOP leaves them) are not asked for twice. In the background nothing is
// touched; the next SIGCONT (fg) brings the change back.
void resume()
{
    if (session.state == untouched || !in_foreground()) return;
    termios now;
    const bool read = read_terminal_settings(session.fd, now);
    const bool ours = read && same_terminal_settings(now, session.in_force);
    if (session.state == changed && (ours || !read)) return;
    if (read && !ours) {
        session.back_to = now;
        session.wanted = changed_settings(now, session.change);
    }
    put_change_in_force();
}

// Before a stop: the change undone, to be made again on continuing in the foreground.
void suspend()
{
    if (session.state != changed) return;
    put_found_back();
    session.state = suspended;
}

// Takes `signal_number`'s default action and returns if that lets the process go on (a stop,
// once continued), giving back the handler it replaced. One of its kind already pending (a
// burst of stops) is the one taken: a SIGCONT sent after it has discarded it, so nothing stops;
// raising another would discard that SIGCONT instead. Raised, it is raised while blocked, so
// that one arriving meanwhile merges with it: one stop, which one SIGCONT ends. A stop for the
// background goes to the whole process group, as the kernel sends it: a script's shell that
// runs the program stops too, so its job control shell sees the job stop and continues it on fg.
struct sigaction take_by_default_action(int signal_number, bool whole_group = false)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    struct sigaction replaced;
    sigaction(signal_number, &action, &replaced);
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, signal_number)) {
        if (whole_group)
            kill(0, signal_number);
        else
            raise(signal_number);
    }
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    return replaced;
}

// Stops the process by `signal_number`'s default action and returns once it is continued; false
// when it was not stopped (the signal ignored at start, or the stop discarded because the
// process group is orphaned). A SIGCONT that arrived since the stop was asked for stands for a
// continue after it, so the process goes on at once instead of stopping for good.
bool stop_by(int signal_number, bool whole_group = false)
{
    if (!sigismember(&handled, signal_number)) return false;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGCONT)) return true;
    // Stopped in here until SIGCONT.
    const struct sigaction ours = take_by_default_action(signal_number, whole_group);
    sigaction(signal_number, &ours, nullptr);
    sigpending(&pending);
    return sigismember(&pending, SIGCONT);  // the SIGCONT that continued us waits, blocked
}

// The mask the program goes on with: `mask` with the stops blocked while the terminal is
// changed or set back for a stop, unblocked once it is untouched again.
sigset_t with_stops_for_state(sigset_t mask)
{
    if (stop_notice < 0) return mask;
    for (int signal_number : stop_signals) {
        if (!sigismember(&stops, signal_number)) continue;
        if (session.state != untouched)
            sigaddset(&mask, signal_number);
        else
            sigdelset(&mask, signal_number);
    }
    return mask;
}

// --- The handlers. ---

void on_ending_signal(int signal_number)
{
    if (session.state == changed) put_found_back();
    session.state = untouched;
    take_by_default_action(signal_number);  // ends the process
}

void on_stop_signal(int signal_number)
{
    const int saved_errno = errno;
    suspend();
    stop_by(signal_number);
    resume();  // also when the stop was discarded: the process goes on, so does the change
    errno = saved_errno;
}

void on_continue(int)
{
    const int saved_errno = errno;
    resume();
    errno = saved_errno;
}

// Installs `handler` unless the signal is ignored. Asked and set in one call, with the
// signal blocked, so an ignored signal put back at once is never caught meanwhile.
void install(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask = session_signals;
    struct sigaction previous;
    if (sigaction(signal_number, &action, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN)
        sigaction(signal_number, &previous, nullptr);
    else
        sigaddset(&handled, signal_number);
}

// The real-time range as the C library reports it at run time: it keeps some for itself.
template <typename Each>
void for_each_ending_signal(Each each)
{
    for (int signal_number : ending_signals) each(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        each(signal_number);
#endif
}

// Blocks the session's signals, `previous` the mask before. The first time, at the first change
// (before it there is nothing to put back), it also installs the handlers, within that block.
void block_session_signals(sigset_t& previous)
{
    if (handlers_installed) {
        sigprocmask(SIG_BLOCK, &session_signals, &previous);
        return;
    }
    sigemptyset(&session_signals);
    sigemptyset(&handled);
    for_each_ending_signal([](int signal_number) { sigaddset(&session_signals, signal_number); });
    for (int signal_number : stop_signals) sigaddset(&session_signals, signal_number);
    sigaddset(&session_signals, SIGCONT);
    sigprocmask(SIG_BLOCK, &session_signals, &previous);
    for_each_ending_signal([](int signal_number) { install(signal_number, on_ending_signal); });
    for (int signal_number : stop_signals) install(signal_number, on_stop_signal);
    install(SIGCONT, on_continue);
    // A stop found blocked stays blocked, as it would without us.
    sigemptyset(&stops);
    for (int signal_number : stop_signals)
        if (sigismember(&handled, signal_number) && !sigismember(&previous, signal_number))
            sigaddset(&stops, signal_number);
    stop_notice = stop_notice_open(stops);
    handlers_installed = true;
}

void unblock(const sigset_t& previous)
{
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Waits, stopped, until the process is in the terminal's foreground, as a change from the
// background would have the kernel stop it: by SIGTTOU, or SIGTTIN when SIGTTOU is ignored (a
// read: by SIGTTIN alone, `second` 0), each let through for its stop however the process found
// it blocked. False when it cannot stop (ignored, or the process group orphaned).
bool wait_for_foreground(sigset_t& previous, int first = SIGTTOU, int second = SIGTTIN)
{
    while (!in_foreground()) {
        if (!stop_by(first, true) && (second == 0 || !stop_by(second, true))) return false;
        unblock(previous);  // the SIGCONT that continued the process
        block_session_signals(previous);
    }
    return true;
}

}  // namespace

void terminal_session_open(int fd)
{
    session.fd = fd;
    session.state = untouched;
    session.reports_pushed = false;
    session.found_just_read = false;
}

bool terminal_settings_now(termios& settings)
{
    session.found_just_read = false;
    if (!read_terminal_settings(session.fd, settings)) return false;
    if (session.state == untouched) {
        session.found = settings;
        session.found_just_read = true;
    }
    return true;
}

bool terminal_found_settings(termios& settings)
{
    const bool just_read = session.found_just_read;
    session.found_just_read = false;
    if (session.state != untouched || just_read) {
        settings = session.found;
        return true;
    }
    return read_terminal_settings(session.fd, settings);
}

termios changed_settings(const termios& from, const TerminalChange& change)
{
    termios settings = from;
    settings.c_iflag = (settings.c_iflag & ~change.input_off) | change.input_on;
    settings.c_lflag = (settings.c_lflag & ~change.local_off) | change.local_on;
    if (change.byte_at_a_time) {
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    }
    return settings;
}

bool terminal_change(const termios& found, const TerminalChange& change, bool key_reports)
{
    sigset_t previous;
    block_session_signals(previous);
    if (!wait_for_foreground(previous)) {
        unblock(previous);
        return false;
    }
    const termios& from = session.state == untouched ? found : session.back_to;
    const termios wanted = changed_settings(from, change);
    // Already in force: a second change to the same settings, by a caller whose saved mode is
    // the raw one itself, must not put back a change another program has undone.
    if (session.state == changed && same_terminal_settings(wanted, session.wanted)) {
        const bool took = same_terminal_settings(session.in_force, wanted);
        unblock(previous);
        return took;
    }
    if (session.state == untouched) session.found = session.back_to = found;
    session.change = change;
    session.wanted = wanted;
    session.key_reports = key_reports;
    // Made with the signals blocked, so that a stop arriving meanwhile finds it whole.
    const bool took = put_change_in_force();
    unblock(with_stops_for_state(previous));
    return took;
}

void terminal_restore()
{
    // No handler leaves the untouched state, so it needs no blocking to be seen.
    if (session.state == untouched) return;
    sigset_t previous;
    block_session_signals(previous);
    if (session.state == changed) put_found_back();
    session.state = untouched;
    unblock(with_stops_for_state(previous));
}

int terminal_stop_notice()
{
    return stop_notice;
}

// The stop left pending: the terminal set back first, then the stop let through with its default
// action, so that the kernel takes it, or has discarded it for a SIGCONT sent since (or for an
// orphaned process group). Stops of several kinds pending together make one stop.
void terminal_take_stop()
{
    sigset_t previous;
    block_session_signals(previous);
    sigset_t pending;
    sigpending(&pending);
    bool stop_pending = false;
    for (int signal_number : stop_signals)
        stop_pending = stop_pending || (sigismember(&stops, signal_number) &&
                                        sigismember(&pending, signal_number));
    if (stop_pending) {
        suspend();
        struct sigaction by_default = {};
        by_default.sa_handler = SIG_DFL;
        struct sigaction ours[std::size(stop_signals)];
        for (std::size_t i = 0; i < std::size(stop_signals); ++i)
            if (sigismember(&stops, stop_signals[i]))
                sigaction(stop_signals[i], &by_default, &ours[i]);
        sigprocmask(SIG_UNBLOCK, &stops, nullptr);  // stopped in here until SIGCONT
        sigprocmask(SIG_BLOCK, &stops, nullptr);
        for (std::size_t i = 0; i < std::size(stop_signals); ++i)
            if (sigismember(&stops, stop_signals[i])) sigaction(stop_signals[i], &ours[i], nullptr);
        resume();
    }
    unblock(previous);
}

bool terminal_stop_for_background_read()
{
    if (session.state == untouched) return false;
    sigset_t previous;
    block_session_signals(previous);
    const bool background = !in_foreground();
    // Still changed: the shell took the terminal back before the stop sent with it was taken
    // (it saw the script that runs the program stop first). Undone as at that stop.
    if (background) suspend();
    const bool stopped = background && wait_for_foreground(previous, SIGTTIN, 0);
    if (stopped) resume();
    unblock(previous);
    return stopped;
}

int terminal_fd()
{
    return session.fd;
}

void terminal_session_close()
{
    terminal_restore();
    close(session.fd);
    session.fd = -1;
}
