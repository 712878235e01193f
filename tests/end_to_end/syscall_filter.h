// A sandbox's system call filter, as the tests put one on the program: Linux's seccomp, which
// makes the calls named fail with an error of the test's choosing while the rest go through.
#pragma once

// In the calling process and every program it runs from now on: signalfd fails with `error`
// (ENOSYS, EPERM). False when no filter could be put in place (not Linux, no seccomp, a CPU this
// file names no architecture for); then nothing has changed.
bool make_signalfd_fail(int error);

// Whether make_signalfd_fail(error) works here: tried in a child process, whose signalfd must
// then fail with `error`.
bool signalfd_filter_works(int error);
