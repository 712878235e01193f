# What every static musl Linux build with zig shares, included by the cmake/zig-<cpu>-linux-musl*.cmake
# files after they set ZIG_TARGET: linked statically, with nothing but POSIX.1-2008 declared, so
# that no GNU extension can slip into the program.
set(CMAKE_SYSTEM_NAME Linux)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_CXX_FLAGS_INIT "-U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L ${ZIG_CPU_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
