#include "terminal_session.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "descriptor.h"
#include "job_control.h"
#include "keyboard_requests.h"
#include "session_signals.h"
#include "session_state.h"
#include "terminal_settings.h"
#include "wait_ready.h"
#include "write_all.h"

TerminalSession session;

namespace {

// A terminal whose output is stalled loses a request rather than hang the program (write_all).
bool write_request(const TerminalRequest& request)
{
    return write_all(session.fd, request.bytes.data(), request.size);
}

void on_ending_signal(int signal_number)
{
    if (session.state == raw_in_force) restore_settings();
    session.state = untouched;
    send_unless_pending(signal_number, SendTo::this_process);
    const int only[] = {signal_number};
    let_pending_act_by_default(only);  // ends the process
    // Still here: the first process of a pid namespace, for which the kernel discards a
    // default action. It ends as a shell reports an end by that signal.
    _exit(128 + signal_number);
}

std::uint64_t monotonic_us()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace

// Key reports are asked for once the input is raw, so that none can be echoed.
bool put_raw_in_force()
{
    const termios asked = raw_settings_from(session.to_restore, session.raw);
    tcsetattr(session.fd, TCSANOW, &asked);
    session.state = raw_in_force;
    const bool read_back = read_terminal_settings(session.fd, session.raw_taken);
    if (!read_back) session.raw_taken = asked;
    if (session.key_reports == KeyReports::asked && !session.reports_pushed)
        session.reports_pushed = write_request(key_reports_on);
    return read_back && same_terminal_settings(session.raw_taken, asked);
}

// Our request for key reports is always taken back, from the background too: one pop for our
// one push leaves the terminal's stack as deep as we found it, even if another program pushed
// since. The settings: all of them while the terminal still holds our raw settings. Once it
// holds others, in the foreground another program changed them meanwhile (an stty from
// elsewhere): what it changed stays theirs, and the rest of ours is undone, bit by bit. From the
// background they are the shell's, which may have taken ours as its own: untouched. The callers
// block SIGTTOU, so the kernel lets the restore through.
void restore_settings()
{
    // Taken back while the input is still raw, so that nothing lands in cooked input.
    if (session.reports_pushed) write_request(key_reports_off);
    session.reports_pushed = false;
    termios now;
    if (!read_terminal_settings(session.fd, now)) return;
    if (same_terminal_settings(now, session.raw_taken)) {
        tcsetattr(session.fd, TCSANOW, &session.to_restore);
        return;
    }
    if (!in_foreground()) return;
    const termios undone = undo_change_where_it_holds(now, session.to_restore, session.raw_taken);
    if (!same_terminal_settings(undone, now)) tcsetattr(session.fd, TCSANOW, &undone);
}

bool terminal_session_open()
{
    sigset_t previous;
    install_session_handlers({on_ending_signal, on_stop_signal, on_continue}, previous);
    // The descriptor is never 0, 1 or 2: with standard output closed, the text must not reach
    // the terminal through it. It does not block, so a stalled terminal cannot hang a request.
    const int fd = job_control_start(previous)
                       ? above_standard_streams(
                             open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK))
                       : -1;
    session = TerminalSession{};
    session.fd = fd;
    session.group = getpgrp();
    set_signal_mask(mask_to_go_on_with(previous));
    return fd >= 0;
}

int terminal_fd()
{
    return session.fd;
}

bool terminal_settings_found(termios& settings)
{
    if (session.state == untouched) return read_terminal_settings(session.fd, settings);
    settings = session.found;
    return true;
}

termios raw_settings_from(const termios& found, const RawSettings& raw)
{
    termios settings = found;
    settings.c_iflag &= ~raw.input_off;
    settings.c_lflag = (settings.c_lflag & ~raw.local_off) | raw.local_on;
    if (raw.byte_at_a_time) {
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    }
    return settings;
}

bool terminal_make_raw(const RawSettings& raw, KeyReports key_reports)
{
    sigset_t previous;
    block_session_signals(previous);
    termios from = session.to_restore;
    if (session.state == untouched && !read_terminal_settings(session.fd, from)) {
        set_signal_mask(mask_to_go_on_with(previous));
        return false;
    }
    if (!in_foreground()) {
        if (!stop_for_background_settings(previous)) {
            session.cannot_stop = true;
            set_signal_mask(mask_to_go_on_with(previous));
            return false;
        }
        // What the user set while we were stopped is what to restore.
        if (session.state == untouched) read_terminal_settings(session.fd, from);
        else from = session.to_restore;
    }
    const termios asked = raw_settings_from(from, raw);
    // Already in force: the same raw settings asked for again, by a caller whose saved mode is
    // the raw one itself, must not put back raw settings another program has restored.
    if (session.state == raw_in_force &&
        same_terminal_settings(asked, raw_settings_from(session.to_restore, session.raw))) {
        const bool took = same_terminal_settings(session.raw_taken, asked);
        set_signal_mask(mask_to_go_on_with(previous));
        return took;
    }
    if (session.state == untouched) session.found = session.to_restore = from;
    session.raw = raw;
    session.key_reports = key_reports;
    const bool took = put_raw_in_force();
    set_signal_mask(mask_to_go_on_with(previous));
    return took;
}

void terminal_restore()
{
    // No handler leaves the untouched state, so it needs no blocking to be seen.
    if (session.state == untouched) return;
    sigset_t previous;
    block_session_signals(previous);
    if (session.state == raw_in_force) restore_settings();
    session.state = untouched;
    set_signal_mask(mask_to_go_on_with(previous));
}

TerminalRead terminal_read_byte(unsigned char& byte, int timeout_ms)
{
    const std::uint64_t timeout_us = timeout_ms < 0 ? 0 : static_cast<std::uint64_t>(timeout_ms) * 1000;
    std::uint64_t start_us = timeout_ms < 0 ? 0 : monotonic_us();
    std::sig_atomic_t times_made_raw_again = session.times_made_raw_again;
    for (;;) {
        if (session.cannot_stop && session.state == untouched) return TerminalRead::ended;
        const ssize_t count = read(session.fd, &byte, 1);
        if (count == 1) return TerminalRead::byte;
        const int error = errno;
        // EIO from the background (SIGTTIN blocked, as the stops are while raw).
        if (count < 0 && error == EIO && stop_for_background_read()) continue;
        if (count == 0 || (count < 0 && error != EINTR && error != EAGAIN))
            return TerminalRead::ended;
        int wait_ms = wait_between_looks_ms();
        if (timeout_ms >= 0) {
            // The terminal was not ours while stopped: the wait starts over.
            if (session.times_made_raw_again != times_made_raw_again) {
                times_made_raw_again = session.times_made_raw_again;
                start_us = monotonic_us();
            }
            const std::uint64_t elapsed_us = monotonic_us() - start_us;
            if (elapsed_us >= timeout_us) return TerminalRead::timed_out;
            const int left_ms = static_cast<int>((timeout_us - elapsed_us + 999) / 1000);
            if (left_ms < wait_ms) wait_ms = left_ms;
        }
        const Ready wait = wait_ready(session.fd, WaitFor::reading, wait_ms, stop_notice());
        if (wait == Ready::failed) return TerminalRead::ended;
        if (wait != Ready::notice) look_after_discarded_stop();
        if (wait == Ready::notice || stop_notice() < 0) take_pending_stop();
    }
}

void terminal_session_close()
{
    terminal_restore();
    close(session.fd);
    session.fd = -1;
}
