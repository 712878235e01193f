#!/usr/bin/env python3
"""Asks a yes/no question from Python until y or n is pressed.
    ask.py [QUESTION [SECONDS]]
Exit status as examples/yes_no.sh: 0 y, 1 n, 130 Ctrl+C, 2 no terminal, 127 plovark not
found, 128+n when plovark or this script is ended by signal n; 3 no key within SECONDS.
plovark reads the key from the terminal itself, so standard input can be anything."""
import signal
import subprocess
import sys


class Ended(Exception):
    """This script was sent a signal; args[0] is its number."""


def end_by(number, _frame):
    raise Ended(number)


def key_code(seconds):
    """The key's code; -1 for no terminal; None for no key in time; ('signal', n) otherwise."""
    # Standard output discarded; the key is still read. stdout=subprocess.PIPE, text=True would
    # keep the usage text, its CR LF line ends turned into "\n" by Python's text mode.
    plovark = subprocess.Popen(["plovark"], stdout=subprocess.DEVNULL)
    try:
        plovark.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        # SIGTERM: plovark sets the terminal back, then ends by it. Not subprocess.run(timeout=),
        # whose SIGKILL cannot be caught and leaves the terminal raw.
        plovark.terminate()
        plovark.wait()
        if plovark.returncode == -signal.SIGTERM:
            return None
    finally:
        # This script is ending (a signal, an exception): plovark first, so that it sets the
        # terminal back, and is waited for, so that the shell's prompt comes after it.
        if plovark.poll() is None:
            plovark.terminate()
            plovark.wait()
    status = plovark.returncode
    if status < 0:  # ended by signal -status; a shell would show 128 - status
        return ("signal", -status)
    return -1 if status == 255 else status


def main():
    question = sys.argv[1] if len(sys.argv) > 1 else "Go on?"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else None
    while True:
        print(f"{question} [y/n] ", end="", flush=True)
        try:
            code = key_code(seconds)
        except FileNotFoundError:
            print("plovark not found on PATH", file=sys.stderr)
            return 127
        if code in (ord("y"), ord("Y")):
            print("yes")
            return 0
        if code in (ord("n"), ord("N")):
            print("no")
            return 1
        if code == 3:
            print("Ctrl+C")
            return 130
        if code == -1:
            print("no terminal to ask on")
            return 2
        if code is None:
            print("no key within", sys.argv[2], "s")
            return 3
        if isinstance(code, tuple):
            print("plovark ended by signal", code[1])
            return 128 + code[1]
        print("(press y or n)")


# SIGTERM, SIGHUP and SIGINT (a KeyboardInterrupt otherwise) end this script through the
# finally above, as an exception, and it exits as a shell would: 128 + the signal's number.
for ending in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    signal.signal(ending, end_by)
try:
    sys.exit(main())
except Ended as ended:  # nothing printed: after a hang-up the terminal is gone
    sys.exit(128 + ended.args[0])
