# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which the C++ standard library's threads need). Libraries
# come only from the prefix in the environment variable TM_WINDOWS_PREFIJO
# (the decoders, utf8proc and GoogleTest built there by scripts/windows.sh),
# found through their pkg-config files. Programs are linked statically, so
# that they run under wine (CMAKE_CROSSCOMPILING_EMULATOR) with no DLL beside
# them, and ctest works unchanged.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{TM_WINDOWS_PREFIJO})
  set(TM_WINDOWS_PREFIJO "$ENV{TM_WINDOWS_PREFIJO}")
  set(CMAKE_FIND_ROOT_PATH "${TM_WINDOWS_PREFIJO}" /usr/x86_64-w64-mingw32)
  set(ENV{PKG_CONFIG_LIBDIR} "${TM_WINDOWS_PREFIJO}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TM_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TM_WINE}")
