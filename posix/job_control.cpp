// Every stop and continue of the terminal session, top to bottom; the table of ways in and out
// opens terminal_session.h.
//
// A stop restores the settings first, then lets the process stop; continuing makes the terminal
// raw again from whatever settings it holds then (an stty run meanwhile, a shell's own put back
// after a SIGSTOP), and only in the foreground, so that `bg` and `kill` of a stopped job act at
// once. A stop signal caught by its handler comes only while the terminal is untouched, with
// nothing to make raw again. A continue arrives by one of two ways:
// - Returning from a stop we let the kernel take with SIGCONT blocked, so that the SIGCONT waits,
//   pending: a stop left pending while raw (take_pending_stop, told by the stop notice or found
//   by the wait's look). stop_and_continue makes the terminal raw again as the stop returns.
//   A stop the kernel discarded (a pid namespace's first process, an orphaned group) returns
//   with no SIGCONT, and the rest of the job may have stopped: the terminal stays restored until
//   the wait's next look at the foreground (look_after_discarded_stop), soon enough to go
//   unnoticed and late enough for a shell to have taken the terminal back; in the foreground it
//   is made raw again, from the background the read ends.
// - Our SIGCONT handler, on_continue: after SIGSTOP, which cannot be caught, and after each stop
//   from the background (stop_until_foreground), which unblocks SIGCONT to take it before it
//   looks at the foreground again. After the first way the handler runs too, once SIGCONT is
//   unblocked, and finds nothing left to do. It is installed even when SIGCONT was ignored at
//   start, and SIGCONT is never blocked while the program runs: SIGCONT continues a process
//   whatever its disposition, and the raw settings must come back with it.
#include "job_control.h"

#include <cerrno>
#include <iterator>
#include <span>

#include <unistd.h>

#include "descriptor.h"
#include "session_signals.h"
#include "session_state.h"
#include "terminal_settings.h"

// The stop notice: a descriptor that poll finds readable while one of a set of blocked signals
// is pending, so that a stop can be left pending, to be taken by the kernel itself, until the
// settings are restored. PLOVARK_NO_STOP_NOTICE takes the other platforms' way on Linux too, so
// that the tests run it.
#if defined(__linux__) && !defined(PLOVARK_NO_STOP_NOTICE)
// Linux's signalfd: POSIX has no way to wait for a blocked signal without taking it.
#include <sys/signalfd.h>

namespace {
constexpr bool stop_notice_exists = true;
int stop_notice_open(const sigset_t& signals)
{
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}
}  // namespace
#else
namespace {
constexpr bool stop_notice_exists = false;  // the wait then looks for the stops
int stop_notice_open(const sigset_t&)
{
    return -1;
}
}  // namespace
#endif

namespace {

// Stops that found no block at start stay blocked while the terminal is not untouched, where the
// stop notice tells of them (or the wait looks for them): the settings are restored before the
// kernel takes the very stop sent, which a SIGCONT sent after it then always ends. A stop of our
// own could discard it.
sigset_t stops_left_pending;
int stop_notice_fd = -1;  // made once, and kept for a terminal opened again
// Where there is no notice the wait looks for them this often: the price of a stop that no
// SIGCONT can outlive, as one sent again by a handler can.
constexpr int stop_look_ms = 20;

// The foreground can go with no signal and nothing to read: the wait wakes this often to read,
// and a read from the background fails by itself (EIO: SIGTTIN is blocked while raw).
constexpr int foreground_check_ms = 250;
// After a discarded stop: the time a shell takes to see the rest of the job stop and take the
// terminal back, with room for a loaded machine.
constexpr int discarded_stop_look_ms = 50;

// --- In the foreground or not. ---

void note_change_refused(int) {}

// Asks the kernel itself: the settings in force put back, with SIGTTOU caught for this call
// alone, as the kernel judges any job's change of settings. From the background it sends SIGTTOU
// to the group and interrupts the call (EINTR), or refuses it to a group that cannot stop (EIO).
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

// --- Continuing: made raw again. ---

// In the foreground only. A terminal that no longer holds our raw settings holds what the user
// wants restored at the end, and the raw settings are made again from it: restored at the stop
// (and maybe changed while stopped), as it is; still raw (a shell's settings put back after a
// SIGSTOP, an stty meanwhile), with what of ours still holds undone, as restore_settings does.
void make_raw_again()
{
    if (session.state == untouched || !in_foreground()) return;
    termios now;
    const bool read = read_terminal_settings(session.fd, now);
    const bool ours = read && same_terminal_settings(now, session.raw_taken);
    if (session.state == raw_in_force && (ours || !read)) return;
    if (read && !ours)
        session.to_restore = session.state == raw_in_force
                                 ? undo_change_where_it_holds(now, session.to_restore,
                                                              session.raw_taken)
                                 : now;
    put_raw_in_force();
    session.times_made_raw_again = session.times_made_raw_again + 1;
}

// --- Stopping. ---

// Stops the process by `signal_number`'s default action, sent to `whom`, and returns once
// continued; false when it was not stopped (ignored at start, or discarded in an orphaned
// group). A SIGCONT already pending stands for a continue after the stop.
bool stop_by(int signal_number, SendTo whom)
{
    if (!has_our_handler(signal_number)) return false;
    if (is_pending(SIGCONT)) return true;
    send_unless_pending(signal_number, whom);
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
bool stop_until_foreground(sigset_t& previous, std::span<const int> signals)
{
    while (!in_foreground()) {
        settle_group_signals();
        bool stopped = false;
        for (int signal_number : signals)
            if ((stopped = stop_by(signal_number, SendTo::whole_group))) break;
        if (!stopped) return false;
        set_signal_mask(previous);  // the SIGCONT that continued us
        block_session_signals(previous);
    }
    return true;
}

enum class StopWay {
    caught,                    // a stop signal's handler, while the terminal is untouched
    left_pending,              // told by the stop notice, or found by the wait's look
    settings_from_background,  // raw settings asked for in the background
    read_from_background,      // the foreground lost while waiting, or a read failing with EIO
};

constexpr int stops_for_settings[] = {SIGTTOU, SIGTTIN};  // SIGTTIN when SIGTTOU is ignored
constexpr int stops_for_read[] = {SIGTTIN};

// The stop and its continue. False when the process could not stop.
bool stop_and_continue(StopWay way, int signal_number, sigset_t& previous)
{
    // 1. Restore.
    if (session.state == raw_in_force) {
        restore_settings();
        session.state = restored_for_stop;
    }
    // 2. The stop, returning once continued.
    bool stopped = true;
    switch (way) {
    case StopWay::caught:
        stopped = stop_by(signal_number, SendTo::this_process);
        break;
    case StopWay::left_pending: {
        int pending[std::size(stop_signals)];
        std::size_t count = 0;
        for (int stop : stop_signals)
            if (sigismember(&stops_left_pending, stop)) pending[count++] = stop;
        let_pending_act_by_default(std::span<const int>(pending, count));
        stopped = is_pending(SIGCONT);  // else discarded
        break;
    }
    case StopWay::settings_from_background:
        stopped = stop_until_foreground(previous, stops_for_settings);
        break;
    case StopWay::read_from_background:
        stopped = stop_until_foreground(previous, stops_for_read);
        break;
    }
    // 3. Continue: in the foreground, made raw again. Not after a discarded stop: the wait's
    // next look decides.
    if (stopped) make_raw_again();
    return stopped;
}

}  // namespace

// --- The handlers. ---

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
    make_raw_again();
    errno = saved_errno;
}

// --- What the session asks. ---

bool job_control_start(const sigset_t& previous)
{
    // A stop found blocked stays blocked, as it would without us.
    sigemptyset(&stops_left_pending);
    for (int stop : stop_signals)
        if (has_our_handler(stop) && !sigismember(&previous, stop))
            sigaddset(&stops_left_pending, stop);
    if (stop_notice_fd < 0)
        stop_notice_fd = above_standard_streams(stop_notice_open(stops_left_pending));
    return stop_notice_fd >= 0 || !stop_notice_exists;
}

int stop_notice()
{
    return stop_notice_fd;
}

int wait_between_looks_ms()
{
    if (session.state == restored_for_stop) return discarded_stop_look_ms;
    return stop_notice_fd < 0 ? stop_look_ms : foreground_check_ms;
}

void look_after_discarded_stop()
{
    if (session.state != restored_for_stop) return;
    sigset_t previous;
    block_session_signals(previous);
    make_raw_again();
    set_signal_mask(mask_to_go_on_with(previous));
}

// The stops left pending are blocked while the terminal is not untouched.
sigset_t mask_to_go_on_with(sigset_t mask)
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

bool stop_for_background_settings(sigset_t& previous)
{
    return stop_and_continue(StopWay::settings_from_background, 0, previous);
}

bool stop_for_background_read()
{
    if (session.state == untouched) return false;
    sigset_t previous;
    block_session_signals(previous);
    const bool continued =
        !in_foreground() && stop_and_continue(StopWay::read_from_background, 0, previous);
    set_signal_mask(mask_to_go_on_with(previous));
    return continued;
}

void take_pending_stop()
{
    sigset_t previous;
    block_session_signals(previous);
    bool pending = false;
    for (int stop : stop_signals)
        pending = pending || (sigismember(&stops_left_pending, stop) && is_pending(stop));
    if (pending) stop_and_continue(StopWay::left_pending, 0, previous);
    set_signal_mask(previous);
}
