#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "descriptor.h"  // the program's own
#include "pty_fork.h"
#include "write_all.h"

namespace {

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool read_all(int fd, void* data, std::size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool send_report(int fd, pid_t pid, int status, const rusage& usage = {})
{
    const PtyReport report{pid, status, usage};
    return write_all(fd, &report, sizeof report);
}

// The steps of a start that can fail before the program runs, as pty_start tells them.
enum StartStep : int { run_program, open_stdin, open_stdout, limit_file_size, run_before_exec };

// Tells pty_start, over `start_failures` (when not -1), which step failed and errno; ends.
[[noreturn]] void start_failed(int start_failures, StartStep step)
{
    const int failure[2] = {step, errno};
    if (start_failures >= 0) write_all(start_failures, failure, sizeof failure);
    _exit(127);
}

std::string failed_step_text(int step, const std::string& binary, const PtyOptions& options)
{
    switch (step) {
    case open_stdin: return "could not open " + options.stdin_path + " as standard input";
    case open_stdout: return "could not open " + options.stdout_path + " as standard output";
    case limit_file_size: return "could not limit the file size for " + binary;
    case run_before_exec: return "what was to run before " + binary + " failed";
    default: return "could not run " + binary;
    }
}

[[noreturn]] void exec_program(const std::string& binary, const PtyOptions& options,
                               int start_failures)
{
    signal(SIGHUP, SIG_DFL);
    signal(SIGTTOU, SIG_DFL);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : options.blocked_signals) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
    if (!options.stdin_path.empty()) {
        const int fd = open(options.stdin_path.c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) start_failed(start_failures, open_stdin);
        close(fd);
    }
    if (!options.stdout_path.empty()) {
        const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) start_failed(start_failures, open_stdout);
        close(fd);
    }
    for (int fd : options.closed_fds) close(fd);
    const rlimit no_core{0, 0};  // the crash signals leave no core files behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.file_size_limit != RLIM_INFINITY) {
        const rlimit file_size{options.file_size_limit, options.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) start_failed(start_failures, limit_file_size);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (options.before_exec != nullptr && !options.before_exec())
        start_failed(start_failures, run_before_exec);
    execv(binary.c_str(), argv.data());  // closes `start_failures`: the start went well
    start_failed(start_failures, run_program);
}

// Starts the program in process group `group`, or in a new one of its own when `group` is 0.
pid_t start_job(const std::string& binary, const PtyOptions& options, pid_t group,
                int start_failures)
{
    const pid_t program = fork();
    if (program != 0) {
        if (program > 0) setpgid(program, group != 0 ? group : program);
        return program;
    }
    setpgid(0, group);
    if (group == 0 && !options.background) {
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
    }
    exec_program(binary, options, start_failures);
}

// Sends what is left in the terminal's input, after a report of pid 0 that marks its start.
void report_unread(int report)
{
    send_report(report, 0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios settings{};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    char buffer[4096];
    ssize_t n;
    while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        write_all(report, buffer, static_cast<std::size_t>(n));
}

// The leader's SIGCHLD handler writes a byte to this pipe, which its loop polls (the self-pipe
// way: poll cannot wait for a signal itself, and signalfd is Linux's alone).
int children_changed = -1;

void note_child_change(int)
{
    const int saved = errno;
    const char byte = 0;
    if (write(children_changed, &byte, 1) < 0) {
        // A full pipe tells of a change already.
    }
    errno = saved;
}

bool set_nonblocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The end of a pipe polled for the leader's children's stops and ends; exits when none can be had.
int watch_children()
{
    int changed[2];
    if (!pipe_closed_on_exec(changed) || !set_nonblocking(changed[0]) ||
        !set_nonblocking(changed[1]))
        _exit(124);
    children_changed = changed[1];
    struct sigaction action{};
    action.sa_handler = note_child_change;
    action.sa_flags = SA_RESTART;  // no SA_NOCLDSTOP: stops are reported too
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGCHLD, &action, nullptr) != 0) _exit(124);
    return changed[0];
}

// The session leader, a shell of sorts: starts the program as a job, reports its pid and every
// stop and end, and carries out the test's requests. Never returns.
[[noreturn]] void lead_session(const std::string& binary, const PtyOptions& options, int report,
                               int requests, int start_failures)
{
    JobCommand request{};
    if (!read_all(requests, &request, 1)) _exit(120);
    if (options.session_leader) {
        // In the background of its own session: another group takes the terminal, and the
        // program's group, whose leader's parent is outside the session, is orphaned.
        if (options.background) {
            const pid_t front = fork();
            if (front == 0) {
                close(start_failures);  // else the start would wait for this copy's end too
                setpgid(0, 0);
                pause();  // until the terminal's hang-up at the program's end
                _exit(0);
            }
            if (front < 0 || setpgid(front, front) != 0 || tcsetpgrp(STDIN_FILENO, front) != 0)
                _exit(126);
        }
        send_report(report, getpid(), -1);
        exec_program(binary, options, start_failures);
    }
    signal(SIGHUP, SIG_IGN);  // the leader outlives a hang-up to report on the program
    signal(SIGTTOU, SIG_IGN);
    const int children = watch_children();

    const pid_t job = start_job(binary, options, 0, start_failures);
    close(start_failures);  // the job's copy alone now tells whether it starts
    if (!options.background) tcsetpgrp(STDIN_FILENO, job);
    send_report(report, job, -1);
    for (;;) {
        pollfd entries[2] = {{requests, POLLIN, 0}, {children, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) continue;
        if (entries[1].revents & POLLIN) {
            char bytes[64];
            while (read(children, bytes, sizeof bytes) > 0) {
            }
            int status = 0;
            rusage usage{};
            pid_t pid;
            // wait4 (BSD's, in every C library here; not POSIX) gives the child's rusage too.
            while ((pid = wait4(-1, &status, WNOHANG | WUNTRACED, &usage)) > 0) {
                if (WIFSTOPPED(status) && options.shell) tcsetpgrp(STDIN_FILENO, getpgrp());
                send_report(report, pid, status, usage);
            }
        }
        if (entries[0].revents & (POLLIN | POLLHUP)) {
            if (!read_all(requests, &request, 1)) _exit(0);
            switch (request) {
            case JobCommand::start:
                break;
            case JobCommand::start_copy:
                send_report(report, start_job(binary, options, job, -1), -1);
                break;
            case JobCommand::fg:
                tcsetpgrp(STDIN_FILENO, job);
                kill(-job, SIGCONT);
                break;
            case JobCommand::bg:
                kill(-job, SIGCONT);
                break;
            case JobCommand::kill:
                kill(-job, SIGTERM);
                kill(-job, SIGCONT);
                break;
            case JobCommand::send_unread:
                report_unread(report);
                _exit(0);
            }
        }
    }
}

void request(PtySession& session, JobCommand what)
{
    write_all(session.to_leader, &what, 1);
}

PtyMember* member(PtySession& session, pid_t pid)
{
    for (PtyMember& m : session.members)
        if (m.pid == pid) return &m;
    return nullptr;
}

// Keeps an end the leader reported in the job's member it is of.
void keep_end(PtySession& session, const PtyReport& report)
{
    if (report.status == -1 || WIFSTOPPED(report.status)) return;
    if (PtyMember* ended = member(session, report.pid)) {
        ended->wait_status = report.status;
        ended->usage = report.usage;
    }
}

// Takes a report from the leader, waiting up to `timeout_ms`; keeps the programs' ends.
bool next_report(PtySession& session, PtyReport& report, int timeout_ms)
{
    if (session.program <= 0) return false;  // never started
    const auto start = Clock::now();
    if (session.leader == session.program) {  // no leader to ask: the program is our child
        for (;;) {
            pty_read_screen(session, 0);
            int status = 0;
            const pid_t pid = wait4(session.program, &status, WNOHANG | WUNTRACED, &report.usage);
            if (pid == session.program) {
                report.pid = pid;
                report.status = status;
                keep_end(session, report);
                return true;
            }
            if (pid < 0 || elapsed_ms(start) >= timeout_ms) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    pollfd entry{session.from_leader, POLLIN, 0};
    for (;;) {
        pty_read_screen(session, 0);
        const int left = std::max(0, timeout_ms - elapsed_ms(start));
        if (poll(&entry, 1, std::min(left, 10)) > 0) break;
        if (left == 0) return false;
    }
    if (!read_all(session.from_leader, &report, sizeof report)) return false;
    keep_end(session, report);
    pty_read_screen(session, 0);
    return true;
}

}  // namespace

void pty_read_screen(PtySession& session, int timeout_ms)
{
    if (session.master < 0) return;
    pollfd entry{session.master, POLLIN, 0};
    while (poll(&entry, 1, timeout_ms) > 0 && (entry.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = read(session.master, buffer, sizeof buffer);
        if (n <= 0) return;
        session.screen.append(buffer, static_cast<std::size_t>(n));
        timeout_ms = 0;
    }
}

bool pty_start(PtySession& session, const std::string& binary, const PtyOptions& options)
{
    int report[2], requests[2], start_failures[2];
    if (!pipe_closed_on_exec(report) || !pipe_closed_on_exec(requests) ||
        !pipe_closed_on_exec(start_failures))
        return false;
    // Above the standard three, which the leader gives to the terminal (the tests may run with
    // standard input closed).
    for (int* fd : {&report[0], &report[1], &requests[0], &requests[1], &start_failures[0],
                    &start_failures[1]})
        *fd = above_standard_streams(*fd);
    const pid_t leader = pty_fork(session.master);
    if (leader < 0) return false;
    if (leader > 0 && !set_nonblocking(session.master)) {
        // A master that blocks would hang pty_type on a terminal nobody reads.
        std::fprintf(stderr, "pty_start: could not make the terminal's master side non-blocking\n");
    }
    if (leader == 0) {
        close(report[0]);
        close(requests[1]);
        close(start_failures[0]);
        lead_session(binary, options, report[1], requests[0], start_failures[1]);
    }
    close(report[1]);
    close(requests[0]);
    close(start_failures[1]);
    session.leader = leader;
    session.from_leader = report[0];
    session.to_leader = requests[1];
    const auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "pty_start: %s\n", why.c_str());
        close(start_failures[0]);
        pty_end(session);  // no program runs: only the leader is left to end
        return false;
    };
    if (options.stty) {
        termios settings{};
        if (tcgetattr(session.master, &settings) != 0) return fail("no terminal settings to change");
        options.stty(settings);
        if (tcsetattr(session.master, TCSANOW, &settings) != 0)
            return fail("the terminal took no new settings");
    }
    if (tcgetattr(session.master, &session.initial) != 0) return fail("no terminal settings");

    if (!options.typed_before_start.empty()) {
        pty_type(session, options.typed_before_start);
        pty_wait_until(session, "the keys typed before the start to be echoed", [&] {
            return session.screen.find(options.typed_before_start) != std::string::npos;
        });
    }
    request(session, JobCommand::start);
    PtyReport started;
    if (!read_all(session.from_leader, &started, sizeof started))
        return fail("the session leader ended before starting " + binary);
    // The exec closes the pipe, so nothing comes when the program runs; a step that failed sends
    // which one and its errno.
    pollfd entry{start_failures[0], POLLIN, 0};
    int answered;
    while ((answered = poll(&entry, 1, 5000)) < 0 && errno == EINTR) {
    }
    if (answered <= 0) return fail("no word within 5 s whether " + binary + " could run");
    int failure[2];
    if (read_all(start_failures[0], failure, sizeof failure))
        return fail(failed_step_text(failure[0], binary, options) + ": " + std::strerror(failure[1]));
    close(start_failures[0]);
    session.program = started.pid;
    if (session.program > 0) session.members = {{session.program}};
    return session.program > 0;
}

pid_t pty_start_copy(PtySession& session)
{
    request(session, JobCommand::start_copy);
    for (PtyReport report; next_report(session, report, 5000);) {
        if (report.status == -1) {
            if (report.pid <= 0) return -1;
            session.members.push_back({report.pid});
            return report.pid;
        }
        session.pending.push_back(report);
    }
    std::fprintf(stderr, "pty: gave up after 5000 ms waiting for a copy of the program to start\n");
    return -1;
}

bool pty_settings(const PtySession& session, termios& settings)
{
    return tcgetattr(session.master, &settings) == 0;
}

bool pty_wait_until(PtySession& session, const std::string& what,
                    const std::function<bool()>& done, int timeout_ms)
{
    const auto start = Clock::now();
    for (;;) {
        pty_read_screen(session, 0);
        if (done()) return true;
        // Once the terminal is closed, or the programs have ended and what they wrote has
        // reached it, neither the screen nor the settings can change any more.
        const char* why = session.master < 0                ? "the terminal is closed"
                          : pty_all_ended(session)          ? "the programs have ended"
                          : elapsed_ms(start) >= timeout_ms ? "time is up"
                                                            : nullptr;
        if (why != nullptr) {
            std::fprintf(stderr, "pty: gave up after %d ms waiting for %s: %s\n", elapsed_ms(start),
                         what.c_str(), why);
            return false;
        }
        pty_read_screen(session, 1);
    }
}

bool pty_wait_raw(PtySession& session, int timeout_ms)
{
    return pty_wait_until(session, "raw input (the terminal out of canonical mode)", [&] {
        termios now{};
        return pty_settings(session, now) && !(now.c_lflag & ICANON);
    }, timeout_ms);
}

bool pty_wait_settings(PtySession& session, const termios& wanted, int timeout_ms)
{
    return pty_wait_until(session, "the terminal settings wanted", [&] {
        termios now{};
        return pty_settings(session, now) && same_terminal_settings(now, wanted);
    }, timeout_ms);
}

bool pty_wait_screen(PtySession& session, const std::string& text, int timeout_ms)
{
    std::string spelled;  // `text` with its control characters as escapes, for the message
    for (unsigned char c : text) {
        char escape[8];
        std::snprintf(escape, sizeof escape, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
        spelled += escape;
    }
    return pty_wait_until(session, "the screen to end with \"" + spelled + "\"", [&] {
        return session.screen.size() >= text.size() &&
               session.screen.compare(session.screen.size() - text.size(), text.size(), text) == 0;
    }, timeout_ms);
}

bool pty_type(PtySession& session, const std::string& bytes, int timeout_ms)
{
    const auto start = Clock::now();
    std::size_t typed = 0;
    while (typed < bytes.size() && session.master >= 0) {
        const ssize_t n = write(session.master, bytes.data() + typed, bytes.size() - typed);
        if (n > 0) {
            typed += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (elapsed_ms(start) >= timeout_ms) break;
        // The terminal's input is full: what the program echoes meanwhile is read, so that
        // neither side waits for the other.
        pty_read_screen(session, 0);
        pollfd entry{session.master, POLLOUT, 0};
        poll(&entry, 1, 10);
    }
    if (typed == bytes.size()) return true;
    std::fprintf(stderr, "pty: gave up after %d ms typing %zu bytes: the terminal took %zu\n",
                 elapsed_ms(start), bytes.size(), typed);
    return false;
}

namespace {

// pty_wait_change without a word when it gives up.
int next_change(PtySession& session, pid_t pid, int timeout_ms)
{
    const auto match = std::find_if(session.pending.begin(), session.pending.end(),
                                    [&](const PtyReport& report) { return report.pid == pid; });
    if (match != session.pending.end()) {
        const int status = match->status;
        session.pending.erase(match);
        return status;
    }
    // An end already taken is the last change there will be.
    if (const PtyMember* ended = member(session, pid); ended && ended->wait_status != -1)
        return ended->wait_status;
    const auto start = Clock::now();
    for (PtyReport report; next_report(session, report, timeout_ms - elapsed_ms(start));) {
        if (report.pid == pid) return report.status;
        session.pending.push_back(report);
    }
    return -1;
}

// Says on standard error that a wait for `pid` to `what` gave up.
void say_gave_up(const PtySession& session, pid_t pid, const char* what, Clock::time_point since)
{
    if (session.program <= 0)
        std::fprintf(stderr, "pty: no program was started to %s\n", what);
    else
        std::fprintf(stderr, "pty: gave up after %d ms waiting for process %d to %s\n",
                     elapsed_ms(since), static_cast<int>(pid), what);
}

}  // namespace

int pty_wait_change(PtySession& session, pid_t pid, int timeout_ms)
{
    const auto start = Clock::now();
    const int status = next_change(session, pid, timeout_ms);
    if (status == -1 && timeout_ms > 0) say_gave_up(session, pid, "stop or end", start);
    return status;
}

int pty_wait_end(PtySession& session, pid_t pid, int timeout_ms)
{
    const auto start = Clock::now();
    for (;;) {
        const int status = next_change(session, pid, timeout_ms - elapsed_ms(start));
        if (status != -1 && WIFSTOPPED(status)) continue;
        if (status == -1) say_gave_up(session, pid, "end", start);
        return status;
    }
}

bool pty_wait_exit(PtySession& session, int timeout_ms)
{
    return pty_wait_end(session, session.program, timeout_ms) != -1;
}

int pty_wait_status(const PtySession& session, pid_t pid)
{
    for (const PtyMember& m : session.members)
        if (m.pid == (pid != 0 ? pid : session.program)) return m.wait_status;
    return -1;
}

bool pty_ended(PtySession& session, pid_t pid)
{
    PtyReport report;
    while (next_report(session, report, 0)) session.pending.push_back(report);
    return pty_wait_status(session, pid) != -1;
}

bool pty_all_ended(PtySession& session, int grace_ms)
{
    if (session.members.empty()) return false;  // nothing started yet
    for (const PtyMember& m : session.members)
        if (!pty_ended(session, m.pid)) return false;
    if (session.ended_at == Clock::time_point{}) session.ended_at = Clock::now();
    return elapsed_ms(session.ended_at) >= grace_ms;
}

void pty_job(PtySession& session, JobCommand command)
{
    request(session, command);
}

std::string pty_unread(PtySession& session)
{
    request(session, JobCommand::send_unread);
    PtyReport report;
    while (read_all(session.from_leader, &report, sizeof report) && report.pid != 0) {
    }
    std::string unread;
    char buffer[4096];
    ssize_t n;
    while ((n = read(session.from_leader, buffer, sizeof buffer)) > 0)
        unread.append(buffer, static_cast<std::size_t>(n));
    pty_end(session);
    return unread;
}

void pty_hang_up(PtySession& session)
{
    if (session.master >= 0) close(session.master);
    session.master = -1;
}

void pty_end(PtySession& session)
{
    for (const PtyMember& m : session.members)
        if (m.wait_status == -1) kill(m.pid, SIGKILL);
    if (session.leader > 0) {
        if (session.to_leader >= 0) close(session.to_leader);
        session.to_leader = -1;
        int status;
        const auto start = Clock::now();
        while (waitpid(session.leader, &status, WNOHANG) == 0) {
            if (elapsed_ms(start) > 2000) kill(session.leader, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        session.leader = -1;
    }
    for (int* fd : {&session.master, &session.from_leader, &session.to_leader})
        if (*fd >= 0) close(*fd), *fd = -1;
}
