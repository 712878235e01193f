#!/usr/bin/env python3
"""Runs examples/choose.bat by hand, as cmd.exe would, for each exit code plovark.exe can give:
echo, goto, labels, exit /b and `if errorlevel N goto L` (true for every code of N or more).
Checks what it prints for each code, that its lines end in CR LF (cmd.exe's goto can miss
labels in a file of bare LFs) and that it uses nothing else.
    check_batch_example.py examples/choose.bat"""
import sys

# exit code of plovark.exe -> what the batch file prints, and its own exit code
EXPECTED = {
    13: ("Going on.", 0),
    27: ("Stopped.", 1),
    -1: ("No console to read a key from.", 0),
    0: ("Another key.", 0),
    12: ("Another key.", 0),
    14: ("Another key.", 0),
    26: ("Another key.", 0),
    28: ("Another key.", 0),
    97: ("Another key.", 0),
    224: ("Another key.", 0),
    255: ("Another key.", 0),
}


def run(lines, code):
    labels = {line[1:].strip().lower(): i for i, line in enumerate(lines) if line.startswith(":")}
    printed, i, errorlevel = [], 0, None
    while i < len(lines):
        words = lines[i].split()
        i += 1
        if not words or lines[i - 1].startswith(":") or words[0].lower() in ("rem", "@echo"):
            continue
        head = words[0].lower()
        if head == "plovark.exe":
            errorlevel = code
        elif head == "echo":
            if errorlevel is not None:
                printed.append(lines[i - 1].strip()[5:])
        elif head == "if" and words[1].lower() == "errorlevel" and words[3].lower() == "goto":
            if errorlevel is None:
                raise ValueError(f"line {i}: errorlevel tested before plovark.exe runs")
            if errorlevel >= int(words[2]):
                i = labels[words[4].lower()]
        elif head == "goto":
            i = labels[words[1].lower()]
        elif head == "exit" and words[1].lower() == "/b":
            return printed, int(words[2])
        else:
            raise ValueError(f"line {i}: not understood here: {lines[i - 1]!r}")
    return printed, 0


def main():
    data = open(sys.argv[1], "rb").read()
    failed = 0
    if data.replace(b"\r\n", b"").count(b"\n"):
        print("FAIL: a line does not end in CR LF")
        failed = 1
    lines = data.decode("ascii").split("\r\n")
    for code, (text, status) in EXPECTED.items():
        printed, exit_code = run(lines, code)
        if printed[-1:] != [text] or exit_code != status:
            print(f"FAIL: code {code}: printed {printed}, exit {exit_code}; "
                  f"wanted {text!r} last, exit {status}")
            failed = 1
    if not failed:
        print(f"PASS: {sys.argv[1]}: {len(EXPECTED)} exit codes take the right branch")
    return failed


sys.exit(main())
