# The toolchain of every cross build with zig 0.11.0 (scripts/install-zig), the presets that
# inherit "zig" in CMakePresets.json: ZIG_TARGET is zig's target (the preset's name), PLOVARK_CPU
# the CPU as the tests name it, ZIG_CPU zig's -mcpu when the target's default CPU is not the one.
# ZIG names the zig binary, as a CMake variable or in the environment. CMake wants one program
# per tool, so each is a small wrapper around `zig c++ -target <target>` (and zig cc, ar and
# ranlib), written beside zig in its cache. Options for zig's linker go as -Wl,-wrap,X (not
# --wrap).
if(NOT ZIG)
    set(ZIG "$ENV{ZIG}")
endif()
if(NOT ZIG OR NOT EXISTS "${ZIG}")
    message(FATAL_ERROR "zig not found: set ZIG to the binary scripts/install-zig prints")
endif()
if(NOT ZIG_TARGET OR NOT PLOVARK_CPU)
    message(FATAL_ERROR "ZIG_TARGET and PLOVARK_CPU not set: configure with a zig preset of CMakePresets.json")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZIG ZIG_TARGET ZIG_CPU PLOVARK_CPU)
set(CMAKE_SYSTEM_PROCESSOR ${PLOVARK_CPU})
if(ZIG_CPU)
    set(zig_cpu_flag " -mcpu=${ZIG_CPU}")
endif()
if(ZIG_TARGET MATCHES "-macos$")
    # macOS: compiled and linked, not run here.
    set(CMAKE_SYSTEM_NAME Darwin)
elseif(ZIG_TARGET MATCHES "-linux-musl")
    # Static Linux on musl: linked statically, with nothing but POSIX.1-2008 declared, so that no
    # GNU extension can slip into the program.
    set(CMAKE_SYSTEM_NAME Linux)
    set(CMAKE_CXX_FLAGS_INIT "-U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L${zig_cpu_flag}")
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
else()
    message(FATAL_ERROR "zig target ${ZIG_TARGET}: neither macOS nor static Linux on musl")
endif()

get_filename_component(zig_home "${ZIG}" DIRECTORY)
set(zig_wrappers "${zig_home}/wrappers/${ZIG_TARGET}")
foreach(tool c++ cc ar ranlib)
    if(tool STREQUAL "c++" OR tool STREQUAL "cc")
        set(zig_command "${tool} -target ${ZIG_TARGET}")
    else()
        set(zig_command "${tool}")
    endif()
    # zig keeps what it builds (libc, libc++) in its global cache, beside it: a warm build reuses it.
    file(CONFIGURE OUTPUT "${zig_wrappers}/${tool}" @ONLY CONTENT [[#!/bin/sh
ZIG_GLOBAL_CACHE_DIR="${ZIG_GLOBAL_CACHE_DIR:-@zig_home@/cache}" exec "@ZIG@" @zig_command@ "$@"
]])
    file(CHMOD "${zig_wrappers}/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CMAKE_CXX_COMPILER "${zig_wrappers}/c++")
# Naming the target makes CMake identify the compiler from an object file, not a linked program:
# that link would have zig build libc++ and an unoptimised C library, two thirds of a cold build.
# CMake then also passes --target= to each compile, the wrapper's own target again.
set(CMAKE_CXX_COMPILER_TARGET "${ZIG_TARGET}")
# The program uses nothing of the C++ library beyond its headers (no exceptions, no RTTI), so it
# is linked as C: zig need not build libc++ first, which is most of a cold build. Anything that
# needed libc++ would fail to link, not pass unnoticed.
set(CMAKE_CXX_LINK_EXECUTABLE
    "${zig_wrappers}/cc <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
# CMake's compiler checks build a library, not a program: its test source keeps RTTI, which a
# link without libc++ cannot resolve.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_AR "${zig_wrappers}/ar" CACHE FILEPATH "zig's archiver" FORCE)
set(CMAKE_RANLIB "${zig_wrappers}/ranlib" CACHE FILEPATH "zig's ranlib" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
