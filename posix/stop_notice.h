// A descriptor that poll finds readable while one of a set of blocked signals is pending, so that
// a stop can be left pending, to be taken by the kernel itself, until the program has set the
// terminal back.
#pragma once

#include <signal.h>

// PLOVARK_NO_STOP_NOTICE takes the other platforms' way on Linux too, so that the tests run it.
#if defined(__linux__) && !defined(PLOVARK_NO_STOP_NOTICE)
inline constexpr bool stop_notice_exists = true;
#else
inline constexpr bool stop_notice_exists = false;  // the wait then looks for the stops
#endif

// -1 where the platform has no such descriptor, or none is left.
int stop_notice_open(const sigset_t& signals);
