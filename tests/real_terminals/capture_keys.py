#!/usr/bin/python3
# Stands in for the program to record what a terminal sends for a key: makes the terminal raw,
# asks for the same key reports the program asks for (the kitty keyboard protocol's flags 5 and
# xterm's modifyOtherKeys level 2), reads until the terminal has been quiet for 150 ms, takes
# the requests back and exits with 0 after appending the bytes, in hex, to the file given.
import os
import select
import sys
import termios
import tty

fd = os.open("/dev/tty", os.O_RDWR)
found = termios.tcgetattr(fd)
tty.setraw(fd, termios.TCSANOW)
os.write(fd, b"\x1b[>5u\x1b[>4;2m")
data = b""
select.select([fd], [], [])
while select.select([fd], [], [], 0.15)[0]:
    data += os.read(fd, 1024)
os.write(fd, b"\x1b[<u\x1b[>4m")
termios.tcsetattr(fd, termios.TCSANOW, found)
with open(sys.argv[1], "a") as out:
    out.write(data.hex(" ") + "\n")
