# Cross build for x86_64 Linux on musl with zig (cmake/zig.cmake), linked statically: the binary
# runs here, and the end-to-end suite runs against it. With nothing but POSIX.1-2008 declared,
# so that no GNU extension can slip into the program.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_CXX_FLAGS_INIT "-U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
