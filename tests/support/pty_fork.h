// A fresh pseudo-terminal as the controlling terminal of a new child process: the one place the
// tests and the benchmark open terminals, with POSIX calls and TIOCSCTTY alone.
#pragma once

#include <sys/types.h>

// Forks. The child leads a new session whose controlling terminal is a fresh pseudo-terminal,
// which is its standard input, output and error; it gets 0. The parent gets the child's pid and
// the terminal's master side in `master` (closed on exec), or -1 when no terminal or process
// could be made. A child that could not take the terminal ends with status 126.
pid_t pty_fork(int& master);

// A pipe whose two ends are closed on exec; false when none could be made.
bool pipe_closed_on_exec(int ends[2]);
