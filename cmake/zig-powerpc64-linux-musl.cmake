# Cross build for 64-bit big-endian PowerPC Linux on musl with zig, linked statically: a CPU of
# the other byte order, with an unsigned char and another 64-bit ABI (ELFv2), which the
# end-to-end suite runs against under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64)
set(ZIG_TARGET powerpc64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig-linux-musl-static.cmake)
