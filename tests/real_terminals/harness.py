#!/usr/bin/python3
"""Runs a program inside real terminal emulators under Xvfb and types real X key events into them.

Each terminal runs loop.sh, which starts the program once per command from this harness and
logs its exit status. For each physical key of keys.tsv the harness waits until the program
is waiting in raw mode (its process asleep, the terminal's termios without ICANON, read from
the pseudo-terminal from outside), types the key with `xdotool key --window`, and reads the
exit status. A key that gives no code leaves the program waiting; a sentinel key then ends the
wait. Each result is compared with the Windows console's code for that key, or, where
cannot_express.tsv says the terminal's bytes cannot identify the key, with the code those
bytes give. Anything else is a miss.

Typeahead: a key followed at once by `ls` Enter, typed in one go, must leave exactly `ls` and
CR for the next program, several times over (the key reports are taken back only after the key).

Reply: a colour question (OSC 11) asked just before the program starts brings a reply while it
waits; the reply must neither end the wait nor be left for the next program.

foot runs on Wayland: under sway's headless backend, typed into with wtype (the virtual
keyboard protocol; a virtual keyboard of the session's own stays on sway's seat from before
foot starts), its screen taken with grim; sway and foot run as nobody when the harness runs as
root, as both refuse root. Their session's folder (sway's runtime folder, the loop's
files, copies of the program and the loop) is made under /tmp for the run and is nobody's alone,
so that the checkout may live anywhere; its logs and screenshots are copied back at the end.

The side-effect check prints a line after the program ends and compares a screenshot of it
(and for tmux the pane's contents with attributes) with the same line printed after `true`;
an underlined and faint line shows that the comparison can see attributes at all.

xterm.js runs in headless Chromium (browser_terminal.py and xtermjs/): keys are typed as the
browser's key events, screenshots are of the page.

usage: harness.py [--set core|wide] [--only NAME,...] [--report] [--capture] [--keep DIR] PROGRAM
  --report   print the table and exit 0 even with misses (a terminal that cannot start still fails)
  --capture  run capture_keys.py instead of the program and print the bytes each key sends
             (with the program's requests made), checking the bytes cannot_express.tsv names
"""
import argparse
import fcntl
import json
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time
import zlib

import browser_terminal

HERE = os.path.dirname(os.path.abspath(__file__))
LOOP = os.path.join(HERE, "loop.sh")
CAPTURE = os.path.join(HERE, "capture_keys.py")

SENTINEL_KEY = "x"
SENTINEL_CODE = ord("x")
NO_CODE_WAIT = 0.5   # a key that gives a code ends the program well within this...
TMUX_NO_CODE_WAIT = 1.2  # ...and within this under tmux, which holds a lone ESC for 500 ms
SETTLE = 0.1         # lets the terminal take in the program's requests before the key comes
START_WAIT = 40.0

TYPEAHEAD_KEY = "a"  # then `ls` Enter at once; the next program must read exactly these bytes
TYPEAHEAD_LEFT = "6c 73 0d"
TYPEAHEAD_RUNS = 5

REPLY_MARK = b"]11;"  # in the terminal's reply to the colour question OSC 11 ; ?

XTERM = ["xterm", "-geometry", "80x24"]
GL_ENV = {"LIBGL_ALWAYS_SOFTWARE": "1"}

# name, set, command line before the loop, environment, tmux configuration (None: no tmux)
TERMINALS = [
    ("xterm", "core", XTERM + ["-e"], {}, None),
    ("kitty", "core", ["kitty", "--config", "NONE", "-o", "cursor_blink_interval=0",
                       "-o", "initial_window_width=80c", "-o", "initial_window_height=24c"],
     GL_ENV, None),
    ("tmux", "core", XTERM + ["-e"], {}, "set -g status off\n"),
    ("tmux-extkeys", "core", XTERM + ["-e"], {}, "set -g status off\nset -s extended-keys on\n"),
    ("foot", "core", ["foot", "--window-size-chars=80x24"], {}, None),
    ("xtermjs", "core", browser_terminal.command("default"), {}, None),
    ("xtermjs-kitty", "core", browser_terminal.command("kitty"), {}, None),
    ("xterm-mok2", "wide", XTERM + ["-xrm", "XTerm*modifyOtherKeys: 2", "-e"], {}, None),
    ("urxvt", "wide", ["urxvt", "-geometry", "80x24", "-e"], {}, None),
    ("st", "wide", ["stterm", "-g", "80x24", "-e"], {}, None),
    ("alacritty", "wide", ["alacritty", "-o", "window.dimensions.columns=80",
                           "-o", "window.dimensions.lines=24", "-e"], GL_ENV, None),
    ("sakura", "wide", ["sakura", "-c", "80", "-r", "24", "-e"], {}, None),
    ("zutty", "wide", ["zutty", "-geometry", "80x24", "-shell"], GL_ENV, None),
]


WAYLAND = {"foot"}  # these run under sway, not on Xvfb
BROWSER = {"xtermjs", "xtermjs-kitty"}  # xterm.js in headless Chromium (browser_terminal.py)
NOBODY = 65534
KEYBOARD_HOLD_MS = 3_600_000  # the session's own keyboard outlives any run; it is ended with it
WTYPE_MODIFIERS = {"shift": "shift", "ctrl": "ctrl", "alt": "alt", "super": "logo"}


class Failure(Exception):
    pass


def read_table(name, columns):
    rows = []
    with open(os.path.join(HERE, name)) as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != columns:
                raise Failure(f"{name}: expected {columns} tab-separated fields: {line!r}")
            rows.append(fields)
    return rows


def parse_code(text):
    return None if text == "none" else int(text)


def show_code(code):
    return "none" if code is None else str(code)


def readable(data):
    """Bytes as ESC[1;5A ... with control bytes as 0xNN."""
    out = []
    for byte in data:
        if byte == 0x1B:
            out.append(" ESC" if out else "ESC")
        elif 0x20 < byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append(f" 0x{byte:02X}" if out else f"0x{byte:02X}")
    return "".join(out).strip()


# --- X and processes ---------------------------------------------------------------------------

def start_xvfb(workdir):
    read_end, write_end = os.pipe()
    log = open(os.path.join(workdir, "xvfb.log"), "w")
    if not shutil.which("Xvfb"):
        raise Failure("Xvfb is not installed (Debian package xvfb)")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"],
                            pass_fds=[write_end], stdout=log, stderr=log, start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise Failure("Xvfb did not start: see " + log.name)
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def stop(process):
    if process.poll() is None:
        try:
            os.killpg(process.pid, 15)
        except ProcessLookupError:
            pass
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()


def xdotool(env, *arguments):
    result = subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(f"xdotool {' '.join(arguments)}: {result.stderr.strip()}")
    return result.stdout


def find_window(env, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                         capture_output=True, text=True).stdout.split()
    return out[-1] if out else None


def screenshot(env, window):
    """The window's pixels as xwd gives them, without the header (which holds its name)."""
    data = subprocess.run(["xwd", "-silent", "-id", window], env=env, capture_output=True).stdout
    if len(data) < 100:
        raise Failure("xwd took no screenshot of window " + window)
    return data


def as_wayland_user():
    """sway and foot refuse to run as root; as root, they run as nobody."""
    if os.getuid() != 0:
        return []
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]


def wayland_env(s):
    return {"PATH": s.env["PATH"], "XDG_RUNTIME_DIR": s.runtime, "WAYLAND_DISPLAY": s.display}


def wtype_arguments(keys):
    """xdotool's key syntax (ctrl+alt+q, KP_Up, several separated by spaces) for wtype."""
    arguments = []
    for combination in keys.split():
        *modifiers, key = combination.split("+")
        names = [WTYPE_MODIFIERS[m.lower()] for m in modifiers]
        for name in names:
            arguments += ["-M", name]
        arguments += ["-k", key]
        for name in reversed(names):
            arguments += ["-m", name]
    return arguments


def wayland_screenshot(s):
    """The whole output as grim takes it, a binary PPM."""
    data = subprocess.run(as_wayland_user() + ["grim", "-t", "ppm", "-"], env=wayland_env(s),
                          capture_output=True).stdout
    if len(data) < 100:
        raise Failure(f"{s.name}: grim took no screenshot")
    return data


def xwd_pixels(data):
    header_size = struct.unpack(">I", data[:4])[0]
    return data[header_size:]


def write_png(xwd, path):
    fields = struct.unpack(">25I", xwd[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits, stride, ncolors = fields[11], fields[12], fields[19]
    if bits != 32:
        return
    pixels = xwd[header_size + 12 * ncolors:]
    rows = []
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        raw = bytearray(b"\0")
        for x in range(width):
            p = row[4 * x:4 * x + 4]
            b, g, r = (p[0], p[1], p[2]) if byte_order == 0 else (p[3], p[2], p[1])
            raw += bytes((r, g, b))
        rows.append(bytes(raw))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(b"".join(rows))))
        png.write(chunk(b"IEND", b""))


# --- one terminal ------------------------------------------------------------------------------

class Session:
    pass


def session_dir(name, workdir):
    """Where a terminal's session keeps its files while it runs. A Wayland session's is a folder
    of its own under /tmp, its user's alone: sway wants its runtime folder private, and as
    nobody it could not reach one in a checkout under a private folder (or /root)."""
    kept = os.path.join(workdir, name)
    os.makedirs(kept)
    if name not in WAYLAND:
        return kept, kept
    return tempfile.mkdtemp(prefix=f"plovark-{name}-", dir="/tmp"), kept


def reachable(s, arguments):
    """The loop's arguments, with each file outside /usr copied into the session's folder when
    the session's user could not reach it where it is (the program and the loop itself)."""
    if s.dir == s.kept:
        return arguments
    copies = os.path.join(s.dir, "bin")
    os.makedirs(copies, exist_ok=True)
    result = []
    for argument in arguments:
        if os.path.isfile(argument) and not argument.startswith("/usr/"):
            argument = shutil.copy2(argument, copies)
        result.append(argument)
    return result


def keep_session_files(s):
    """Copies a Wayland session's logs and screenshots to where the run keeps them, then
    removes its folder."""
    if s.dir == s.kept:
        return
    for entry in os.listdir(s.dir):
        path = os.path.join(s.dir, entry)
        if os.path.isfile(path) and not os.path.islink(path):
            shutil.copy2(path, s.kept)
    shutil.rmtree(s.dir, ignore_errors=True)


def open_session(name, command, extra_env, tmux_conf, program, base_env, folders):
    s = Session()
    s.name = name
    s.dir, s.kept = folders
    os.mkfifo(os.path.join(s.dir, "commands"))
    s.log = os.path.join(s.dir, "log")
    open(s.log, "w").close()
    s.env = dict(base_env, **extra_env)
    run = os.path.join(s.dir, "run")  # one path to hand to terminals that take no arguments
    arguments = reachable(s, [LOOP, s.dir, *program])
    with open(run, "w") as f:
        f.write("#!/bin/sh\nexec bash " + " ".join(shlex.quote(a) for a in arguments) + "\n")
    os.chmod(run, 0o755)
    loop = [run]
    s.tmux = None
    if tmux_conf is not None:
        conf = os.path.join(s.dir, "tmux.conf")
        with open(conf, "w") as f:
            f.write(tmux_conf)
        s.tmux = ["tmux", "-L", "plovark-" + name + "-" + str(os.getpid()), "-f", conf]
        loop = s.tmux + ["new-session", *loop]
    s.wayland = name in WAYLAND
    s.browser = name in BROWSER
    if s.wayland:
        command, loop = wayland_command(s, command + loop)
    s.output = open(os.path.join(s.dir, "terminal.log"), "w")
    try:
        s.process = subprocess.Popen(command + loop, env=s.env, stdin=subprocess.DEVNULL,
                                     stdout=s.output, stderr=s.output, start_new_session=True,
                                     cwd=s.dir)
    except OSError as error:
        s.output.close()
        raise Failure(f"{name}: the terminal could not start: {' '.join(command)}: {error}")
    if s.wayland:
        start_on_wayland(s)
    deadline = time.monotonic() + START_WAIT
    s.window = None
    while time.monotonic() < deadline:
        if s.process.poll() is not None:
            break
        if s.window is None:
            s.window = "wayland" if s.wayland else browser_terminal.connect(s) if s.browser \
                else find_window(s.env, s.process.pid)
        if s.window and os.path.exists(os.path.join(s.dir, "shell_pid")):
            break
        time.sleep(0.05)
    ready = s.window and os.path.exists(os.path.join(s.dir, "shell_pid"))
    if not ready:
        close_session(s)
        with open(os.path.join(s.kept, "terminal.log")) as f:
            tail = f.read()[-2000:]
        state = ("exited with " + str(s.process.returncode)) if s.process.poll() is not None \
            else "did not show its window and run the loop within %d s" % START_WAIT
        raise Failure(f"{name}: the terminal could not start: {' '.join(command)} {state}\n{tail}")
    time.sleep(0.05)
    with open(os.path.join(s.dir, "tty")) as f:
        s.tty_path = f.read().strip()
    with open(os.path.join(s.dir, "shell_pid")) as f:
        s.shell_pid = int(f.read())
    s.tty = os.open(s.tty_path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    if not s.wayland and not s.browser:
        xdotool(s.env, "windowfocus", s.window)
    s.lines = 0
    s.no_code_wait = TMUX_NO_CODE_WAIT if s.tmux else NO_CODE_WAIT
    return s


def wayland_command(s, terminal):
    """sway, headless, with nothing in it yet (start_on_wayland starts the terminal); the
    session's files are nobody's too when the harness is root."""
    s.terminal = terminal
    s.runtime = os.path.join(s.dir, "runtime")
    os.makedirs(s.runtime, 0o700)
    conf = os.path.join(s.dir, "sway.conf")
    with open(conf, "w") as f:
        f.write("output HEADLESS-1 resolution 800x600\nxwayland disable\ndefault_border none\n")
    if os.getuid() == 0:
        for root, dirs, files in os.walk(s.dir):
            for entry in [root] + [os.path.join(root, f) for f in files]:
                os.chown(entry, NOBODY, NOBODY)
    s.env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
    s.env.update({"HOME": s.dir, "XDG_RUNTIME_DIR": s.runtime, "WLR_BACKENDS": "headless",
                  "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"})
    return as_wayland_user() + ["sway", "-c", conf], []


def sway_sockets(s):
    """The names of sway's Wayland socket and the path of its IPC socket, once both are made."""
    names = os.listdir(s.runtime)
    display = [f for f in names if f.startswith("wayland-") and "." not in f]
    ipc = [f for f in names if f.startswith("sway-ipc.") and f.endswith(".sock")]
    return (display[0], os.path.join(s.runtime, ipc[0])) if display and ipc else (None, None)


def swaymsg(s, *arguments):
    env = dict(wayland_env(s), SWAYSOCK=s.ipc)
    return subprocess.run(as_wayland_user() + ["swaymsg", *arguments], env=env,
                          capture_output=True, text=True)


def start_on_wayland(s):
    """Gives sway's seat a virtual keyboard of its own for the whole session, then starts the
    terminal, which so binds its one wl_keyboard while it starts. Else each wtype gives the
    seat a keyboard anew, and a key pressed before the terminal has bound a wl_keyboard again
    reaches it as already held when that keyboard enters, not as a key."""
    deadline = time.monotonic() + START_WAIT
    while time.monotonic() < deadline and s.process.poll() is None:
        s.display, s.ipc = sway_sockets(s)
        if s.display:
            break
        time.sleep(0.05)
    else:
        close_session(s)
        raise Failure(f"{s.name}: sway made no Wayland and IPC sockets in {s.runtime}")
    s.keyboard = subprocess.Popen(as_wayland_user() + ["wtype", "-s", str(KEYBOARD_HOLD_MS)],
                                  env=wayland_env(s), stdin=subprocess.DEVNULL, stdout=s.output,
                                  stderr=s.output, start_new_session=True)
    while time.monotonic() < deadline and s.keyboard.poll() is None:
        inputs = swaymsg(s, "-r", "-t", "get_inputs")
        if inputs.returncode == 0 and any(i.get("type") == "keyboard"
                                          for i in json.loads(inputs.stdout)):
            break
        time.sleep(0.05)
    else:
        close_session(s)
        raise Failure(f"{s.name}: the session's virtual keyboard (wtype) did not reach sway's seat")
    started = swaymsg(s, "exec " + " ".join(shlex.quote(a) for a in s.terminal))
    if started.returncode != 0:
        close_session(s)
        raise Failure(f"{s.name}: swaymsg exec: {started.stdout.strip()} {started.stderr.strip()}")


def close_session(s):
    try:
        fd = os.open(os.path.join(s.dir, "commands"), os.O_WRONLY | os.O_NONBLOCK)
        os.write(fd, b"quit\n")
        os.close(fd)
    except OSError:
        pass
    if s.tmux:
        subprocess.run(s.tmux + ["kill-server"], env=s.env, capture_output=True)
    browser_terminal.close(s)
    stop(s.process)
    if getattr(s, "keyboard", None) is not None:
        stop(s.keyboard)
    if getattr(s, "tty", None) is not None:
        os.close(s.tty)
        s.tty = None
    s.output.close()
    keep_session_files(s)


def send(s, command):
    with open(os.path.join(s.dir, "commands"), "w") as fifo:
        fifo.write(command + "\n")


def log_lines(s):
    with open(s.log) as f:
        return f.read().splitlines()


def wait_line(s, timeout):
    """The next line of the loop's log, or None when none comes within `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        lines = log_lines(s)
        if len(lines) > s.lines:
            s.lines += 1
            return lines[s.lines - 1]
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.005)


def program_pid(s):
    try:
        with open(f"/proc/{s.shell_pid}/task/{s.shell_pid}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    shell_exe = os.readlink(f"/proc/{s.shell_pid}/exe")
    for child in children:
        try:
            if os.readlink(f"/proc/{child}/exe") == shell_exe:
                continue  # forked, not yet the program
            with open(f"/proc/{child}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state == "S":
            return int(child)
    return None


def wait_raw(s):
    """Waits until the program runs, sleeps, and the terminal is out of canonical mode."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if len(log_lines(s)) > s.lines:
            return "exited before a key was typed: " + wait_line(s, 0)
        lflag = termios.tcgetattr(s.tty)[3]
        if not lflag & termios.ICANON and program_pid(s):
            time.sleep(SETTLE)
            return None
        time.sleep(0.005)
    raise Failure(f"{s.name}: the program did not reach raw input within 10 s")


def pending_input(s):
    count = struct.unpack("i", fcntl.ioctl(s.tty, termios.FIONREAD, b"\0\0\0\0"))[0]
    if count:
        termios.tcflush(s.tty, termios.TCIFLUSH)
    return count


def exit_code(line):
    if not line.startswith("exit "):
        raise Failure("unexpected line in the loop's log: " + line)
    return int(line.split()[1])


def type_key(s, keys, delay_ms=None):
    """`keys`: one or more xdotool key names, separated by spaces; `delay_ms` between them."""
    if s.wayland:
        delay = ["-d", str(delay_ms)] if delay_ms else []  # wtype's own default is none
        # A wtype of its own per call, typing at once: its keymap reaches the terminal before
        # its keys, on the wl_keyboard the session's keyboard keeps (start_on_wayland).
        result = subprocess.run(as_wayland_user() + ["wtype", *delay, *wtype_arguments(keys)],
                                env=wayland_env(s), capture_output=True, text=True)
        if result.returncode != 0:
            raise Failure(f"wtype {keys}: {result.stderr.strip()}")
        return
    if s.browser:
        problem = browser_terminal.type_keys(s, keys, delay_ms)
        if problem:
            raise Failure(f"{s.name}: typing {keys}: {problem}")
        return
    delay = ["--delay", str(delay_ms)] if delay_ms is not None else []
    # Focused first: xdotool then types through XTEST, as a keyboard does, not XSendEvent.
    xdotool(s.env, "windowfocus", s.window, "key", "--window", s.window, *delay, *keys.split())


def run_key(s, keys):
    """Types `keys` into a waiting program; returns (code or None, remark), or (None, None)
    when the program ended before the key was typed, on bytes left from the key before."""
    send(s, "key")
    if wait_raw(s):
        return None, None
    type_key(s, keys)
    line = wait_line(s, s.no_code_wait)
    remark = ""
    if line is not None:
        code = exit_code(line)
    else:
        code = None
        for attempt in range(1, 6):
            type_key(s, SENTINEL_KEY)
            line = wait_line(s, 2.0)
            if line is not None:
                break
        if line is None:
            raise Failure(f"{s.name}: the program did not end after {keys} and 5 sentinel keys")
        sentinel = exit_code(line)
        if attempt > 1 or sentinel != SENTINEL_CODE:
            remark = f"the wait went on; {attempt} sentinel key(s) then gave {sentinel}"
            code = "stuck"
    left = pending_input(s)
    if left:
        remark += f" ({left} bytes left for the shell)"
        code = "left bytes" if code != "stuck" else code
    if not termios.tcgetattr(s.tty)[3] & termios.ICANON:
        remark += " (the terminal was left in raw input)"
        code = "left raw"
    return code, remark.strip()


def capture_key(s, keys):
    send(s, "key")
    early = wait_raw(s)
    if early:
        raise Failure(f"{s.name}: capture ended before {keys} was typed")
    before = len(open(os.path.join(s.dir, "bytes")).read().splitlines()) \
        if os.path.exists(os.path.join(s.dir, "bytes")) else 0
    type_key(s, keys)
    line = wait_line(s, s.no_code_wait + 0.3)
    nothing = line is None
    if nothing:
        type_key(s, SENTINEL_KEY)
        if wait_line(s, 2.0) is None:
            raise Failure(f"{s.name}: capture did not end after the sentinel key")
    with open(os.path.join(s.dir, "bytes")) as f:
        data = bytes.fromhex(f.read().splitlines()[before])
    pending_input(s)
    return "nothing" if nothing else readable(data), readable(data) if nothing else ""


def typeahead_check(s):
    """'plain' when a key followed at once by `ls` Enter leaves exactly `ls` CR, every time."""
    problems = []
    for run in range(1, TYPEAHEAD_RUNS + 1):
        send(s, "typeahead")
        early = wait_raw(s)
        if early:
            raise Failure(f"{s.name}: typeahead run: the program {early}")
        type_key(s, TYPEAHEAD_KEY + " l s Return", delay_ms=0)
        line = wait_line(s, 2.0)
        if line is None:
            raise Failure(f"{s.name}: typeahead run: the program did not end after {TYPEAHEAD_KEY}")
        if wait_line(s, 5.0) != "read":
            raise Failure(f"{s.name}: the loop did not read what was left after the program")
        with open(os.path.join(s.dir, "typeahead")) as f:
            left = f.read().strip()
        if exit_code(line) != ord(TYPEAHEAD_KEY):
            problems.append(f"run {run}: the program gave {exit_code(line)} for {TYPEAHEAD_KEY}")
        if left != TYPEAHEAD_LEFT:
            shown = readable(bytes.fromhex(left)) if left else "nothing"
            problems.append(f"run {run}: the next program read {shown}, not ls 0x0D")
    return "; ".join(problems) or f"plain ls 0x0D ({TYPEAHEAD_RUNS} of {TYPEAHEAD_RUNS})"


def read_reply(s):
    if wait_line(s, 5.0) != "read":
        raise Failure(f"{s.name}: the loop did not read what came back after the colour question")
    with open(os.path.join(s.dir, "reply")) as f:
        return bytes.fromhex(f.read().strip())


def reply_check(s):
    """'passed over' when the terminal's reply to a colour question asked just before the
    program started neither ends the program's wait nor is left for the next program."""
    send(s, "replied")
    control = read_reply(s)
    if REPLY_MARK not in control:
        return f"no reply to check with (the question brought {readable(control) or 'nothing'})"
    problems = []
    send(s, "reply")
    early = wait_raw(s)
    if early:
        problems.append("the reply ended the wait: the program " + early)
    else:
        time.sleep(NO_CODE_WAIT)
        line = wait_line(s, 0)
        if line is None:
            type_key(s, SENTINEL_KEY)
            line = wait_line(s, 2.0)
            if line is None:
                raise Failure(f"{s.name}: reply run: the program did not end after {SENTINEL_KEY}")
            if exit_code(line) != SENTINEL_CODE:
                problems.append(f"{SENTINEL_KEY} after the reply gave {exit_code(line)}")
        else:
            problems.append(f"the reply ended the wait with {exit_code(line)}")
    left = read_reply(s)
    if left:
        problems.append(f"the next program read {readable(left)}")
    return "; ".join(problems) or f"passed over ({readable(control)})"


def stable_screenshot(s):
    previous = None
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        time.sleep(0.15)
        shot = wayland_screenshot(s) if s.wayland else browser_screenshot(s) if s.browser \
            else screenshot(s.env, s.window)
        if previous is not None and pixels(s, shot) == pixels(s, previous):
            return shot
        previous = shot
    return previous


def browser_screenshot(s):
    shot, problem = browser_terminal.screenshot(s, "shot")
    if problem:
        raise Failure(f"{s.name}: screenshot: {problem}")
    return shot


def pixels(s, shot):
    return shot if s.wayland or s.browser else xwd_pixels(shot)


def pane(s):
    if not s.tmux:
        return None
    return subprocess.run(s.tmux + ["capture-pane", "-p", "-e"], env=s.env,
                          capture_output=True, text=True).stdout


def show_screen(s, command, a_code):
    send(s, command)
    if command == "after":
        early = wait_raw(s)
        if early:
            raise Failure(f"{s.name}: side-effect run: the program {early}")
        type_key(s, "a")
        line = wait_line(s, 2.0)
        if line is None or exit_code(line) != a_code:
            raise Failure(f"{s.name}: side-effect run: the program gave {line} for a")
    if wait_line(s, 5.0) != "shown":
        raise Failure(f"{s.name}: the loop did not print the check line")
    shot = stable_screenshot(s)
    if s.wayland or s.browser:
        with open(os.path.join(s.dir, command + (".ppm" if s.wayland else ".png")), "wb") as f:
            f.write(shot)
    else:
        write_png(shot, os.path.join(s.dir, command + ".png"))
    return pixels(s, shot), pane(s)


def side_effect_check(s, a_code):
    """'plain' when the line after the program looks as it does after `true`."""
    plain, plain_pane = show_screen(s, "plain", a_code)
    control, control_pane = show_screen(s, "underline", a_code)
    if control == plain:
        raise Failure(f"{s.name}: the screenshot cannot tell an underlined faint line from a plain one")
    if s.tmux and control_pane == plain_pane:
        raise Failure(f"{s.name}: capture-pane -e cannot tell an underlined faint line from a plain one")
    after, after_pane = show_screen(s, "after", a_code)
    problems = []
    left = pending_input(s)  # a reply to a request would reach the shell as typed input
    if left:
        problems.append(f"{left} bytes came back as input after the program ended")
    if after != plain:
        problems.append("the screen differs (see the after and plain screenshots in " + s.kept + ")")
    if s.tmux and after_pane != plain_pane:
        problems.append("capture-pane -e differs: %r against %r" % (after_pane.strip(), plain_pane.strip()))
    return "; ".join(problems) or ("plain (screenshot and capture-pane -e)" if s.tmux else "plain (screenshot)")


# --- the runs ----------------------------------------------------------------------------------

def classify(name, key, expected, observed, cannot):
    """'match', 'cannot' or a miss's description."""
    cell = cannot.get((name, key))
    if cell is not None:
        sent, gives, _ = cell
        if observed == parse_code(gives):
            return "cannot"
        if observed == expected:
            return (f"gave {show_code(observed)} as Windows does, but cannot_express.tsv says its"
                    f" bytes ({sent}) give {gives}")
        return f"gave {show_code(observed)}; its bytes ({sent}) give {gives}"
    if observed == expected:
        return "match"
    return f"gave {show_code(observed) if not isinstance(observed, str) else observed}, Windows {show_code(expected)}"


def run_terminal(row, program, keys, cannot, base_env, workdir, capture):
    name, _, command, extra_env, tmux_conf = row
    folders = session_dir(name, workdir)
    if capture:
        program = ["/usr/bin/python3", CAPTURE, os.path.join(folders[0], "bytes")]
    s = open_session(name, command, extra_env, tmux_conf, program, base_env, folders)
    try:
        if capture:
            lines = []
            mismatched = []
            for key, typed, _ in keys:
                sent, sentinel = capture_key(s, typed)
                lines.append((key, sent))
                note = ""
                cell = cannot.get((name, key))
                if cell and cell[0] != sent:
                    note = f"   <-- cannot_express.tsv says {cell[0]}"
                    mismatched.append(f"{name}: {key} sends {sent}, cannot_express.tsv says {cell[0]}")
                print(f"{name}\t{key}\t{sent}{note}", flush=True)
            side = side_effect_check(s, 0)
            print(f"{name}\tside effect of the requests\t{side}", flush=True)
            return {"capture": lines, "side": side, "mismatched": mismatched}
        results = []
        for key, typed, code in keys:
            observed, remark = run_key(s, typed)
            if remark is None and results:  # the key before left bytes that ended this run
                results[-1] = (results[-1][0], "left bytes that ended the next run")
                observed, remark = run_key(s, typed)
                if remark is None:
                    raise Failure(f"{name}: the program keeps ending before {key} is typed")
            verdict = classify(name, key, parse_code(code), observed, cannot)
            if remark:
                verdict = verdict + " (" + remark + ")" if verdict not in ("match", "cannot") else verdict
            results.append((key, verdict))
        typeahead = typeahead_check(s)
        reply = reply_check(s)
        side = side_effect_check(s, ord("a"))
        return {"results": results, "side": side, "typeahead": typeahead, "reply": reply}
    finally:
        close_session(s)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="+", help="the program to run, e.g. build/plovark")
    parser.add_argument("--set", default="core", choices=["core", "wide"],
                        help="core: xterm, kitty, tmux; wide: all terminals")
    parser.add_argument("--only", help="comma-separated terminal names")
    parser.add_argument("--report", action="store_true")
    parser.add_argument("--capture", action="store_true")
    parser.add_argument("--keep", help="directory for logs and screenshots (kept)")
    args = parser.parse_args()

    program = [os.path.abspath(args.program[0])] + args.program[1:]
    if not os.access(program[0], os.X_OK):
        print(f"real terminals: {program[0]} is not an executable program", file=sys.stderr)
        return 2
    keys = read_table("keys.tsv", 3)
    cannot = {(t, k): (b, c, n) for t, k, b, c, n in read_table("cannot_express.tsv", 5)}
    known = {key for key, _, _ in keys}
    names = {row[0] for row in TERMINALS}
    for (t, k) in cannot:
        if t not in names or k not in known:
            print(f"real terminals: cannot_express.tsv names an unknown cell {t} / {k}", file=sys.stderr)
            return 2
    rows = [row for row in TERMINALS if args.set == "wide" or row[1] == "core"]
    if args.only:
        wanted = args.only.split(",")
        rows = [row for row in TERMINALS if row[0] in wanted]
        if len(rows) != len(wanted):
            print(f"real terminals: unknown terminal in {args.only}", file=sys.stderr)
            return 2

    workdir = args.keep or tempfile.mkdtemp(prefix="plovark-terminals-")
    if args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
        os.makedirs(workdir)
    base_env = {k: v for k, v in os.environ.items() if k in ("PATH", "HOME", "USER", "TMPDIR",
                                                               "PLOVARK_XTERMJS_MODULES")}
    base_env.setdefault("HOME", workdir)
    # The X terminals' runtime folder is one of their own, as kitty makes that folder private.
    os.chmod(workdir, 0o700)
    runtime = os.path.join(workdir, "runtime")
    os.makedirs(runtime, 0o700)
    base_env.update({"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": runtime})
    started = time.monotonic()
    xvfb, display = start_xvfb(workdir)
    base_env["DISPLAY"] = display
    failures = []
    outcomes = {}
    try:
        for row in rows:
            t0 = time.monotonic()
            try:
                outcomes[row[0]] = run_terminal(row, program, keys, cannot, base_env, workdir,
                                                args.capture)
            except Failure as failure:
                failures.append(str(failure))
                print("real terminals: FAILED: " + str(failure), file=sys.stderr, flush=True)
            print(f"real terminals: {row[0]} took {time.monotonic() - t0:.1f} s", file=sys.stderr,
                  flush=True)
    finally:
        stop(xvfb)

    misses = 0
    for name, outcome in outcomes.items():
        if args.capture:
            failures += outcome["mismatched"]
            if not outcome["side"].startswith("plain"):
                failures.append(f"{name}: side effect of the requests: {outcome['side']}")
    if not args.capture:
        print()
        print(f"{'terminal':<14} {'match':>5} {'cannot':>6} {'miss':>5}  side effect; typeahead; reply")
        for name, outcome in outcomes.items():
            results = outcome["results"]
            count = {v: sum(1 for _, r in results if r == v) for v in ("match", "cannot")}
            missed = [(k, r) for k, r in results if r not in ("match", "cannot")]
            misses += len(missed)
            side = outcome["side"]
            if not side.startswith("plain"):
                failures.append(f"{name}: side effect: {side}")
            typeahead = outcome["typeahead"]
            if not typeahead.startswith("plain"):
                failures.append(f"{name}: typeahead: {typeahead}")
            reply = outcome["reply"]
            if not reply.startswith(("passed over", "no reply")):
                failures.append(f"{name}: reply: {reply}")
            print(f"{name:<14} {count['match']:>5} {count['cannot']:>6} {len(missed):>5}  {side};"
                  f" typeahead {typeahead}; reply {reply}")
            if args.report:
                print("    cannot: " + ", ".join(k for k, r in results if r == "cannot"))
            for key, verdict in missed:
                print(f"    miss: {key}: {verdict}")
        print(f"({len(keys)} keys per terminal; cannot = the terminal's bytes cannot identify the key,"
              " see cannot_express.tsv)")
    failed = bool(failures or (misses and not args.report and not args.capture))
    # The logs are kept with --keep or when the run failed; otherwise they go, and are not named.
    kept = f"; logs in {workdir}" if args.keep or failed else ""
    print(f"real terminals: {len(outcomes)} terminals in {time.monotonic() - started:.0f} s{kept}")
    for failure in failures:
        print("real terminals: FAILED: " + failure.splitlines()[0])
    if misses and not args.report:
        print(f"real terminals: FAILED: {misses} keys missed the Windows console's codes (listed above)")
    if failed:
        return 1
    if not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("real terminals: FAILED: " + str(failure), file=sys.stderr)
        sys.exit(1)
