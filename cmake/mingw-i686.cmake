# Cross build for 32-bit Windows with Debian's mingw-w64 (i686, posix thread model, so that
# std::thread and GoogleTest's threading compile). Everything is linked statically: the programs
# then run on a bare Windows, or under Wine, without the compiler's run-time DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(PM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The POSIX test tree needs the host's GoogleTest and the POSIX platform; the Windows suites
# are their own tree (tests/win32), built from GoogleTest's sources by platform/win32.
set(PM_TESTS OFF CACHE BOOL "Build the POSIX test tree")
set(PM_QT OFF CACHE BOOL "Build the Qt host")

# CTest runs the Windows suites through Wine when it is installed; the caller's environment
# (WINEPREFIX, LC_ALL) decides which prefix and which ANSI code page they see.
find_program(PM_WINE wine)
if(PM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PM_WINE})
endif()
