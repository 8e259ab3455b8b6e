# Cross-build for 64-bit Windows with Debian's mingw-w64, posix-thread flavour (the win32 one
# has no std::thread). RELAY_WIN_PREFIX names the folder the dependencies were installed into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RELAY_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RELAY_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RELAY_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${RELAY_HOST}-windres)

if(NOT RELAY_WIN_PREFIX AND DEFINED ENV{RELAY_WIN_PREFIX})
  set(RELAY_WIN_PREFIX $ENV{RELAY_WIN_PREFIX})
endif()
# Passed on to try_compile projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RELAY_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${RELAY_HOST} ${RELAY_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the Windows libraries.
if(RELAY_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${RELAY_WIN_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Every program is one self-contained exe: no mingw runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)

# Test programs (and gtest's discovery) run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
