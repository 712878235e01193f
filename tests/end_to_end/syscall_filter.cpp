#include "syscall_filter.h"

#ifdef __linux__
// seccomp is Linux's; the filter is a classic BPF program over the call's seccomp_data.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>

namespace {

// The calls of this CPU's own system call table, as its headers number them; a call made
// through another table (x86_64's i386 entry) is let through, being no call of the program's.
#if defined(__x86_64__) && !defined(__ILP32__)
constexpr unsigned this_architecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned this_architecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__) && !defined(__AARCH64EB__)
constexpr unsigned this_architecture = AUDIT_ARCH_AARCH64;
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
constexpr unsigned this_architecture = AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc64__)
constexpr unsigned this_architecture = AUDIT_ARCH_PPC64;
#elif defined(__arm__) && !defined(__ARMEB__)
constexpr unsigned this_architecture = AUDIT_ARCH_ARM;
#else
constexpr unsigned this_architecture = 0;  // unknown here: no filter
#endif

}  // namespace

bool make_signalfd_fail(int error)
{
    if (this_architecture == 0) return false;
    const unsigned fail = SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_signalfd4, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, fail),
#ifdef __NR_signalfd  // the older call, which the newer CPUs' tables leave out
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_signalfd, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, fail),
#endif
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // Without privileges a filter needs no_new_privs, which a sandbox sets too.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

bool signalfd_filter_works(int error)
{
    const pid_t child = fork();
    if (child == 0) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTSTP);
        const bool fails = make_signalfd_fail(error) && signalfd(-1, &signals, 0) < 0 &&
                           errno == error;
        _exit(fails ? 0 : 1);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
#else
bool make_signalfd_fail(int)
{
    return false;
}

bool signalfd_filter_works(int)
{
    return false;
}
#endif
