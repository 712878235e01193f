#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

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

// Collects what the program writes to the terminal, waiting up to `timeout_ms` for some.
void read_screen(PtySession& session, int timeout_ms)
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

// The session leader: starts the program as the terminal's foreground job, reports its pid and
// wait status, then on request reports what is left in the terminal's input. Never returns.
[[noreturn]] void lead_session(const std::string& binary, const PtyOptions& options, int report,
                               int requests)
{
    char request = 0;
    if (!read_all(requests, &request, 1)) _exit(120);
    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        sigset_t ttou, old;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, &old);
        tcsetpgrp(STDIN_FILENO, getpid());
        sigprocmask(SIG_SETMASK, &old, nullptr);
        signal(SIGHUP, SIG_DFL);
        for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
        if (!options.stdin_path.empty()) {
            const int fd = open(options.stdin_path.c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(121);
            close(fd);
        }
        if (!options.stdout_path.empty()) {
            const int fd = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(122);
            close(fd);
        }
        close(report);
        close(requests);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& argument : options.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    signal(SIGHUP, SIG_IGN);  // the leader outlives a hang-up to report on the program
    signal(SIGTTOU, SIG_IGN);
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    write_all(report, &program, sizeof program);
    int status = 0;
    rusage usage{};
    while (wait4(program, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    write_all(report, &status, sizeof status);
    write_all(report, &usage, sizeof usage);

    if (!read_all(requests, &request, 1)) _exit(0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
        char buffer[4096];
        ssize_t n;
        while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
            write_all(report, buffer, static_cast<std::size_t>(n));
    }
    _exit(0);
}

}  // namespace

bool pty_start(PtySession& session, const std::string& binary, const PtyOptions& options)
{
    int report[2], requests[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(requests, O_CLOEXEC) != 0) return false;
    const pid_t leader = forkpty(&session.master, nullptr, nullptr, nullptr);
    if (leader < 0) return false;
    if (leader == 0) {
        close(report[0]);
        close(requests[1]);
        lead_session(binary, options, report[1], requests[0]);
    }
    close(report[1]);
    close(requests[0]);
    session.leader = leader;
    session.from_leader = report[0];
    session.to_leader = requests[1];
    if (tcgetattr(session.master, &session.initial) != 0) return false;

    if (!options.typed_before_start.empty()) {
        pty_type(session, options.typed_before_start);
        const auto start = Clock::now();
        while (session.screen.find(options.typed_before_start) == std::string::npos &&
               elapsed_ms(start) < 5000)
            read_screen(session, 10);
    }
    const char go = 'g';
    return write_all(session.to_leader, &go, 1) &&
           read_all(session.from_leader, &session.program, sizeof session.program);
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
        read_screen(session, 1);
    }
    read_screen(session, 0);
    return !(settings.c_lflag & ICANON);
}

bool pty_wait_settings(PtySession& session, const termios& wanted, int timeout_ms)
{
    const auto start = Clock::now();
    termios settings;
    while (pty_settings(session, settings) && !same_terminal_settings(settings, wanted)) {
        if (elapsed_ms(start) > timeout_ms) return false;
        read_screen(session, 1);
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
    while (!ends_with() && elapsed_ms(start) < timeout_ms) read_screen(session, 10);
    return ends_with();
}

void pty_type(PtySession& session, const std::string& bytes)
{
    write_all(session.master, bytes.data(), bytes.size());
}

bool pty_wait_exit(PtySession& session, int timeout_ms)
{
    const auto start = Clock::now();
    pollfd entry{session.from_leader, POLLIN, 0};
    for (;;) {
        read_screen(session, 0);
        const int left = timeout_ms - elapsed_ms(start);
        if (left <= 0) return false;
        if (poll(&entry, 1, std::min(left, 10)) > 0) break;
    }
    const bool ok = read_all(session.from_leader, &session.wait_status, sizeof session.wait_status) &&
                    read_all(session.from_leader, &session.usage, sizeof session.usage);
    read_screen(session, 0);
    return ok;
}

std::string pty_unread(PtySession& session)
{
    const char drain = 'd';
    write_all(session.to_leader, &drain, 1);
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
    if (session.program > 0 && session.wait_status == -1) kill(session.program, SIGKILL);
    if (session.leader > 0) {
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
    for (int* fd : {&session.master, &session.from_leader, &session.to_leader})
        if (*fd >= 0) close(*fd), *fd = -1;
}
