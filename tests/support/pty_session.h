// Runs a program on a fresh pseudo-terminal that is its controlling terminal, as a shell runs a
// job: a helper process leads the terminal's session and starts the program in a process group
// of its own, in the foreground unless asked otherwise. The test plays the terminal and the
// user at the shell: it reads the screen, types bytes, has the leader move the job between
// foreground and background, and afterwards learns what the program left unread.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal_settings.h"  // same_terminal_settings, as the program itself compares

struct PtyOptions {
    std::vector<std::string> arguments;  // after argv[0]
    std::string typed_before_start;      // typed (and echoed) before the program starts
    std::string stdin_path;              // standard input from this file instead of the terminal
    std::string stdout_path;             // standard output to this file instead of the terminal
    std::vector<int> ignored_signals;    // ignored when the program starts
    std::vector<int> blocked_signals;    // blocked when the program starts
    std::vector<int> closed_fds;         // closed when the program starts (`>&-`)
    rlim_t file_size_limit = RLIM_INFINITY;  // `ulimit -f`, in bytes
    void (*stty)(termios&) = nullptr;    // changes the terminal's settings before the start
    bool (*before_exec)() = nullptr;     // run in the program's process last; false: no start
    bool background = false;  // started outside the terminal's foreground process group (`&`)
    bool shell = false;       // the leader takes the terminal back when the job stops
    bool session_leader = false;  // the program itself leads the session (xterm -e, ssh -t);
                                  // with `background`, an orphaned process group
};

struct PtyReport {
    pid_t pid = 0;
    int status = -1;  // a wait status; -1 for "started"
    rusage usage{};
};

// A program started in the job's process group.
struct PtyMember {
    pid_t pid = -1;
    int wait_status = -1;  // once it has ended
    rusage usage{};        // from wait4, once it has ended
};

struct PtySession {
    pid_t leader = -1;   // leads the terminal's session and waits for the program (or is it)
    pid_t program = -1;  // the job's first program, and its process group
    std::vector<PtyMember> members;  // the job's programs: the first, then the copies started
    int master = -1;
    int from_leader = -1;  // reports of the programs' starts, stops and ends, then the unread input
    int to_leader = -1;
    termios initial{};     // the terminal's settings before the program started
    std::string screen;    // everything written to the terminal so far
    std::vector<PtyReport> pending;  // reports not asked for yet
    std::chrono::steady_clock::time_point ended_at{};  // when pty_all_ended saw all ended
};

bool pty_start(PtySession& session, const std::string& binary, const PtyOptions& options = {});
// Starts another copy of the program in the job's process group (as a script would): its pid,
// or -1.
pid_t pty_start_copy(PtySession& session);
// Waits until `done` holds, reading the screen meanwhile. Gives up, saying on standard error
// that it waited for `what`, after `timeout_ms`, once the terminal is closed, or once the
// programs have ended with `done` still false (pty_all_ended).
bool pty_wait_until(PtySession& session, const std::string& what,
                    const std::function<bool()>& done, int timeout_ms = 5000);
// Waits until the program has switched the terminal out of canonical mode.
bool pty_wait_raw(PtySession& session, int timeout_ms = 5000);
// Waits until `settings` is what the terminal has.
bool pty_wait_settings(PtySession& session, const termios& settings, int timeout_ms = 5000);
// Waits until the screen ends with `text`.
bool pty_wait_screen(PtySession& session, const std::string& text, int timeout_ms = 5000);
// Reads what reached the screen, waiting up to `timeout_ms` for the first bytes.
void pty_read_screen(PtySession& session, int timeout_ms);
// Types `bytes`, reading the screen while the terminal has no room for them. Gives up, saying
// so on standard error, when they are not all taken within `timeout_ms` (nothing reads them).
bool pty_type(PtySession& session, const std::string& bytes, int timeout_ms = 5000);
// Waits for the next stop or end of `pid`: its wait status, or -1 on time-out (said on standard
// error). Once its end has been taken, that end again at once.
int pty_wait_change(PtySession& session, pid_t pid, int timeout_ms = 5000);
// Waits for `pid` to end, passing over stops: its wait status, or -1 on time-out (said on
// standard error).
int pty_wait_end(PtySession& session, pid_t pid, int timeout_ms = 5000);
// Waits for the program to end (pty_wait_status then tells how).
bool pty_wait_exit(PtySession& session, int timeout_ms = 5000);
// The wait status of the job's member `pid` (the program when 0) once it has ended, else -1.
int pty_wait_status(const PtySession& session, pid_t pid = 0);
// Whether the leader has reported `pid` ended (without waiting).
bool pty_ended(PtySession& session, pid_t pid);
// Whether every program of the job has ended (without waiting), and what they wrote has had
// `grace_ms` to reach the screen: a wait for the terminal to change can give up then.
bool pty_all_ended(PtySession& session, int grace_ms = 100);
// What the session leader is asked to do, one byte each: start the job, start a copy in it,
// the user's fg, bg and kill at the shell (SIGTERM, then SIGCONT for a stopped job, as bash's
// `kill %1` does), and send what is left unread.
enum class JobCommand : char {
    start = 'g',
    start_copy = 's',
    fg = 'f',
    bg = 'b',
    kill = 'k',
    send_unread = 'd',
};
// The user's fg, bg or kill at the shell.
void pty_job(PtySession& session, JobCommand command);
bool pty_settings(const PtySession& session, termios& settings);
// What the program left unread in the terminal; ends the session.
std::string pty_unread(PtySession& session);
// Hangs the terminal up, as a closed terminal window does.
void pty_hang_up(PtySession& session);
void pty_end(PtySession& session);
