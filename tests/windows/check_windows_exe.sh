#!/usr/bin/env bash
# Checks the cross-built plovark.exe: a PE32 i386 console program that imports only Windows'
# own DLLs, the console input functions and the C runtime's printf among its imports, with 0 as
# its header's time stamp, the one the link writes (cmake/mingw-i686.cmake), so that two builds
# of one commit are the same bytes and the zip can carry the exe as linked.
set -u
exe=${1:?usage: check_windows_exe.sh plovark.exe}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Without the exe or the tool there is nothing to check: say so loudly and exit 77, which ctest
# reports as skipped (scripts/run-tests, which builds the exe first, fails on any skip).
[ -f "$exe" ] || { echo "NOT CHECKED: $exe is missing; scripts/run-tests builds it, or: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake && cmake --build build-windows"; exit 77; }
command -v "$objdump" >/dev/null || { echo "NOT CHECKED: $objdump not found (apt-get install binutils-mingw-w64-i686)"; exit 77; }

headers=$("$objdump" -p "$exe") || { echo "FAIL: $objdump cannot read $exe"; exit 1; }
grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE32 i386 image"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "not a PE32 (32-bit) optional header"
grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$headers" || fail "not a console subsystem program"

# The COFF header's TimeDateStamp: 8 bytes after the PE signature, whose offset is at 0x3c.
pe_offset=$(od -An -tu4 --endian=little -j60 -N4 "$exe" | tr -d ' ')
stamp=$(od -An -tu4 --endian=little -j$((pe_offset + 8)) -N4 "$exe" | tr -d ' ')
[ "$stamp" = 0 ] ||
    fail "its header's time stamp is $stamp, not 0: the link wrote its own time (--no-insert-timestamp missing), so two builds differ"

dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$dlls" ] || fail "no imports found"
while read -r dll; do
    [ -z "$dll" ] && continue
    grep -Eiq '^(kernel32\.dll|msvcrt\.dll|api-ms-win-crt-[a-z0-9-]+\.dll)$' <<<"$dll" ||
        fail "imports $dll, which a clean Windows does not have"
done <<<"$dlls"

imports=$(awk '/DLL Name:/ {dll=$3} /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[A-Za-z_]/ {print dll, $3}' <<<"$headers")
for function in CreateFileA GetConsoleMode SetConsoleMode ReadConsoleInputA CloseHandle; do
    grep -Eiq "^kernel32\.dll $function\$" <<<"$imports" || fail "does not import $function from KERNEL32.dll"
done
grep -Eiq '^(msvcrt\.dll|api-ms-win-crt-stdio-[a-z0-9-]+\.dll) (printf|__stdio_common_vfprintf)$' <<<"$imports" ||
    fail "does not take printf from the system C runtime"

echo "$exe: $(wc -c <"$exe") bytes; imports: $(tr '\n' ' ' <<<"$dlls")"
[ $failed -eq 0 ] && echo "PASS: $exe is a PE32 i386 console program importing only Windows' own DLLs"
exit $failed
