# Cross build for 64-bit Arm Linux on musl with zig, linked statically: the end-to-end suite runs
# against it under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZIG_TARGET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig-linux-musl-static.cmake)
