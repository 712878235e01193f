# Cross build for 32-bit Arm Linux with hardware floating point on musl with zig, linked
# statically: the Raspberry Pi's release. ARMv6 (the first Pi's and the Pi Zero's ARM1176), so
# that one binary runs on every Pi; later Arm CPUs run ARMv6 code too.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZIG_TARGET arm-linux-musleabihf)
set(ZIG_CPU_FLAGS -mcpu=arm1176jzf_s)
include(${CMAKE_CURRENT_LIST_DIR}/zig-linux-musl-static.cmake)
