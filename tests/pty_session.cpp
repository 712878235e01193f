/*
 * Three processes work together: the test holds the terminal's master side, a forked leader owns
 * the session, and the program runs as the leader's job. One-byte requests go to the leader
 * through one pipe; PtyReport records of starts, stops and ends come back through another. The
 * leader holds the program back until it gets a first request, so the terminal can be prepared
 * before that. With the session_leader option the leader turns into the program itself, and the
 * test then waits for it directly. Waiting functions keep reading the screen meanwhile, and
 * reports about another process are queued in the session.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "descriptor.h"  // the program's own
#include "write_all.h"

namespace {

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Loops because a pipe may hand over fewer bytes than asked. End of file before `size` bytes
// counts as failure, which is how both sides notice that the other has gone.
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

// A status of -1 marks a start; the receiving side takes other values as wait statuses.
bool send_report(int fd, pid_t pid, int status, const rusage& usage = {})
{
    const PtyReport report{pid, status, usage};
    return write_all(fd, &report, sizeof report);
}

[[noreturn]] void exec_program(const std::string& binary, const PtyOptions& options,
                               const sigset_t& original_mask)
{
    // Ignored signals stay ignored across exec, and the leader ignores these two. Resetting them
    // comes before the ignored_signals loop, so a test that asks for SIGHUP to be ignored still
    // gets that.
    signal(SIGHUP, SIG_DFL);
    signal(SIGTTOU, SIG_DFL);
    sigset_t mask = original_mask;
    for (int signal_number : options.blocked_signals) sigaddset(&mask, signal_number);
    // The signal mask also survives exec: starting from the original one keeps the leader's block
    // on SIGCHLD out of the program.
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
    if (!options.stdin_path.empty()) {
        const int fd = open(options.stdin_path.c_str(), O_RDONLY);
        // Each failed step before the exec has an exit status of its own, so the wait status tells
        // which one it was.
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(121);
        close(fd);
    }
    if (!options.stdout_path.empty()) {
        const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(122);
        close(fd);
    }
    // Closed only after the redirections, so that the files opened above can't be given one of
    // these numbers.
    for (int fd : options.closed_fds) close(fd);
    const rlimit no_core{0, 0};  // the crash signals leave no core files behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.file_size_limit != RLIM_INFINITY) {
        const rlimit file_size{options.file_size_limit, options.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(123);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The argument pointers lead into strings owned by `binary` and `options`, which live until
    // execv replaces the process image.
    execv(binary.c_str(), argv.data());
    _exit(127);
}

// Starts the program in process group `group`, or in a new one of its own when `group` is 0.
pid_t start_job(const std::string& binary, const PtyOptions& options, pid_t group,
                const sigset_t& original_mask)
{
    const pid_t program = fork();
    if (program != 0) {
        // Parent and child both set the group, since either may run first: whichever goes on to
        // use the group finds it in place.
        if (program > 0) setpgid(program, group != 0 ? group : program);
        return program;
    }
    setpgid(0, group);
    if (group == 0 && !options.background) {
        // The child has just left the foreground group, and tcsetpgrp from the background raises
        // SIGTTOU, which would stop it. exec_program puts the default action back.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
    }
    exec_program(binary, options, original_mask);
}

// Sends what is left in the terminal's input, after a report of pid 0 that marks its start.
void report_unread(int report)
{
    // pty_unread skips reports up to this one and takes what follows as raw input bytes.
    send_report(report, 0, 0);
    // A read from a background group would raise SIGTTIN instead of returning the input, so the
    // leader takes the terminal first.
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    // Outside canonical mode, bytes with no line end after them can be read too. With VMIN and
    // VTIME at 0, read returns 0 as soon as the input is empty, which ends the loop below.
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    // TCSANOW leaves the waiting input alone; TCSAFLUSH would discard the very bytes to be
    // reported.
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    char buffer[4096];
    ssize_t n;
    while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
        write_all(report, buffer, static_cast<std::size_t>(n));
}

// The session leader, a shell of sorts: starts the program as a job, reports its pid and every
// stop and end, and carries out the test's requests. Never returns.
[[noreturn]] void lead_session(const std::string& binary, const PtyOptions& options, int report,
                               int requests)
{
    char request = 0;
    // Waits for the first request, which pty_start sends once the settings are made and the early
    // input is typed.
    if (!read_all(requests, &request, 1)) _exit(120);
    if (options.session_leader) {
        // In the background of its own session: another group takes the terminal, and the
        // program's group, whose leader's parent is outside the session, is orphaned.
        if (options.background) {
            const pid_t front = fork();
            if (front == 0) {
                setpgid(0, 0);
                pause();  // until the terminal's hang-up at the program's end
                _exit(0);
            }
            if (front < 0 || setpgid(front, front) != 0 || tcsetpgrp(STDIN_FILENO, front) != 0)
                _exit(126);
        }
        // exec keeps the pid, so the program and the leader are one process from here on;
        // next_report recognizes the case by the equal pids.
        send_report(report, getpid(), -1);
        sigset_t mask;
        sigprocmask(SIG_SETMASK, nullptr, &mask);
        exec_program(binary, options, mask);
    }
    signal(SIGHUP, SIG_IGN);  // the leader outlives a hang-up to report on the program
    signal(SIGTTOU, SIG_IGN);
    sigset_t child, original_mask;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    // SIGCHLD has to be blocked to be read through the signalfd, which lets a single poll wait for
    // both requests and children.
    sigprocmask(SIG_BLOCK, &child, &original_mask);
    const int children = signalfd(-1, &child, SFD_CLOEXEC);
    if (children < 0) _exit(124);

    const pid_t job = start_job(binary, options, 0, original_mask);
    // start_job's child does the same; doing it here as well means the job has the foreground
    // before its start is reported.
    if (!options.background) tcsetpgrp(STDIN_FILENO, job);
    send_report(report, job, -1);
    for (;;) {
        pollfd entries[2] = {{requests, POLLIN, 0}, {children, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) continue;
        if (entries[1].revents & POLLIN) {
            signalfd_siginfo info;
            if (read(children, &info, sizeof info) < 0) _exit(125);
            int status = 0;
            rusage usage{};
            pid_t pid;
            // Several SIGCHLDs can merge into one while pending, so a single read may stand for
            // more than one child: the loop collects until no change is left.
            while ((pid = wait4(-1, &status, WNOHANG | WUNTRACED, &usage)) > 0) {
                // Takes the terminal back when a job stops, as an interactive shell does.
                if (WIFSTOPPED(status) && options.shell) tcsetpgrp(STDIN_FILENO, getpgrp());
                send_report(report, pid, status, usage);
            }
        }
        if (entries[0].revents & (POLLIN | POLLHUP)) {
            // End of file means the test has closed its end, as pty_end does, and the leader
            // leaves.
            if (!read_all(requests, &request, 1)) _exit(0);
            switch (request) {
            case 's':
                // The second program joins the first one's process group, so the job requests
                // below reach both.
                send_report(report, start_job(binary, options, job, original_mask), -1);
                break;
            case 'f':
                // The terminal is handed over before SIGCONT, so the job is already in the
                // foreground when it runs again.
                tcsetpgrp(STDIN_FILENO, job);
                kill(-job, SIGCONT);
                break;
            case 'b':
                kill(-job, SIGCONT);
                break;
            case 'k':
                // SIGTERM stays pending in a stopped process; the SIGCONT after it lets the
                // process run and receive it.
                kill(-job, SIGTERM);
                kill(-job, SIGCONT);
                break;
            case 'd':
                report_unread(report);
                // Exiting closes the report pipe, and that end of file tells pty_unread that the
                // input is complete.
                _exit(0);
            }
        }
    }
}

void request(PtySession& session, char what)
{
    write_all(session.to_leader, &what, 1);
}

// Takes a report from the leader, waiting up to `timeout_ms`; keeps the programs' ends.
bool next_report(PtySession& session, PtyReport& report, int timeout_ms)
{
    const auto start = Clock::now();
    if (session.leader == session.program) {  // no leader to ask: the program is our child
        for (;;) {
            // Keeps the terminal's output buffer from filling up: a program blocked in a write
            // would never reach its end.
            pty_read_screen(session, 0);
            int status = 0;
            const pid_t pid = wait4(session.program, &status, WNOHANG | WUNTRACED, &report.usage);
            if (pid == session.program) {
                report.pid = pid;
                report.status = status;
                if (!WIFSTOPPED(status)) session.wait_status = status, session.usage = report.usage;
                return true;
            }
            // wait4 fails once the program has been reaped, so asking again after its end returns
            // false at once.
            if (pid < 0 || elapsed_ms(start) >= timeout_ms) return false;
            usleep(1000);
        }
    }
    pollfd entry{session.from_leader, POLLIN, 0};
    for (;;) {
        pty_read_screen(session, 0);
        const int left = std::max(0, timeout_ms - elapsed_ms(start));
        // Waits in slices of at most 10 ms so the screen is read in between. With 25 ms left it
        // polls for 10; with 0 left it still polls once, so a time-out of 0 picks up a report that
        // is already there.
        if (poll(&entry, 1, std::min(left, 10)) > 0) break;
        if (left == 0) return false;
    }
    if (!read_all(session.from_leader, &report, sizeof report)) return false;
    // The end is recorded here whichever process the caller is waiting for, so pty_ended and
    // pty_end can rely on these fields.
    if (report.pid == session.program && report.status != -1 && !WIFSTOPPED(report.status)) {
        session.wait_status = report.status;
        session.usage = report.usage;
    }
    if (report.pid == session.second && report.status != -1 && !WIFSTOPPED(report.status))
        session.second_status = report.status;
    // Takes in what was written between the last screen read and the report, so the screen is
    // current when the caller sees the change.
    pty_read_screen(session, 0);
    return true;
}

}  // namespace

void pty_read_screen(PtySession& session, int timeout_ms)
{
    // After pty_hang_up there is no terminal left to read.
    if (session.master < 0) return;
    pollfd entry{session.master, POLLIN, 0};
    while (poll(&entry, 1, timeout_ms) > 0 && (entry.revents & POLLIN)) {
        char buffer[4096];
        const ssize_t n = read(session.master, buffer, sizeof buffer);
        if (n <= 0) return;
        session.screen.append(buffer, static_cast<std::size_t>(n));
        // Only the first poll waits; after that the loop takes what is already there and returns.
        timeout_ms = 0;
    }
}

bool pty_start(PtySession& session, const std::string& binary, const PtyOptions& options)
{
    int report[2], requests[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(requests, O_CLOEXEC) != 0) return false;
    // Above the standard three, which the leader gives to the terminal (the tests may run with
    // standard input closed).
    for (int* fd : {&report[0], &report[1], &requests[0], &requests[1]})
        *fd = above_standard_streams(*fd);
    const pid_t leader = forkpty(&session.master, nullptr, nullptr, nullptr);
    if (leader < 0) return false;
    if (leader == 0) {
        // Each side closes the pipe ends it doesn't use. If the leader kept its copy of the
        // requests' write end, it would never see end of file when the test closes its own.
        close(report[0]);
        close(requests[1]);
        lead_session(binary, options, report[1], requests[0]);
    }
    close(report[1]);
    close(requests[0]);
    session.leader = leader;
    session.from_leader = report[0];
    session.to_leader = requests[1];
    if (options.stty) {
        termios settings;
        if (tcgetattr(session.master, &settings) != 0) return false;
        options.stty(settings);
        if (tcsetattr(session.master, TCSANOW, &settings) != 0) return false;
    }
    // Read after the stty changes, so they belong to the settings that the program has to restore.
    if (tcgetattr(session.master, &session.initial) != 0) return false;

    if (!options.typed_before_start.empty()) {
        pty_type(session, options.typed_before_start);
        const auto start = Clock::now();
        // The echo on the screen shows that the typed bytes have reached the terminal's input
        // before the program is let go.
        while (session.screen.find(options.typed_before_start) == std::string::npos &&
               elapsed_ms(start) < 5000)
            pty_read_screen(session, 10);
    }
    request(session, 'g');
    PtyReport started;
    // Blocks until the leader reports the start; if the leader exits first, the pipe ends and the
    // start fails.
    if (!read_all(session.from_leader, &started, sizeof started)) return false;
    session.program = started.pid;
    return session.program > 0;
}

bool pty_start_second(PtySession& session)
{
    request(session, 's');
    for (PtyReport report; next_report(session, report, 5000);) {
        if (report.status == -1) {
            session.second = report.pid;
            return report.pid > 0;
        }
        // A stop or end that arrives in between is kept for pty_wait_change.
        session.pending.push_back(report);
    }
    return false;
}

bool pty_settings(const PtySession& session, termios& settings)
{
    return tcgetattr(session.master, &settings) == 0;
}

bool pty_wait_raw(PtySession& session, int timeout_ms)
{
    const auto start = Clock::now();
    termios settings;
    while (pty_settings(session, settings) && (settings.c_lflag & ICANON)) {
        if (elapsed_ms(start) > timeout_ms) return false;
        // Doubles as the pause between two looks at the settings, while the output goes on being
        // collected.
        pty_read_screen(session, 1);
    }
    pty_read_screen(session, 0);
    return !(settings.c_lflag & ICANON);
}

bool pty_wait_settings(PtySession& session, const termios& wanted, int timeout_ms)
{
    const auto start = Clock::now();
    termios settings;
    while (pty_settings(session, settings) && !same_terminal_settings(settings, wanted)) {
        if (elapsed_ms(start) > timeout_ms) return false;
        pty_read_screen(session, 1);
    }
    return same_terminal_settings(settings, wanted);
}

bool pty_wait_screen(PtySession& session, const std::string& text, int timeout_ms)
{
    const auto start = Clock::now();
    const auto ends_with = [&] {
        return session.screen.size() >= text.size() &&
               session.screen.compare(session.screen.size() - text.size(), text.size(), text) == 0;
    };
    while (!ends_with() && elapsed_ms(start) < timeout_ms) pty_read_screen(session, 10);
    return ends_with();
}

void pty_type(PtySession& session, const std::string& bytes)
{
    write_all(session.master, bytes.data(), bytes.size());
}

int pty_wait_change(PtySession& session, pid_t pid, int timeout_ms)
{
    // Queued reports come first, oldest first, so the changes of one process are returned in the
    // order they happened.
    const auto match = std::find_if(session.pending.begin(), session.pending.end(),
                                    [&](const PtyReport& report) { return report.pid == pid; });
    if (match != session.pending.end()) {
        const int status = match->status;
        session.pending.erase(match);
        return status;
    }
    const auto start = Clock::now();
    // One time limit covers all the reports: after 1200 of 5000 ms, the next wait gets 3800.
    // next_report treats a negative rest as 0.
    for (PtyReport report; next_report(session, report, timeout_ms - elapsed_ms(start));) {
        if (report.pid == pid) return report.status;
        session.pending.push_back(report);
    }
    return -1;
}

int pty_wait_end(PtySession& session, pid_t pid, int timeout_ms)
{
    const auto start = Clock::now();
    for (;;) {
        const int status = pty_wait_change(session, pid, timeout_ms - elapsed_ms(start));
        // Stops are passed over, and the time they took counts against the same limit. -1 means
        // that no end was seen in time.
        if (status == -1 || !WIFSTOPPED(status)) return status;
    }
}

bool pty_wait_exit(PtySession& session, int timeout_ms)
{
    return pty_wait_end(session, session.program, timeout_ms) != -1;
}

bool pty_ended(PtySession& session, pid_t pid)
{
    // Empties the report pipe without waiting. next_report records the ends, and queueing the
    // reports leaves them for a later pty_wait_change.
    PtyReport report;
    while (next_report(session, report, 0)) session.pending.push_back(report);
    return (pid == session.program ? session.wait_status : session.second_status) != -1;
}

void pty_job(PtySession& session, JobCommand command)
{
    // The command's value is the request byte itself, so it has to match a letter in
    // lead_session's switch.
    request(session, static_cast<char>(command));
}

std::string pty_unread(PtySession& session)
{
    // After this request the leader sends the unread input and exits, so the session can't be used
    // for further requests.
    request(session, 'd');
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
    // Marks the terminal as gone: pty_read_screen then returns at once, and pty_end doesn't close
    // the descriptor a second time.
    session.master = -1;
}

void pty_end(PtySession& session)
{
    // Only a process with no recorded end is killed: once reaped, its pid may belong to another
    // process.
    if (session.program > 0 && session.wait_status == -1) kill(session.program, SIGKILL);
    if (session.second > 0 && session.second_status == -1) kill(session.second, SIGKILL);
    if (session.leader > 0) {
        // Closing the request pipe asks the leader to exit. It gets 2 seconds before SIGKILL, and
        // the loop reaps it so that no zombie is left.
        if (session.to_leader >= 0) close(session.to_leader);
        session.to_leader = -1;
        int status;
        const auto start = Clock::now();
        while (waitpid(session.leader, &status, WNOHANG) == 0) {
            if (elapsed_ms(start) > 2000) kill(session.leader, SIGKILL);
            usleep(1000);
        }
        session.leader = -1;
    }
    // Setting the descriptors to -1 lets a second call pass over them, as when pty_end follows
    // pty_unread.
    for (int* fd : {&session.master, &session.from_leader, &session.to_leader})
        if (*fd >= 0) close(*fd), *fd = -1;
}
