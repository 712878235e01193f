#!/bin/sh
# Writes WRAPPER, a program that runs PROGRAM, built for another CPU, under qemu-user
# (qemu-CPU-static, Debian's qemu-user-static), for the tests that start a program by its path.
# exec keeps the process its starter made: qemu is the program's process, with its pid, its
# terminal and its process group.
#   qemu_program.sh CPU PROGRAM WRAPPER [MODEL]
# CPU as qemu names it (aarch64, ppc64, arm); MODEL one of its -cpu models (qemu-CPU-static -cpu
# help), the CPU emulated; without it, qemu's most capable one.
set -eu
usage="usage: qemu_program.sh CPU PROGRAM WRAPPER [MODEL]"
cpu=${1:?$usage}
program=${2:?$usage}
wrapper=${3:?$usage}
model=${4:+-cpu $4}
qemu=$(command -v "qemu-$cpu-static") ||
    { echo "FAIL: no qemu-$cpu-static to run $program (apt-get install qemu-user-static; scripts/run-tests does)"; exit 1; }
case $program in /*) ;; *) program=$PWD/$program ;; esac
printf '#!/bin/sh\nexec "%s" %s "%s" "$@"\n' "$qemu" "$model" "$program" >"$wrapper"
chmod +x "$wrapper"
