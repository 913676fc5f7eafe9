# Only src/sistema may include a header of the operating system: everything
# else reaches the system through it. Looks at src/ and at the C++ tests
# (except the *_posix.cpp and *_windows.cpp ones, which test one platform's
# behaviour); fails with the list of offending lines.
#   cmake -DRAIZ=<source folder> -P scripts/cabeceras_sistema.cmake
if(NOT RAIZ)
  get_filename_component(RAIZ "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(cabeceras
    "unistd\\.h" "fcntl\\.h" "signal\\.h" "csignal" "locale\\.h" "clocale" "poll\\.h" "pthread\\.h"
    "termios\\.h" "dlfcn\\.h" "dirent\\.h" "spawn\\.h" "pty\\.h" "time\\.h" "ctime" "errno\\.h"
    "windows\\.h" "winbase\\.h" "io\\.h" "process\\.h" "direct\\.h" "conio\\.h" "winsock2?\\.h"
    "sys/[^>]*" "mach/[^>]*" "linux/[^>]*" "asm/[^>]*")
list(JOIN cabeceras "|" alternativas)
set(patron "^[ \t]*#[ \t]*include[ \t]*<(${alternativas})>")

file(GLOB_RECURSE archivos "${RAIZ}/src/*.cpp" "${RAIZ}/src/*.hpp" "${RAIZ}/src/*.h"
     "${RAIZ}/tests/cpp/*.cpp" "${RAIZ}/tests/cpp/*.hpp")
set(fallos "")
foreach(archivo IN LISTS archivos)
  file(RELATIVE_PATH relativo "${RAIZ}" "${archivo}")
  if(relativo MATCHES "^src/sistema/" OR relativo MATCHES "^tests/cpp/.*_(posix|windows)\\.cpp$")
    continue()
  endif()
  file(STRINGS "${archivo}" lineas REGEX "#[ \t]*include")
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "${patron}")
      string(APPEND fallos "\n  ${relativo}: ${linea}")
    endif()
  endforeach()
endforeach()
if(fallos)
  message(FATAL_ERROR "cabeceras del sistema fuera de src/sistema:${fallos}")
endif()
list(LENGTH archivos n)
message(STATUS "cabeceras del sistema: ninguna fuera de src/sistema (${n} archivos)")
