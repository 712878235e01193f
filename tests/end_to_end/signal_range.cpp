// Prints the real-time signal range of the C library it is built with ("35 64" on musl, which
// keeps three more for itself than glibc), for tests that run a program built the same way.
#include <csignal>
#include <cstdio>

int main()
{
#ifdef SIGRTMIN
    std::printf("%d %d\n", SIGRTMIN, SIGRTMAX);
    return 0;
#else
    return 1;
#endif
}
