#!/usr/bin/python3
"""Runs the cross-built plovark.exe instruction by instruction under an x86 emulator (unicorn)
and checks what it does, against tables of cases, from its start-up to its exit.

Every Windows function the exe calls is answered by a stub of this file, written from the
public documentation of the Windows API and the C runtime, and only as far as this exe uses it;
a call of an import without a stub fails the run.
Their runtime behaviour -- the text-mode stream, console versus file buffering, the order of the
exit steps -- is this project's model of the platform, not the platform.

usage: emulate_exe.py PLOVARK_EXE KEY_CASES_FILE
Exit status 0 when every case passes, 1 when one fails, 77 when nothing could be checked.
"""

import struct
import sys
import time
from dataclasses import dataclass, field

SKIPPED = 77
STRETCH_TIMEOUT_US = 2_000_000

try:
    import pefile
    from unicorn import UC_ARCH_X86, UC_HOOK_CODE, UC_MODE_32, Uc, UcError
    from unicorn.x86_const import (UC_X86_REG_EAX, UC_X86_REG_EIP, UC_X86_REG_ESP,
                                   UC_X86_REG_FS, UC_X86_REG_GDTR, UC_X86_REG_SS)
except ImportError as missing:
    print(f"SKIPPED: plovark.exe is not run: {missing}. Install python3-unicorn and "
          "python3-pefile (apt-get) and run this with /usr/bin/python3.")
    sys.exit(SKIPPED)

# Console input records and key state flags, as the console API documents them.
KEY_EVENT, MOUSE_EVENT, WINDOW_BUFFER_SIZE_EVENT, MENU_EVENT, FOCUS_EVENT = 1, 2, 4, 8, 0x10
RIGHT_ALT, LEFT_ALT, RIGHT_CTRL, LEFT_CTRL, SHIFT = 0x1, 0x2, 0x4, 0x8, 0x10
NUMLOCK, SCROLLLOCK, CAPSLOCK, ENHANCED = 0x20, 0x40, 0x80, 0x100
FLAGS = {"P": 0, "S": SHIFT, "C": LEFT_CTRL, "RC": RIGHT_CTRL, "A": LEFT_ALT, "RA": RIGHT_ALT,
         "E": ENHANCED, "NUM": NUMLOCK, "CAPS": CAPSLOCK, "SCROLL": SCROLLLOCK}
# Each modifier column with the flags that choose it, left- and right-hand.
COLUMN_STATES = ((0,), (SHIFT,), (LEFT_CTRL, RIGHT_CTRL), (LEFT_ALT, RIGHT_ALT))
GENERIC_READ_WRITE, FILE_SHARE_READ_WRITE, OPEN_EXISTING = 0xC0000000, 3, 3
INVALID_HANDLE_VALUE = 0xFFFFFFFF
CONSOLE = 0x5C  # the handle CreateFileA gives for "CONIN$"

# Address space of the emulated process.
STACK, STACK_SIZE = 0x00100000, 0x00100000
TEB, PEB, GDT, DATA, DATA_SIZE = 0x00300000, 0x00301000, 0x00302000, 0x00303000, 0x0000D000
HEAP, HEAP_SIZE = 0x01000000, 0x00100000
STUBS, STUB_SLOT = 0x70000000, 16
CALLBACK_RETURN = STUBS  # emulated code called by a stub returns here

USAGE = (b"plovark.exe param1 param2 ...\n", b"\n", b"Command line parameters:\n",
         b"-help   Get help\n", b"\nPress A Key...\n")
OUTPUT = tuple(line.replace(b"\n", b"\r\n") for line in USAGE)
FILE_BUFFER = 4096


@dataclass
class Script:
    """What the console and the runtime do in one run."""
    records: list
    console: bool = True  # standard output is a console (else a file)
    create_fails: bool = False
    mode_fails: bool = False
    read_fails_at: int = -1  # index of the ReadConsoleInputA call that fails
    read_failure: str = "false"  # "false": returns FALSE; "zero": TRUE with no record read
    saved_mode: int = 0x1F7
    argv: tuple = ("plovark.exe",)
    base: int = 0  # load address; 0 for the image's own base


@dataclass
class Run:
    script: Script
    uc: object = None
    events: list = field(default_factory=list)
    stubs: dict = field(default_factory=dict)
    data_top: int = DATA
    heap_top: int = HEAP
    onexit: list = field(default_factory=list)
    pending: bytearray = field(default_factory=bytearray)  # standard output's buffer
    reads: int = 0
    image_base: int = 0
    stdout: int = 0  # the FILE standard output is
    calls: list = field(default_factory=list)  # every stub call with its arguments


class Ended(Exception):
    """The emulated process is over: it exited, hung or faulted."""


# --- records -----------------------------------------------------------------------------

def record(event_type, payload):
    """An INPUT_RECORD: WORD EventType, two bytes of padding (filled, not part of it), the
    16-byte event union."""
    return struct.pack("<HH16s", event_type, 0xA5A5, payload)


def key_event(scan, char=0, state=0, down=1, high_byte=0):
    """KEY_EVENT_RECORD: bKeyDown, wRepeatCount, wVirtualKeyCode, wVirtualScanCode, uChar (the
    A function's byte, then the union's other byte), dwControlKeyState."""
    return struct.pack("<IHHHBBI", down, 1, 0x41, scan, char, high_byte, state)


def key(scan, char=0, state=0, down=1, high_byte=0):
    return record(KEY_EVENT, key_event(scan, char, state, down, high_byte))


SENTINEL = key(0x2C, ord("z"))  # follows a record that must be passed over
SENTINEL_CODE = ord("z")


# --- the image ---------------------------------------------------------------------------

def load_image(path, base):
    """The PE32 image as mapped at base (relocated when that is not its own base), with its
    entry point, imports and thread-local storage directory."""
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY[name] for name in (
        "IMAGE_DIRECTORY_ENTRY_IMPORT", "IMAGE_DIRECTORY_ENTRY_BASERELOC",
        "IMAGE_DIRECTORY_ENTRY_TLS")])
    if pe.FILE_HEADER.Machine != 0x14C or pe.OPTIONAL_HEADER.Magic != 0x10B:
        raise SystemExit(f"FAIL: {path} is not a PE32 i386 image")
    own_base = pe.OPTIONAL_HEADER.ImageBase
    base = base or own_base
    image = bytearray(pe.get_memory_mapped_image())
    image += bytes(-len(image) % 0x1000)
    for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", []):
        for entry in block.entries:
            if entry.type == 3:  # IMAGE_REL_BASED_HIGHLOW
                value = struct.unpack_from("<I", image, entry.rva)[0]
                struct.pack_into("<I", image, entry.rva, (value + base - own_base) & 0xFFFFFFFF)
            elif entry.type != 0:  # 0 pads a block
                raise SystemExit(f"FAIL: relocation type {entry.type} is not modelled")
    imports = [(dll.dll.decode(), imp.name.decode(), imp.address - own_base)
               for dll in pe.DIRECTORY_ENTRY_IMPORT for imp in dll.imports]
    tls_rva = pe.OPTIONAL_HEADER.DATA_DIRECTORY[9].VirtualAddress
    tls = struct.unpack_from("<6I", image, tls_rva) if tls_rva else None
    return {"image": image, "base": base, "entry": base + pe.OPTIONAL_HEADER.AddressOfEntryPoint,
            "imports": imports, "tls": tls}


# --- the emulated process ----------------------------------------------------------------

def read32(run, address):
    return struct.unpack("<I", run.uc.mem_read(address, 4))[0]


def write32(run, address, value):
    run.uc.mem_write(address, struct.pack("<I", value & 0xFFFFFFFF))


def cstring(run, address):
    text = bytearray()
    while address and (byte := run.uc.mem_read(address + len(text), 1)[0]):
        text.append(byte)
    return bytes(text)


def signed(value):
    return value - (1 << 32) if value & 0x80000000 else value


def allocate(run, size, data=b""):
    """Process data the stubs hand out (argument vector, environment, _iob ...)."""
    address = run.data_top
    run.data_top += (size + 15) & ~15
    if run.data_top > DATA + DATA_SIZE:
        raise Ended("the stubs' data area is full")
    run.uc.mem_write(address, data)
    return address


def segment(base, limit, access, flags):
    return struct.pack("<HHBBBB", limit & 0xFFFF, base & 0xFFFF, (base >> 16) & 0xFF, access,
                       ((limit >> 16) & 0xF) | (flags << 4), base >> 24)


def start_process(run, loaded):
    uc = run.uc = Uc(UC_ARCH_X86, UC_MODE_32)
    run.image_base = loaded["base"]
    uc.mem_map(loaded["base"], len(loaded["image"]))
    uc.mem_write(loaded["base"], bytes(loaded["image"]))
    uc.mem_map(STACK, STACK_SIZE)
    uc.mem_map(TEB, GDT + 0x1000 + DATA_SIZE - TEB)
    uc.mem_map(HEAP, HEAP_SIZE)
    uc.mem_map(STUBS, 0x1000)
    uc.mem_write(STUBS, b"\xC3" * 0x1000)  # never executed: a stop hook answers each call
    uc.hook_add(UC_HOOK_CODE, lambda uc, *_: uc.emu_stop(), begin=STUBS, end=STUBS + 0xFFF)

    # Flat 32-bit stack segment, and fs on the thread environment block.
    uc.mem_write(GDT + 8, segment(0, 0xFFFFF, 0x92, 0xC))
    uc.mem_write(GDT + 16, segment(TEB, 0xFFF, 0x92, 0x4))
    uc.reg_write(UC_X86_REG_GDTR, (0, GDT, 0x1F, 0))
    uc.reg_write(UC_X86_REG_SS, 8)
    uc.reg_write(UC_X86_REG_FS, 16)
    stack_top = STACK + STACK_SIZE - 0x100
    uc.reg_write(UC_X86_REG_ESP, stack_top)
    # NT_TIB: exception list, stack base and limit, self; then the TLS array and the PEB.
    uc.mem_write(TEB, struct.pack("<3I", 0xFFFFFFFF, stack_top, STACK))
    write32(run, TEB + 0x18, TEB)
    write32(run, TEB + 0x20, 0x100)  # process id
    write32(run, TEB + 0x24, 0x104)  # thread id
    write32(run, TEB + 0x30, PEB)
    write32(run, PEB + 8, loaded["base"])  # PEB.ImageBaseAddress

    for number, (dll, name, iat_rva) in enumerate(loaded["imports"], start=1):
        address = data_import(run, name)
        if address is None:
            address = STUBS + number * STUB_SLOT
            run.stubs[address] = (dll, name)
        write32(run, loaded["base"] + iat_rva, address)

    if loaded["tls"]:
        start, end, index_address, callbacks, zero_fill, _ = loaded["tls"]
        block = allocate(run, end - start + zero_fill,
                         bytes(uc.mem_read(start, end - start)) if end > start else b"")
        write32(run, TEB + 0x2C, allocate(run, 4, struct.pack("<I", block)))
        write32(run, index_address, 0)
        while callbacks and (callback := read32(run, callbacks)):
            call_emulated(run, callback, [loaded["base"], 1, 0])  # DLL_PROCESS_ATTACH
            callbacks += 4


def data_import(run, name):
    """The address a data import's IAT slot holds, or None for a function."""
    if name == "_iob":  # stdin, stdout, stderr: three 32-byte FILE structures
        iob = allocate(run, 96)
        run.stdout = iob + 32
        return iob
    if name == "__initenv":
        return allocate(run, 4)
    return None


def execute(run, address, stop):
    """Runs emulated code from address until it reaches stop, answering stub calls."""
    eip = address
    while True:
        try:
            # A wall-clock limit per stretch between calls out, so that a loop is reported.
            run.uc.emu_start(eip, stop, timeout=STRETCH_TIMEOUT_US)
        except UcError as error:
            raise Ended(f"emulation fault at {run.uc.reg_read(UC_X86_REG_EIP):#x}: {error}")
        eip = run.uc.reg_read(UC_X86_REG_EIP)
        if eip == stop:
            return
        if eip not in run.stubs:
            raise Ended(f"stopped at {eip:#x}, neither a stub nor the return address "
                        f"(or {STRETCH_TIMEOUT_US // 1000000} s without a call out: a loop?)")
        answer_stub(run, eip)
        eip = run.uc.reg_read(UC_X86_REG_EIP)


def call_emulated(run, function, args):
    """Calls emulated code from a stub (start-up callbacks, _initterm, exit handlers)."""
    esp = run.uc.reg_read(UC_X86_REG_ESP)
    frame = struct.pack(f"<{len(args) + 1}I", CALLBACK_RETURN, *args)
    run.uc.mem_write(esp - len(frame), frame)
    run.uc.reg_write(UC_X86_REG_ESP, esp - len(frame))
    execute(run, function, CALLBACK_RETURN)
    result = run.uc.reg_read(UC_X86_REG_EAX)
    run.uc.reg_write(UC_X86_REG_ESP, esp)  # whether the callee popped its arguments or not
    return result


def answer_stub(run, address):
    """Calls the stub with the arguments on the stack, then returns as the function would:
    KERNEL32's are stdcall (the callee pops its arguments), msvcrt's cdecl (the caller does)."""
    dll, name = run.stubs[address]
    function = STUB_FUNCTIONS.get(dll.upper(), {}).get(name)
    if function is None:
        raise Ended(f"called {dll}!{name}, which is not modelled")
    count = function.__code__.co_argcount - 1  # the stub's parameters after run
    esp = run.uc.reg_read(UC_X86_REG_ESP)
    return_address, *args = struct.unpack(f"<{count + 1}I", run.uc.mem_read(esp, 4 * count + 4))
    run.calls.append(f"{name}({', '.join(f'{arg:#x}' for arg in args)})")
    result = function(run, *args)
    run.uc.reg_write(UC_X86_REG_EAX, (result or 0) & 0xFFFFFFFF)
    run.uc.reg_write(UC_X86_REG_ESP, esp + 4 + (4 * count if dll.upper() == "KERNEL32.DLL" else 0))
    run.uc.reg_write(UC_X86_REG_EIP, return_address)


def run_exe(loaded, script):
    """Runs the exe once; returns the run, with the events observed."""
    run = Run(script)
    try:
        start_process(run, loaded)
        call_emulated(run, loaded["entry"], [])
        # Returning from the entry point ends the process with its result.
        run.events.append(("end", signed(run.uc.reg_read(UC_X86_REG_EAX))))
    except Ended as ended:
        if str(ended):
            run.events.append(("stopped", str(ended)))
    return run


# --- the runtime: standard output, start-up and exit -------------------------------------

def write_stdout(run, text):
    """Text mode: "\\n" leaves as CR LF. A console gets each call's text before it returns;
    a file gets it when the 4096-byte buffer is full, flushed or closed at exit."""
    run.pending += text.replace(b"\n", b"\r\n")
    while len(run.pending) >= FILE_BUFFER or (run.script.console and run.pending):
        size = len(run.pending) if run.script.console else FILE_BUFFER
        run.events.append(("out", bytes(run.pending[:size])))
        del run.pending[:size]


def flush_stdout(run):
    if run.pending:
        run.events.append(("out", bytes(run.pending)))
        run.pending.clear()


def crt_exit(run, status):
    """exit: the registered handlers, last first; the streams flushed; the process ended."""
    run.events.append(("exit", signed(status)))
    while run.onexit:
        call_emulated(run, run.onexit.pop(), [])
    flush_stdout(run)
    run.events.append(("end", signed(status)))
    raise Ended("")


def crt_printf(run, format_address):
    text = cstring(run, format_address)
    if b"%" in text.replace(b"%%", b""):
        raise Ended(f"printf with a conversion, not modelled: {text!r}")
    write_stdout(run, text.replace(b"%%", b"%"))
    return len(text)


def crt_fflush(run, stream):
    if stream in (0, run.stdout):
        flush_stdout(run)
    return 0


def crt_getmainargs(run, argc, argv, envp, _wildcard, _startinfo):
    def vector(strings):
        pointers = [allocate(run, len(text) + 1, text.encode() + b"\0") for text in strings]
        return allocate(run, 4 * len(pointers) + 4, struct.pack(f"<{len(pointers) + 1}I",
                                                                *pointers, 0))
    write32(run, argc, len(run.script.argv))
    write32(run, argv, vector(run.script.argv))
    write32(run, envp, vector(["PATH=C:\\Windows\\system32", "TERM=dumb"]))
    return 0


def crt_acmdln(run):
    line = " ".join(f'"{arg}"' if " " in arg else arg for arg in run.script.argv)
    return allocate(run, 4, struct.pack("<I", allocate(run, len(line) + 1, line.encode() + b"\0")))


def crt_initterm(run, begin, end):
    for pointer in range(begin, end, 4):
        if function := read32(run, pointer):
            call_emulated(run, function, [])


def crt_onexit(run, function):
    run.onexit.append(function)
    return function


def crt_malloc(run, size):
    address = run.heap_top
    run.heap_top += (size + 15) & ~15
    return address if run.heap_top <= HEAP + HEAP_SIZE else 0


def crt_memcpy(run, target, source, size):
    run.uc.mem_write(target, bytes(run.uc.mem_read(source, size)))
    return target


# --- the console -------------------------------------------------------------------------

def create_file(run, name, access, share, security, disposition, flags, template):
    run.events.append(("CreateFileA", cstring(run, name), access, share, security, disposition,
                       flags, template))
    if run.script.create_fails or cstring(run, name) != b"CONIN$":
        return INVALID_HANDLE_VALUE
    return CONSOLE


def get_console_mode(run, handle, mode):
    run.events.append(("GetConsoleMode", handle))
    if handle != CONSOLE or run.script.mode_fails or not mode:
        return 0
    write32(run, mode, run.script.saved_mode)
    return 1


def set_console_mode(run, handle, mode):
    run.events.append(("SetConsoleMode", handle, mode))
    return handle == CONSOLE


def read_console_input(run, handle, buffer, length, count):
    """Gives the script's next record. Its failure leaves a key press in the outputs, which
    the caller must not take."""
    run.events.append(("ReadConsoleInputA", handle, length))
    index, run.reads = run.reads, run.reads + 1
    if handle != CONSOLE or not buffer or not count or length < 1:
        return 0
    if index == run.script.read_fails_at:
        if run.script.read_failure == "zero":
            write32(run, count, 0)
            return 1
        run.uc.mem_write(buffer, key(0x21, ord("f")))
        write32(run, count, 1)
        return 0
    if index >= len(run.script.records):
        run.events.append(("blocked", "read past the last record"))
        raise Ended("")
    run.uc.mem_write(buffer, run.script.records[index])
    write32(run, count, 1)
    return 1


def close_handle(run, handle):
    run.events.append(("CloseHandle", handle))
    return 1


def exit_process(run, status):
    """Not imported by today's start-up, which ends through exit; no handlers run."""
    run.events.append(("end", signed(status)))
    raise Ended("")


def startup_info(run, info):
    run.uc.mem_write(info, struct.pack("<I", 68) + bytes(64))


def image_handle(run, name):
    return run.image_base if name == 0 else 0  # no other module is loaded


# The stubs by DLL and name; each takes the run and then the function's own parameters.
STUB_FUNCTIONS = {
    "KERNEL32.DLL": {
        "CreateFileA": create_file,
        "GetConsoleMode": get_console_mode,
        "SetConsoleMode": set_console_mode,
        "ReadConsoleInputA": read_console_input,
        "CloseHandle": close_handle,
        "ExitProcess": exit_process,
        "GetStartupInfoA": startup_info,
        "GetModuleHandleA": image_handle,
        "SetUnhandledExceptionFilter": lambda run, filter_: 0,  # no filter was set before
        "InitializeCriticalSection": lambda run, section: 0,  # one thread: nothing to lock
    },
    "MSVCRT.DLL": {
        "__getmainargs": crt_getmainargs,
        "__p__acmdln": crt_acmdln,
        "__p__fmode": lambda run: allocate(run, 4),
        "__p__commode": lambda run: allocate(run, 4),
        "__set_app_type": lambda run, kind: 0,
        "_initterm": crt_initterm,
        "_onexit": crt_onexit,
        "exit": crt_exit,
        "printf": crt_printf,
        "fflush": crt_fflush,
        "malloc": crt_malloc,
        "memcpy": crt_memcpy,
        "strlen": lambda run, text: len(cstring(run, text)),
    },
}


# --- what a run must show ----------------------------------------------------------------

def expected_events(script, code, reads):
    """The observable run: output, console calls in order, exit, flush, close."""
    create = ("CreateFileA", b"CONIN$", GENERIC_READ_WRITE, FILE_SHARE_READ_WRITE, 0,
              OPEN_EXISTING, 0, 0)
    events = [("out", line) for line in OUTPUT] if script.console else []
    events.append(create)
    if not script.create_fails:
        events += [("GetConsoleMode", CONSOLE), ("SetConsoleMode", CONSOLE, 0)]
        events += [("ReadConsoleInputA", CONSOLE, 1)] * reads
        if not script.mode_fails:
            events.append(("SetConsoleMode", CONSOLE, script.saved_mode))
    events.append(("exit", code))
    if not script.console:
        events.append(("out", b"".join(OUTPUT)))
    if not script.create_fails:
        events.append(("CloseHandle", CONSOLE))
    events.append(("end", code))
    return events


def read_key_cases(path):
    """The rows of both key tables and the single key presses of the shared case file."""
    def code(text):
        return None if text == "-" else int(text, 0)
    normal, enhanced, presses, releases = [], [], [], []
    with open(path, encoding="utf-8") as file:
        lines = file.readlines()
    for line in lines:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        kind, scan = words[0], int(words[1], 0)
        if kind in ("normal", "enhanced"):
            row = (scan, [code(word) for word in words[2:6]], " ".join(words[6:]))
            (normal if kind == "normal" else enhanced).append(row)
        elif kind == "press":
            state = sum(FLAGS[flag] for flag in words[2].split("+"))
            presses.append((scan, state, code(words[3]), " ".join(words[4:])))
        elif kind == "release":  # the terminal report in words[4] is the POSIX tests' part
            state = sum(FLAGS[flag] for flag in words[2].split("+"))
            releases.append((scan, state, int(words[3], 0), " ".join(words[5:])))
        else:
            raise SystemExit(f"FAIL: {path}: cannot read {line!r}")
    if [row[0] for row in normal] != list(range(89)) or len(enhanced) != 12:
        raise SystemExit(f"FAIL: {path} lacks rows of the key tables")
    return normal, enhanced, presses, releases


def key_cases(path):
    """(name, script, code, reads): a key press is the first record; when it yields no code
    the sentinel after it must decide."""
    normal, enhanced, presses, releases = read_key_cases(path)
    cases = []

    def press(name, record_, code):
        console = len(cases) % 2 == 0  # half the cases with standard output to a file
        name += "" if console else ", stdout to a file"
        if code is None:
            cases.append((name, Script([record_, SENTINEL], console), SENTINEL_CODE, 2))
        else:
            cases.append((name, Script([record_], console), code, 1))

    for rows, flag in ((normal, 0), (enhanced, ENHANCED)):
        for scan, codes, name in rows:
            for column, states in enumerate(COLUMN_STATES):
                for state in states:
                    press(f"{name} (scan {scan:#04x}, state {state | flag:#x})",
                          key(scan, 0, state | flag), codes[column])
    for scan, state, code, name in presses:
        press(name, key(scan, 0, state), code)
    for scan, state, char, name in releases:
        press(f"release of {name}", key(scan, char, state, down=0), None)
    # Every mix of the five modifier flags on keys whose columns differ: alt, then ctrl, then
    # shift decide.
    for (scan, codes, name), flag in ((enhanced[0], ENHANCED), (enhanced[1], ENHANCED),
                                      (normal[0x48], 0)):
        for state in range(32):  # RIGHT_ALT .. SHIFT, with lock states that must not count
            column = (3 if state & (LEFT_ALT | RIGHT_ALT) else 2 if state & (LEFT_CTRL | RIGHT_CTRL)
                      else 1 if state & SHIFT else 0)
            state |= flag | (0, NUMLOCK, CAPSLOCK | SCROLLLOCK, NUMLOCK | CAPSLOCK)[state % 4]
            press(f"{name} with flags {state:#x}", key(scan, 0, state), codes[column])
    # Character bytes are taken as unsigned, whatever key and modifiers carry them; the other
    # byte of the character union is not part of it.
    carriers = [(0x1E, 0), (0x48, ENHANCED | LEFT_ALT), (0x3B, LEFT_CTRL), (0x57, SHIFT),
                (0x2B, RIGHT_ALT | RIGHT_CTRL), (0x1D, ENHANCED | RIGHT_CTRL), (0x100, CAPSLOCK)]
    for char in range(1, 256):
        scan, state = carriers[char % len(carriers)]
        press(f"character byte {char}", key(scan, char, state, high_byte=char ^ 0xFF), char)
    press("key down as 0x100", key(0x10, ord("q"), down=0x100), ord("q"))
    press("key down as 0x80000000", key(0x10, ord("Q"), SHIFT, down=0x80000000), ord("Q"))
    return cases


def skipped_records():
    """Records that must be passed over; the union of each looks like a key press with a
    character, so only the event type or bKeyDown can tell."""
    looks_like_a = key_event(0x1E, ord("a"))
    return [
        ("release of A", key(0x1E, ord("a"), down=0)),
        ("release of F1", key(0x3B, 0, down=0)),
        ("release of Up", key(0x48, 0, ENHANCED, down=0)),
        ("release of Ctrl+C", key(0x2E, 3, LEFT_CTRL, down=0)),
        ("focus event", record(FOCUS_EVENT, looks_like_a)),
        ("mouse event", record(MOUSE_EVENT, looks_like_a)),
        ("menu event", record(MENU_EVENT, looks_like_a)),
        ("buffer size event", record(WINDOW_BUFFER_SIZE_EVENT, looks_like_a)),
        ("event type 0", record(0, looks_like_a)),
        ("event type 3", record(3, looks_like_a)),
        ("event type 0x20", record(0x20, looks_like_a)),
        ("event type 0x101", record(0x101, looks_like_a)),
        ("event type 0x8001", record(0x8001, looks_like_a)),
    ]


def sequence_cases():
    """Records passed over, failure points and argument lists, in both output kinds."""
    skipped = skipped_records()
    chain = [record_ for _, record_ in skipped]
    cases = []
    for console in (True, False):
        kind = "console" if console else "file"
        for name, record_ in skipped:
            cases.append((f"{name} passed over ({kind})",
                          Script([record_, SENTINEL], console), SENTINEL_CODE, 2))
        cases += [
            (f"every kind passed over in a row ({kind})",
             Script(chain + [key(0x01, 27)], console), 27, len(chain) + 1),
            (f"no console ({kind})", Script([key(0x1E, ord("a"))], console, create_fails=True),
             -1, 0),
            (f"mode not read: no restore ({kind})",
             Script([key(0x1E, ord("a"))], console, mode_fails=True), ord("a"), 1),
            (f"saved mode 0x87 set back ({kind})",
             Script([key(0x2E, 3, LEFT_CTRL)], console, saved_mode=0x87), 3, 1),
            (f"saved mode 0xFFFFFFFF set back ({kind})",
             Script([key(0x1C, 13)], console, saved_mode=0xFFFFFFFF), 13, 1),
            (f"Ctrl+C is a key ({kind})", Script([key(0x2E, 3, LEFT_CTRL)], console), 3, 1),
        ]
        for failure in ("false", "zero"):
            for at in (0, 1, 3):
                records = chain[:at] + [key(0x1E, ord("a")), key(0x30, ord("b"))]
                cases.append((f"read {failure} at record {at} ({kind})",
                              Script(records, console, read_fails_at=at, read_failure=failure),
                              -1, at + 1))
            cases.append((f"read {failure}, mode not read ({kind})",
                          Script([key(0x1E, ord("a"))], console, mode_fails=True,
                                 read_fails_at=0, read_failure=failure), -1, 1))
        for argv in ((), ("plovark.exe", "-help"), ("plovark.exe", "a", "b c", "-help", "--"),
                     ("C:\\tools\\plovark.exe",) + tuple(f"arg{n}" for n in range(40)),
                     ("plovark.exe", "x" * 3000)):
            cases.append((f"arguments {' '.join(argv)[:50]!r} ({kind})",
                          Script([key(0x3F, 0)], console, argv=argv), 0, 1))
        for base in (0x10000000, 0x00800000):
            cases.append((f"loaded at {base:#x} ({kind})",
                          Script([key(0x48, 0, ENHANCED), key(0x1E, 0)], console, base=base),
                          224, 1))
    return cases


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    exe, case_file = sys.argv[1], sys.argv[2]
    try:
        open(exe, "rb").close()
    except OSError as error:
        print(f"SKIPPED: plovark.exe is not run under emulation: cannot open {exe} ({error}). "
              "Build it: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake"
              " && cmake --build build-windows (scripts/run-tests does).")
        return SKIPPED
    started = time.monotonic()
    images = {}
    cases = key_cases(case_file) + sequence_cases()
    failed = 0
    for name, script, code, reads in cases:
        if script.base not in images:
            images[script.base] = load_image(exe, script.base)
        run = run_exe(images[script.base], script)
        events, expected = run.events, expected_events(script, code, reads)
        if events != expected:
            failed += 1
            if failed <= 20:
                print(f"FAIL: {name}\n    calls: {' '.join(run.calls)}")
                for line in range(max(len(events), len(expected))):
                    got = events[line] if line < len(events) else "-"
                    want = expected[line] if line < len(expected) else "-"
                    print(f"    {'  ' if got == want else '! '}got {got}   want {want}")
    print(f"emulate_exe: {len(cases)} runs of {exe} in {time.monotonic() - started:.1f} s")
    print(f"{len(cases) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
