// Times programs that wait for one key, each started as the leader of a new session on a fresh
// pseudo-terminal: from start until the terminal is out of canonical mode, from a key written
// until exit, and from a lone Esc until exit. The programs take turns (A B C, B C A, ...) so
// that machine noise falls on all alike. Prints medians and the ratio to the first reference.
//
//   pty_bench ITERATIONS NAME=PROGRAM[,ARG...] ...     (the second entry is the reference)
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "proc_status.h"
#include "pty_fork.h"

namespace {

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> start_to_raw_us, key_to_exit_us, esc_to_exit_us;
    std::vector<long> peak_rss_kib;
    int failures = 0;
};

double now_us()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}


void drain(int master)
{
    char buffer[1024];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
}

// One run: start, wait for raw input, write `key`, wait for the exit. False on a time-out or
// when the program ends without raw input.
bool run_once(Program& program, const char* key, bool esc)
{
    std::vector<char*> argv;
    for (std::string& argument : program.argv) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int master = -1;
    const double started = now_us();
    const pid_t pid = pty_fork(master);
    if (pid < 0) return false;
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    fcntl(master, F_SETFL, O_NONBLOCK);
    termios settings{};
    bool raw = false, ended = false;
    double raw_at = 0;
    int status = 0;
    while (now_us() - started < 5e6) {
        if (tcgetattr(master, &settings) == 0 && !(settings.c_lflag & ICANON)) {
            raw_at = now_us();
            raw = true;
            break;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        sched_yield();
    }
    const long peak = peak_rss_kib(pid);
    drain(master);
    const double key_at = now_us();
    if (!raw || write(master, key, std::strlen(key)) < 0) {
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
        return false;
    }
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double exited_at = now_us();
    close(master);
    if (esc) {
        program.esc_to_exit_us.push_back(exited_at - key_at);
    } else {
        program.start_to_raw_us.push_back(raw_at - started);
        program.key_to_exit_us.push_back(exited_at - key_at);
        program.peak_rss_kib.push_back(peak);
    }
    return true;
}

template <typename T>
double median(std::vector<T> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? static_cast<double>(values[middle])
                             : (static_cast<double>(values[middle - 1]) + static_cast<double>(values[middle])) / 2;
}

std::string cell(double value, double reference, const char* unit)
{
    char text[64];
    if (reference > 0)
        std::snprintf(text, sizeof text, "%.0f %s (%.2fx)", value, unit, value / reference);
    else
        std::snprintf(text, sizeof text, "%.0f %s", value, unit);
    return text;
}

bool parse_program(const char* argument, Program& program)
{
    const char* equals = std::strchr(argument, '=');
    if (!equals) return false;
    program.name.assign(argument, equals);
    std::string rest = equals + 1;
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t comma = std::min(rest.find(',', at), rest.size());
        program.argv.push_back(rest.substr(at, comma - at));
        at = comma + 1;
    }
    return !program.argv.empty() && !program.argv[0].empty();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ITERATIONS NAME=PROGRAM[,ARG...] REFERENCE=PROGRAM ...\n", argv[0]);
        return 2;
    }
    const int iterations = std::atoi(argv[1]);
    std::vector<Program> programs(static_cast<std::size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        if (!parse_program(argv[i], programs[static_cast<std::size_t>(i - 2)])) {
            std::fprintf(stderr, "pty_bench: cannot read '%s'\n", argv[i]);
            return 2;
        }
    for (const Program& program : programs)
        if (access(program.argv[0].c_str(), X_OK) != 0) {
            std::fprintf(stderr, "pty_bench: cannot run %s: %s\n", program.argv[0].c_str(),
                         std::strerror(errno));
            return 2;
        }

    // Each round starts one program further on, so that none is always the one that runs
    // after the idle Esc waits (a CPU waking from idle is slower for a while).
    const std::size_t count = programs.size();
    for (int i = 0; i < iterations; ++i)
        for (const bool esc : {false, true})
            for (std::size_t k = 0; k < count; ++k) {
                Program& program = programs[(static_cast<std::size_t>(i) + k) % count];
                if (!run_once(program, esc ? "\x1b" : "k", esc)) program.failures++;
            }

    const Program& reference = programs[1];
    const double ref_raw = median(reference.start_to_raw_us);
    const double ref_key = median(reference.key_to_exit_us);
    const double ref_esc = median(reference.esc_to_exit_us);
    const double ref_rss = median(reference.peak_rss_kib);
    std::printf("%d runs each, medians; ratio to %s\n\n", iterations, reference.name.c_str());
    std::printf("| program | start until raw | key until exit | lone Esc until exit | peak RSS |\n");
    std::printf("|---|---|---|---|---|\n");
    int failures = 0;
    for (const Program& program : programs) {
        std::printf("| %s | %s | %s | %s | %s |\n", program.name.c_str(),
                    cell(median(program.start_to_raw_us), ref_raw, "us").c_str(),
                    cell(median(program.key_to_exit_us), ref_key, "us").c_str(),
                    cell(median(program.esc_to_exit_us), ref_esc, "us").c_str(),
                    cell(median(program.peak_rss_kib), ref_rss, "KiB").c_str());
        failures += program.failures;
    }
    if (failures) std::printf("\n%d runs timed out or failed to start\n", failures);
    return failures ? 1 : 0;
}
