"""xterm.js as a terminal of the harness: xtermjs/driver.js runs the loop in xterm.js in headless
Chromium over a pseudo-terminal from node-pty, and takes keys (typed as CDP key events) and
screenshots over a TCP connection on 127.0.0.1, whose port it writes to "driver-port" in the
session's folder once its page is up. Its npm packages are installed by xtermjs/install.sh into
a cache; PLOVARK_XTERMJS_MODULES names that folder (scripts/real-terminals sets it).
"""
import os
import socket

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.join(HERE, "xtermjs", "driver.js")
INSTALL = os.path.join(HERE, "xtermjs", "install.sh")
ANSWER_WAIT = 30.0  # a screenshot or a few keys take well under a second


def command(config):
    """The command line before the loop's: config is default or kitty (vtExtensions.kittyKeyboard)."""
    return ["node", DRIVER, config]


def connect(s):
    """'browser' once the driver is up and connected to, else None."""
    port_file = os.path.join(s.dir, "driver-port")
    if not os.path.exists(port_file):
        return None
    with open(port_file) as f:
        port = int(f.read())
    s.driver = socket.create_connection(("127.0.0.1", port), timeout=ANSWER_WAIT)
    s.driver_answers = s.driver.makefile("r")
    return "browser"


def ask(s, line):
    """Sends one command to the driver; returns None when it answers ok, else its error."""
    s.driver.sendall((line + "\n").encode())
    try:
        answer = s.driver_answers.readline().strip()
    except socket.timeout:
        return f"no answer to {line!r} within {ANSWER_WAIT:.0f} s"
    if not answer:
        return f"the driver closed the connection after {line!r}"
    return None if answer == "ok" else answer


def type_keys(s, keys, delay_ms):
    """`keys` as xdotool's key names, separated by spaces; delay_ms between them (xdotool's 12
    when None)."""
    return ask(s, f"key {12 if delay_ms is None else delay_ms} {keys}")


def screenshot(s, name):
    """The terminal's pixels as a PNG, also kept as NAME.png in the session's folder."""
    path = os.path.join(s.dir, name + ".png")
    problem = ask(s, "shot " + path)
    if problem:
        return None, problem
    with open(path, "rb") as f:
        return f.read(), None


def close(s):
    if getattr(s, "driver", None) is not None:
        s.driver_answers.close()
        s.driver.close()
        s.driver = None
