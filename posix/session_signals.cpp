#include "session_signals.h"

#include <iterator>

#include <unistd.h>

namespace {

// Those whose default action ends the process. SIGPIPE and SIGXFSZ are not among them: the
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

sigset_t session_signals;
sigset_t with_our_handler;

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

enum class IfIgnored { stays_ignored, handled };

// Asked and set in one call, with the signal blocked, so that an ignored signal put back at once
// is never caught meanwhile.
void install(int signal_number, void (*handler)(int), IfIgnored if_ignored)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    action.sa_mask = session_signals;
    struct sigaction previous;
    if (sigaction(signal_number, &action, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN && if_ignored == IfIgnored::stays_ignored)
        sigaction(signal_number, &previous, nullptr);
    else
        sigaddset(&with_our_handler, signal_number);
}

}  // namespace

void install_session_handlers(const SessionHandlers& handlers, sigset_t& previous)
{
    sigemptyset(&session_signals);
    sigemptyset(&with_our_handler);
    for_each_ending_signal([](int signal_number) { sigaddset(&session_signals, signal_number); });
    for (int signal_number : stop_signals) sigaddset(&session_signals, signal_number);
    sigaddset(&session_signals, SIGCONT);
    sigprocmask(SIG_BLOCK, &session_signals, &previous);
    for_each_ending_signal([&](int signal_number) {
        install(signal_number, handlers.on_ending, IfIgnored::stays_ignored);
    });
    for (int signal_number : stop_signals)
        install(signal_number, handlers.on_stop, IfIgnored::stays_ignored);
    install(SIGCONT, handlers.on_continue, IfIgnored::handled);
}

bool has_our_handler(int signal_number)
{
    return sigismember(&with_our_handler, signal_number) == 1;
}

void block_session_signals(sigset_t& previous)
{
    sigprocmask(SIG_BLOCK, &session_signals, &previous);
}

void set_signal_mask(const sigset_t& mask)
{
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

bool is_pending(int signal_number)
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal_number) == 1;
}

void send_unless_pending(int signal_number, SendTo whom)
{
    if (is_pending(signal_number)) return;
    // Not raise(): glibc's and musl's block every signal around their kill, and a SIGCONT that
    // comes meanwhile would be pending, to be discarded by the stop sent.
    kill(whom == SendTo::whole_group ? 0 : getpid(), signal_number);
}

void let_pending_act_by_default(std::span<const int> signals)
{
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    struct sigaction ours[std::size(stop_signals)];
    sigset_t let_through;
    sigemptyset(&let_through);
    for (std::size_t i = 0; i < signals.size() && i < std::size(ours); ++i) {
        sigaction(signals[i], &by_default, &ours[i]);
        sigaddset(&let_through, signals[i]);
    }
    sigprocmask(SIG_UNBLOCK, &let_through, nullptr);  // stopped or ended in here
    sigprocmask(SIG_BLOCK, &let_through, nullptr);
    for (std::size_t i = 0; i < signals.size() && i < std::size(ours); ++i)
        sigaction(signals[i], &ours[i], nullptr);
}
