/* The least a program can do for plovark's job on a POSIX terminal, as a yardstick: write the
 * 95-byte text, open the terminal, switch it to raw input, read one byte, set it back, exit
 * with that byte. No escape sequences, no signals, no Esc wait. */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static const char text[] =
    "plovark.exe param1 param2 ...\r\n\r\nCommand line parameters:\r\n-help   Get help\r\n"
    "\r\nPress A Key...\r\n";

int main(void)
{
    if (write(STDOUT_FILENO, text, sizeof text - 1) < 0) { /* the wait follows regardless */ }
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 255;
    struct termios saved, raw;
    if (tcgetattr(fd, &saved) != 0) return 255;
    raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    unsigned char key = 255;
    if (read(fd, &key, 1) != 1) key = 255;
    tcsetattr(fd, TCSANOW, &saved);
    return key;
}
