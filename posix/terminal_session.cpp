#include "terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <span>

#include <fcntl.h>
#include <unistd.h>

#include "descriptor.h"
#include "keyboard_requests.h"
#include "session_signals.h"
#include "stop_notice.h"
#include "terminal_settings.h"
#include "wait_ready.h"
#include "write_all.h"

namespace {

enum SessionState : int {
    untouched,  // the terminal is as found
    changed,    // our settings are in force
    set_back,   // undone for a stop or the background; made again on continuing in front
};

struct TerminalSession {
    int fd = -1;
    pid_t group = -1;            // our process group, which never changes
    termios before_change{};     // what the first change was made from
    termios to_restore{};        // before_change, or what the terminal held on continuing
    TerminalChange change{};
    termios asked{};             // `change` made from to_restore
    termios taken{};             // `asked` as the terminal took it, read back
    bool key_reports = false;
    bool reports_pushed = false;  // the terminal holds our request for key reports
    // A change from the background found the process unable to stop (a pid namespace's first
    // process, whose stops the kernel discards): its reads there would be stopped without end.
    bool cannot_stop = false;
    // Read and written only with the session's signals blocked, by the program or a handler.
    volatile std::sig_atomic_t state = untouched;
    volatile std::sig_atomic_t times_made_again = 0;  // after stops, so a wait can start over
};

TerminalSession session;

// Stops that found no block at start stay blocked while the terminal is changed, where the
// stop notice tells of them (or the wait looks for them): the terminal is set back before the
// kernel takes the very stop sent, which a SIGCONT sent after it then always ends. A stop of
// our own could discard it.
sigset_t stops_left_pending;
int stop_notice = -1;  // readable while one of them is pending; -1 where there is none
// Where there is no notice the wait looks for them this often: the price of a stop that no
// SIGCONT can outlive, as one sent again by a handler can.
constexpr int stop_look_ms = 20;

// The foreground can go with no signal and nothing to read: the wait wakes this often to read,
// and a read from the background fails by itself (EIO: SIGTTIN is blocked while changed).
constexpr int foreground_check_ms = 250;

// --- The terminal. Everything below runs with the session's signals blocked. ---

// A terminal whose output is stalled loses a request rather than hang the program (write_all).
bool write_request(const TerminalRequest& request)
{
    return write_all(session.fd, request.bytes.data(), request.size);
}

void note_change_refused(int) {}

// Asks the kernel itself: the settings in force put back, with SIGTTOU caught for this call
// alone, as the kernel judges any job's change. From the background it sends SIGTTOU to the
// group and interrupts the call (EINTR), or refuses it to a group that cannot stop (EIO).
// Caught rather than left to act: a pid namespace's first process, whose stops the kernel
// discards, would otherwise be sent it and asked again without end.
bool kernel_lets_change()
{
    // One already pending would be taken here and lost; it stops the process on its way.
    if (is_pending(SIGTTOU)) return false;
    termios now;
    if (!read_terminal_settings(session.fd, now)) return true;
    struct sigaction probe = {};
    probe.sa_handler = note_change_refused;  // and no SA_RESTART: the call must come back
    sigemptyset(&probe.sa_mask);
    struct sigaction previous;
    sigaction(SIGTTOU, &probe, &previous);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTTOU);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    const bool let = tcsetattr(session.fd, TCSANOW, &now) == 0 || (errno != EINTR && errno != EIO);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    sigaction(SIGTTOU, &previous, nullptr);
    return let;
}

// The terminal's word on it: the handling or blocking of SIGTTOU says nothing. A terminal that
// cannot say (hung up) counts as the foreground: what is done to it then harms no one. Inside a
// pid namespace a group outside it has no number there (0): with both ours and the terminal's
// outside, the numbers cannot tell them apart, and the kernel decides.
bool in_foreground()
{
    const pid_t foreground = tcgetpgrp(session.fd);
    if (foreground < 0) return true;
    if (foreground != 0 || session.group != 0) return foreground == session.group;
    return kernel_lets_change();
}

bool terminal_holds_our_change()
{
    termios now;
    return read_terminal_settings(session.fd, now) && same_terminal_settings(now, session.taken);
}

// Reports are asked for once the input is raw, so that none can be echoed.
bool make_change()
{
    tcsetattr(session.fd, TCSANOW, &session.asked);
    session.state = changed;
    const bool read_back = read_terminal_settings(session.fd, session.taken);
    if (!read_back) session.taken = session.asked;
    if (session.key_reports && !session.reports_pushed)
        session.reports_pushed = write_request(key_reports_on);
    return read_back && same_terminal_settings(session.taken, session.asked);
}

// The settings only while the terminal still holds our change: once it holds others (a shell
// that took the terminal back may have taken ours as its own and changed them), they are
// theirs. Our request for key reports is always taken back, from the background too: one pop
// for our one push leaves the terminal's stack as deep as we found it, even if another program
// pushed since. The callers block SIGTTOU, so the kernel lets the undo through.
void undo_change()
{
    // Taken back while the input is still raw, so that nothing lands in cooked input.
    if (session.reports_pushed) write_request(key_reports_off);
    session.reports_pushed = false;
    if (terminal_holds_our_change()) tcsetattr(session.fd, TCSANOW, &session.to_restore);
}

// In front only. A terminal that no longer holds our change (set back at the stop, a shell's
// settings put back after a SIGSTOP, a stty meanwhile) holds what the user wants back at the
// end, and the change is made again from it.
void make_change_again()
{
    if (session.state == untouched || !in_foreground()) return;
    termios now;
    const bool read = read_terminal_settings(session.fd, now);
    const bool ours = read && same_terminal_settings(now, session.taken);
    if (session.state == changed && (ours || !read)) return;
    if (read && !ours) {
        session.to_restore = now;
        session.asked = changed_settings(now, session.change);
    }
    make_change();
    session.times_made_again = session.times_made_again + 1;
}

// Stops the process by `signal_number`'s default action, the whole group when `whole_group`,
// and returns once continued; false when it was not stopped (ignored at start, or discarded
// in an orphaned group). A SIGCONT already pending stands for a continue after the stop.
bool stop_by(int signal_number, bool whole_group)
{
    if (!has_our_handler(signal_number)) return false;
    if (is_pending(SIGCONT)) return true;
    send_unless_pending(signal_number, whole_group);
    const int only[] = {signal_number};
    let_pending_act_by_default(only);
    return is_pending(SIGCONT);  // the SIGCONT that continued us waits, blocked
}

// A signal to a process group reaches its members one at a time, the newest first: a bg's
// SIGCONT continues this process before the script's shell that started it, and a stop sent to
// the group at once could reach the shell first, to be discarded there by that SIGCONT, leaving
// the shell running. Moving into our own group again changes nothing, but Linux makes it wait
// until no signal to a group is on its way (a writer of the lock such a delivery reads under).
// Where our group has no number (a pid namespace), 0 would ask for a new group: not done.
void settle_group_signals()
{
    if (session.group > 0) setpgid(0, session.group);
}

// As the kernel stops a job that uses the terminal from the background: the whole group (a
// script's shell with it, so that its job control shell sees the job stop), by the first of
// `signals` that can stop it, again while continued in the background.
bool stop_until_in_front(sigset_t& previous, std::span<const int> signals)
{
    while (!in_foreground()) {
        settle_group_signals();
        bool stopped = false;
        for (int signal_number : signals)
            if ((stopped = stop_by(signal_number, true))) break;
        if (!stopped) return false;
        set_signal_mask(previous);  // the SIGCONT that continued us
        block_session_signals(previous);
    }
    return true;
}

enum class StopWay {
    caught,                  // a stop signal's handler, while the terminal is untouched
    left_pending,            // the stop notice: stops pending while the terminal is changed
    change_from_background,  // a change asked for in the background
    read_from_background,    // the foreground lost while waiting, or a read failing with EIO
};

constexpr int stops_for_change[] = {SIGTTOU, SIGTTIN};  // SIGTTIN when SIGTTOU is ignored
constexpr int stops_for_read[] = {SIGTTIN};

// The stop and its continue, top to bottom. False when the process could not stop.
bool stop_and_continue(StopWay way, int signal_number, sigset_t& previous)
{
    // 1. What a stop undoes.
    if (session.state == changed) {
        undo_change();
        session.state = set_back;
    }
    // 2. The stop, returning once continued.
    bool stopped = true;
    switch (way) {
    case StopWay::caught:
        stopped = stop_by(signal_number, false);
        break;
    case StopWay::left_pending: {
        int pending[std::size(stop_signals)];
        std::size_t count = 0;
        for (int stop : stop_signals)
            if (sigismember(&stops_left_pending, stop)) pending[count++] = stop;
        let_pending_act_by_default(std::span<const int>(pending, count));
        break;
    }
    case StopWay::change_from_background:
        stopped = stop_until_in_front(previous, stops_for_change);
        break;
    case StopWay::read_from_background:
        stopped = stop_until_in_front(previous, stops_for_read);
        break;
    }
    // 3. Continuing, also when the stop was discarded: in front, the change comes back.
    make_change_again();
    return stopped;
}

// The mask the program goes on with: the stops left pending blocked while the terminal is not
// untouched. SIGCONT is never blocked, whatever was inherited: the change comes back with it.
sigset_t mask_for_state(sigset_t mask)
{
    sigdelset(&mask, SIGCONT);
    for (int stop : stop_signals) {
        if (!sigismember(&stops_left_pending, stop)) continue;
        if (session.state != untouched)
            sigaddset(&mask, stop);
        else
            sigdelset(&mask, stop);
    }
    return mask;
}

// --- The handlers: the stop and continue above, and the way back. ---

void on_ending_signal(int signal_number)
{
    if (session.state == changed) undo_change();
    session.state = untouched;
    send_unless_pending(signal_number, false);
    const int only[] = {signal_number};
    let_pending_act_by_default(only);  // ends the process
    // Still here: the first process of a pid namespace, for which the kernel discards a
    // default action. It ends as a shell reports an end by that signal.
    _exit(128 + signal_number);
}

void on_stop_signal(int signal_number)
{
    const int saved_errno = errno;
    sigset_t unused;
    stop_and_continue(StopWay::caught, signal_number, unused);
    errno = saved_errno;
}

void on_continue(int)
{
    const int saved_errno = errno;
    make_change_again();
    errno = saved_errno;
}

// --- What the reads meet. ---

// True when a pending stop was taken.
bool take_pending_stop()
{
    sigset_t previous;
    block_session_signals(previous);
    bool pending = false;
    for (int stop : stop_signals)
        pending = pending || (sigismember(&stops_left_pending, stop) && is_pending(stop));
    if (pending) stop_and_continue(StopWay::left_pending, 0, previous);
    set_signal_mask(previous);
    return pending;
}

// False when not in the background (a hang-up) or it cannot stop there.
bool stop_for_background_read()
{
    if (session.state == untouched) return false;
    sigset_t previous;
    block_session_signals(previous);
    const bool continued =
        !in_foreground() && stop_and_continue(StopWay::read_from_background, 0, previous);
    set_signal_mask(mask_for_state(previous));
    return continued;
}

std::uint64_t monotonic_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace

bool terminal_session_open()
{
    sigset_t previous;
    install_session_handlers({on_ending_signal, on_stop_signal, on_continue}, previous);
    // A stop found blocked stays blocked, as it would without us.
    sigemptyset(&stops_left_pending);
    for (int stop : stop_signals)
        if (has_our_handler(stop) && !sigismember(&previous, stop))
            sigaddset(&stops_left_pending, stop);
    if (stop_notice < 0) stop_notice = above_standard_streams(stop_notice_open(stops_left_pending));
    // The descriptor is never 0, 1 or 2: with standard output closed, the text must not reach
    // the terminal through it. It does not block, so a stalled terminal cannot hang a request.
    const int fd = stop_notice < 0 && stop_notice_exists
                       ? -1
                       : above_standard_streams(
                             open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    session = TerminalSession{};
    session.fd = fd;
    session.group = getpgrp();
    set_signal_mask(mask_for_state(previous));
    return fd >= 0;
}

int terminal_fd()
{
    return session.fd;
}

bool terminal_settings_before_change(termios& settings)
{
    if (session.state == untouched) return read_terminal_settings(session.fd, settings);
    settings = session.before_change;
    return true;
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

bool terminal_change(const termios& before, const TerminalChange& change, bool key_reports)
{
    sigset_t previous;
    block_session_signals(previous);
    termios from = session.state == untouched ? before : session.to_restore;
    if (!in_foreground()) {
        if (!stop_and_continue(StopWay::change_from_background, 0, previous)) {
            session.cannot_stop = true;
            set_signal_mask(mask_for_state(previous));
            return false;
        }
        // What the user set while we were stopped is what to come back to.
        if (session.state == untouched) read_terminal_settings(session.fd, from);
    }
    const termios asked = changed_settings(from, change);
    // Already in force: a second change to the same settings, by a caller whose saved mode is
    // the raw one itself, must not put back a change another program has undone.
    if (session.state == changed && same_terminal_settings(asked, session.asked)) {
        const bool took = same_terminal_settings(session.taken, asked);
        set_signal_mask(mask_for_state(previous));
        return took;
    }
    if (session.state == untouched) session.before_change = session.to_restore = from;
    session.change = change;
    session.asked = asked;
    session.key_reports = key_reports;
    const bool took = make_change();
    set_signal_mask(mask_for_state(previous));
    return took;
}

void terminal_restore()
{
    // No handler leaves the untouched state, so it needs no blocking to be seen.
    if (session.state == untouched) return;
    sigset_t previous;
    block_session_signals(previous);
    if (session.state == changed) undo_change();
    session.state = untouched;
    set_signal_mask(mask_for_state(previous));
}

TerminalRead terminal_read_byte(unsigned char& byte, int timeout_ms)
{
    const std::uint64_t timeout_us = timeout_ms < 0 ? 0 : static_cast<std::uint64_t>(timeout_ms) * 1000;
    std::uint64_t start_us = timeout_ms < 0 ? 0 : monotonic_us();
    std::sig_atomic_t times_made_again = session.times_made_again;
    for (;;) {
        if (session.cannot_stop && session.state == untouched) return TerminalRead::ended;
        const ssize_t count = read(session.fd, &byte, 1);
        if (count == 1) return TerminalRead::byte;
        const int error = errno;
        // EIO from the background (SIGTTIN blocked, as the stops are while changed on Linux).
        if (count < 0 && error == EIO && stop_for_background_read()) continue;
        if (count == 0 || (count < 0 && error != EINTR && error != EAGAIN))
            return TerminalRead::ended;
        int wait_ms = stop_notice < 0 ? stop_look_ms : foreground_check_ms;
        if (timeout_ms >= 0) {
            // The terminal was not ours while stopped: the wait starts over.
            if (session.times_made_again != times_made_again) {
                times_made_again = session.times_made_again;
                start_us = monotonic_us();
            }
            const std::uint64_t elapsed_us = monotonic_us() - start_us;
            if (elapsed_us >= timeout_us) return TerminalRead::timed_out;
            const int left_ms = static_cast<int>((timeout_us - elapsed_us + 999) / 1000);
            if (left_ms < wait_ms) wait_ms = left_ms;
        }
        const Ready wait = wait_ready(session.fd, WaitFor::reading, wait_ms, stop_notice);
        if (wait == Ready::failed) return TerminalRead::ended;
        if (wait == Ready::notice || stop_notice < 0) take_pending_stop();
    }
}

void terminal_session_close()
{
    terminal_restore();
    close(session.fd);
    session.fd = -1;  // the stop notice stays, for a terminal opened again
}
