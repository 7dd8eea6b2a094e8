# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need), linked statically so the .exe needs no mingw DLLs.
# Programs and tests run under wine64. PLAVUN_WINDOWS_PREFIXES lists the prefixes of the
# libraries built for Windows (scripts/build-windows-deps prints them); only they and the
# mingw sysroot are searched, never the build machine's own libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(plavun_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${plavun_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${plavun_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${plavun_mingw}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Debian keeps wine64 outside PATH.
find_program(PLAVUN_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PLAVUN_WINE64 NAMES wine64 wine)
if(PLAVUN_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PLAVUN_WINE64})
endif()
# GoogleTest's tests are listed when ctest runs, not after each link: a build then needs
# no wine, and a slow first start of wine cannot fail the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST CACHE STRING "")

set(PLAVUN_WINDOWS_PREFIXES "" CACHE STRING "Prefixes of the libraries built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLAVUN_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${plavun_mingw} ${PLAVUN_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the .pc files of those prefixes.
set(plavun_pc_path "")
foreach(prefix IN LISTS PLAVUN_WINDOWS_PREFIXES)
    list(APPEND plavun_pc_path ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" plavun_pc_path "${plavun_pc_path}")
set(ENV{PKG_CONFIG_LIBDIR} "${plavun_pc_path}")
set(ENV{PKG_CONFIG_PATH} "")
