# Cross build for x86_64 Linux on musl with zig (cmake/zig.cmake), linked statically: the binary
# runs here, and the end-to-end suite runs against it.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig-linux-musl-static.cmake)
