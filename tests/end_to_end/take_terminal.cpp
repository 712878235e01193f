// Run by a test's script, once the script's shell has ended: takes the terminal's foreground
// for a process group of its own, as an interactive shell takes the terminal back when a
// script it ran ends. `take_terminal adopt` then also takes the settings as its own and
// changes them, as bash does when a job ends and readline then prepares its line editing
// (signals on). Exits 0 once done, 1 when the terminal could not be taken.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv)
{
    const pid_t script = getppid();
    for (int i = 0; i < 2000 && getppid() == script; ++i) usleep(1000);
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (terminal < 0 || tcsetpgrp(terminal, getpgrp()) != 0) return 1;
    termios settings{};
    if (argc > 1 && std::strcmp(argv[1], "adopt") == 0 && tcgetattr(terminal, &settings) == 0) {
        settings.c_lflag |= ISIG;
        if (tcsetattr(terminal, TCSANOW, &settings) != 0) return 1;
    }
    return 0;
}
