#!/usr/bin/env python3
"""Checks a cross-built plovark from its headers alone, with nothing but Python:

    check_cross_binary.py macho x86_64|aarch64 FILE a 64-bit Mach-O executable for that CPU (not a
                                                     universal file) whose only library is libSystem
    check_cross_binary.py static-elf CPU FILE       an ELF executable for that CPU (x86_64,
                                                     aarch64, ppc64: big-endian, ELFv2; arm: 32-bit,
                                                     hard-float) with no interpreter and no dynamic
                                                     section: linked statically

Prints what it found and exits 0, or says what is wrong and exits 1."""
import struct
import sys

MACHO_MAGIC_64 = 0xFEEDFACF
MACHO_CPU = {"x86_64": 0x01000007, "aarch64": 0x0100000C}  # Apple calls aarch64 arm64
MH_EXECUTE = 2
LC_REQ_DYLD = 0x80000000
# Every load command that names a library the loader must find.
LC_LIBRARIES = {
    0x0C: "LC_LOAD_DYLIB",
    0x18 | LC_REQ_DYLD: "LC_LOAD_WEAK_DYLIB",
    0x1F | LC_REQ_DYLD: "LC_REEXPORT_DYLIB",
    0x20: "LC_LAZY_LOAD_DYLIB",
    0x23 | LC_REQ_DYLD: "LC_LOAD_UPWARD_DYLIB",
}
LC_MAIN = 0x28 | LC_REQ_DYLD
LIB_SYSTEM = "/usr/lib/libSystem.B.dylib"

# Each CPU's ELF form: class (1: 32-bit, 2: 64-bit), byte order (1: little, 2: big), e_machine,
# and the bits of e_flags its ABI needs (mask, value).
ELF_MACHINE = {
    "x86_64": (2, 1, 62, (0, 0)),
    "aarch64": (2, 1, 183, (0, 0)),
    "ppc64": (2, 2, 21, (0x3, 2)),  # the ELFv2 ABI, the only one musl has for 64-bit PowerPC
    "arm": (1, 1, 40, (0x400, 0x400)),  # EF_ARM_ABI_FLOAT_HARD: floats in VFP registers
}
ET_EXEC, ET_DYN = 2, 3
PT_DYNAMIC, PT_INTERP = 2, 3


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def check_macho(cpu, data):
    if len(data) < 32:
        fail("too short for a Mach-O header")
    magic, cputype, _, filetype, ncmds, sizeofcmds = struct.unpack_from("<IiiIII", data)
    if magic != MACHO_MAGIC_64:
        fail(f"magic {magic:#x}, not a 64-bit little-endian Mach-O ({MACHO_MAGIC_64:#x})")
    if cputype != MACHO_CPU[cpu]:
        fail(f"CPU type {cputype:#x}, not {cpu} ({MACHO_CPU[cpu]:#x})")
    if filetype != MH_EXECUTE:
        fail(f"file type {filetype}, not an executable ({MH_EXECUTE})")
    libraries, has_main, offset = [], False, 32
    for _ in range(ncmds):
        cmd, cmdsize = struct.unpack_from("<II", data, offset)
        if cmdsize < 8 or offset + cmdsize > 32 + sizeofcmds:
            fail(f"load command {cmd:#x} at {offset} runs past the load commands")
        if cmd in LC_LIBRARIES:
            (name_offset,) = struct.unpack_from("<I", data, offset + 8)
            name = data[offset + name_offset:offset + cmdsize].split(b"\0", 1)[0].decode()
            libraries.append((LC_LIBRARIES[cmd], name))
        has_main |= cmd == LC_MAIN
        offset += cmdsize
    if not has_main:
        fail("no LC_MAIN: no entry point")
    if libraries != [("LC_LOAD_DYLIB", LIB_SYSTEM)]:
        fail(f"libraries {libraries}, not {LIB_SYSTEM} alone")
    print(f"Mach-O executable, {cpu}, {ncmds} load commands, imports {LIB_SYSTEM} only")


def check_static_elf(cpu, data):
    elf_class, byte_order, machine, (flags_mask, flags_value) = ELF_MACHINE[cpu]
    if data[:4] != b"\x7fELF" or len(data) < 52:
        fail("not an ELF file")
    if (data[4], data[5]) != (elf_class, byte_order):
        fail(f"ELF class {data[4]} and byte order {data[5]}, not {cpu}'s {elf_class} and {byte_order}")
    order = "<" if byte_order == 1 else ">"
    e_type, e_machine = struct.unpack_from(order + "HH", data, 16)
    if e_machine != machine:
        fail(f"machine {e_machine}, not {cpu} ({machine})")
    if e_type not in (ET_EXEC, ET_DYN):
        fail(f"ELF type {e_type}, not an executable")
    if elf_class == 2:
        (e_phoff,) = struct.unpack_from(order + "Q", data, 32)
        (e_flags,) = struct.unpack_from(order + "I", data, 48)
        e_phentsize, e_phnum = struct.unpack_from(order + "HH", data, 54)
    else:
        (e_phoff, _, e_flags) = struct.unpack_from(order + "III", data, 28)
        e_phentsize, e_phnum = struct.unpack_from(order + "HH", data, 42)
    if e_flags & flags_mask != flags_value:
        fail(f"ELF flags {e_flags:#x}, not {cpu}'s ABI ({flags_value:#x} in {flags_mask:#x})")
    types = [struct.unpack_from(order + "I", data, e_phoff + i * e_phentsize)[0] for i in range(e_phnum)]
    if PT_INTERP in types:
        fail("it names a program interpreter: linked dynamically")
    if PT_DYNAMIC in types:
        fail("it has a dynamic section: it needs a loader's relocations or libraries")
    print(f"ELF executable, {cpu}, {e_phnum} program headers, linked statically")


def main():
    checks = {"macho": (check_macho, MACHO_CPU), "static-elf": (check_static_elf, ELF_MACHINE)}
    if len(sys.argv) != 4 or sys.argv[1] not in checks or sys.argv[2] not in checks[sys.argv[1]][1]:
        fail(f"usage: {sys.argv[0]} macho {'|'.join(MACHO_CPU)} FILE | static-elf {'|'.join(ELF_MACHINE)} FILE")
    check, _ = checks[sys.argv[1]]
    try:
        with open(sys.argv[3], "rb") as binary:
            data = binary.read()
    except OSError as error:
        fail(f"cannot read {sys.argv[3]}: {error.strerror}")
    print(f"{sys.argv[3]}: ", end="")
    check(sys.argv[2], data)


if __name__ == "__main__":
    main()
