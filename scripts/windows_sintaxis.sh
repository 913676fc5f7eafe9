#!/usr/bin/env bash
# Comprueba que la capa de sistema para Windows, el núcleo, la animación y sus
# pruebas de C++ compilan para Windows: x86_64-w64-mingw32-g++ -fsyntax-only
# sobre src/sistema (las implementaciones *_windows.cpp y las comunes),
# src/core, src/animacion y tests/cpp de esos componentes (sin los *_posix.cpp).
# Solo sintaxis: las cabeceras de los decodificadores, utf8proc y GoogleTest
# son las de Debian para Linux, expuestas una a una en una carpeta propia
# (la carpeta /usr/include entera traería la biblioteca de C de Linux).
# Instala mingw-w64 con apt si falta.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=x86_64-w64-mingw32-g++
if ! command -v "$CXX" >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    g++-mingw-w64-x86-64-posix </dev/null >/dev/null
fi

cabeceras=build/windows-cabeceras
rm -rf "$cabeceras"
mkdir -p "$cabeceras"
for h in spng.h turbojpeg.h gif_lib.h utf8proc.h webp gtest; do
  if [ ! -e "/usr/include/$h" ]; then
    echo "falta /usr/include/$h: apt-get install libspng-dev libturbojpeg0-dev libgif-dev" \
      "libutf8proc-dev libwebp-dev libgtest-dev" >&2
    exit 1
  fi
  ln -s "/usr/include/$h" "$cabeceras/$h"
done

componentes="comun imagen figura dibujo analisis salida fotogramas sistema"
find src/sistema src/core src/animacion -name '*.cpp' ! -name '*_posix.cpp' | sort > build/windows-fuentes.txt
for c in $componentes; do
  [ -d "tests/cpp/$c" ] && find "tests/cpp/$c" -name '*.cpp' ! -name '*_posix.cpp'
done | sort > build/windows-pruebas.txt

opciones=(-std=c++20 -Wall -Wextra -ffp-contract=off -Isrc -I"$cabeceras")
echo "windows: $(cat build/windows-fuentes.txt build/windows-pruebas.txt | wc -l) archivos, $CXX -fsyntax-only"
xargs -a build/windows-fuentes.txt -P 2 -n 4 "$CXX" "${opciones[@]}" -fsyntax-only
# GoogleTest precompilado una vez: es casi todo el trabajo de cada prueba.
printf '#include <gtest/gtest.h>\n' > "$cabeceras/pruebas.hpp"
"$CXX" "${opciones[@]}" -x c++-header "$cabeceras/pruebas.hpp" -o "$cabeceras/pruebas.hpp.gch"
# Las pruebas se compilan como en su compilación de Linux (TM_PRUEBAS): con
# los caminos rápidos forzables y el veneno.
xargs -a build/windows-pruebas.txt -P 2 -n 4 \
  "$CXX" "${opciones[@]}" -DTM_CAMINOS_DE_PRUEBA -DTM_VENENO -fsyntax-only -Winvalid-pch -include "$cabeceras/pruebas.hpp"
echo "windows: todo compila"
