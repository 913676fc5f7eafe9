#!/usr/bin/env bash
# Windows, hasta donde se puede probar en esta máquina Debian x86-64:
#  1. los decodificadores (libspng, libjpeg-turbo sin SIMD, giflib, libwebp)
#     y utf8proc, compilados con mingw-w64 como bibliotecas estáticas desde
#     los paquetes fuente de Debian de las versiones instaladas (zlib, para
#     libspng, es la de Debian para mingw-w64: libz-mingw-w64-dev), y
#     GoogleTest desde sus fuentes (/usr/src/googletest), en un prefijo propio
#     con sus archivos pkg-config (si nada cambió, no se vuelven a compilar);
#  2. el núcleo, la animación y sus pruebas de GoogleTest compilados para
#     Windows (cmake/x86_64-w64-mingw32.cmake) y ejecutados bajo wine;
#  3. la tabla de dibujos (tests/plataformas/dibujos.tsv) dibujada por
#     tests/herramientas/tabla_dibujos.cpp en Windows (bajo wine) y en Linux:
#     los archivos han de ser idénticos.
# El módulo de Python no se compila para Windows.
#
# Uso: bash scripts/windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$PWD"
base="$raiz/build/windows"
prefijo="$base/prefijo"
fuentes="$base/fuentes"
registro="$base/decodificadores.log"
MINGW=x86_64-w64-mingw32

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
tiempo() { echo "windows: $1 en $((SECONDS - inicio)) s" >&2; inicio=$SECONDS; }
inicio=$SECONDS

paquetes=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev make googletest)
if [ "$(dpkg-query -W -f='${Status}\n' "${paquetes[@]}" 2>/dev/null | grep -c '^install ok installed$')" \
     -ne "${#paquetes[@]}" ]; then
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${paquetes[@]}" </dev/null >/dev/null
fi

# 1. Las bibliotecas, en las versiones de los paquetes de esta arquitectura.
version() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1:$(dpkg --print-architecture)"; }
fuente=("$(version libspng0)" "$(version libturbojpeg0)" "$(version libgif7)" "$(version libwebp7)"
        "$(version libutf8proc2)")
firma="${fuente[*]} | zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev) | googletest $(dpkg-query -W -f='${Version}' googletest) | $($MINGW-gcc-posix --version | head -n1) | $(sha256sum "$0" | cut -c1-16)"
if [ -f "$prefijo/firma" ] && [ "$(cat "$prefijo/firma")" = "$firma" ]; then
  echo "windows: bibliotecas ya compiladas en $prefijo" >&2
else
  bash fuzz/decodificadores.sh --deb-src
  if [ -z "$(apt-cache showsrc libspng 2>/dev/null)" ]; then $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq; fi
  rm -rf "$fuentes" "$prefijo"
  mkdir -p "$fuentes" "$prefijo/lib/pkgconfig" "$prefijo/include"
  (cd "$fuentes" && apt-get source -qq "${fuente[@]}" >/dev/null 2>"$registro") || { cat "$registro" >&2; exit 1; }
  : >"$registro"
  trap 'echo "windows: falló la compilación de las bibliotecas; final de $registro:" >&2; tail -n 30 "$registro" >&2' ERR
  dir() { find "$fuentes" -maxdepth 1 -type d -name "$1-*" | head -n1; }
  cm() {  # cmake de un proyecto: fuente, opciones...
    local src="$1"; shift
    cmake -S "$src" -B "$src/_w" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefijo" \
      -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
      -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DBUILD_SHARED_LIBS=OFF "$@" >>"$registro" 2>&1
    cmake --build "$src/_w" >>"$registro" 2>&1
    cmake --install "$src/_w" >>"$registro" 2>&1
  }
  export TM_WINDOWS_PREFIJO="$prefijo"

  # Su CMakeLists solo funciona con la compartida también pedida; se quita.
  cm "$(dir libspng)" -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF \
    -DZLIB_LIBRARY=/usr/$MINGW/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$MINGW/include
  rm -f "$prefijo"/lib/libspng.dll* "$prefijo"/bin/libspng*.dll "$prefijo"/lib/libspng.a
  # Sin SIMD: pediría nasm.
  cm "$(dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefijo/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefijo/include" # (relativas, las toma de la carpeta actual)
  g="$(dir giflib)"
  make -C "$g" -j2 CC=$MINGW-gcc-posix AR=$MINGW-ar libgif.a >>"$registro" 2>&1
  install -m644 "$g/libgif.a" "$prefijo/lib/"
  install -m644 "$g/gif_lib.h" "$prefijo/include/"
  cm "$(dir libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  u="$(dir utf8proc)"
  $MINGW-gcc-posix -O2 -DUTF8PROC_STATIC -c "$u/utf8proc.c" -o "$u/utf8proc.o" >>"$registro" 2>&1
  $MINGW-ar rcs "$prefijo/lib/libutf8proc.a" "$u/utf8proc.o"
  install -m644 "$u/utf8proc.h" "$prefijo/include/"
  cp -r /usr/src/googletest "$fuentes/googletest"
  cm "$fuentes/googletest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

  # pkg-config de cada una tal como las enlazamos: estáticas, con las
  # definiciones que quitan el dllimport de sus cabeceras.
  pc() {  # nombre, Cflags, Libs
    printf 'Name: %s\nDescription: %s (mingw-w64, estática)\nVersion: 0\nCflags: -I%s %s\nLibs: -L%s %s\n' \
      "$1" "$1" "$prefijo/include" "$2" "$prefijo/lib" "$3" >"$prefijo/lib/pkgconfig/$1.pc"
  }
  rm -f "$prefijo"/lib/pkgconfig/*.pc
  cp /usr/$MINGW/lib/libz.a "$prefijo/lib/"   # la estática, no la de importación de la DLL
  pc spng "-DSPNG_STATIC" "-lspng_static -lz"
  pc libturbojpeg "" "-lturbojpeg"
  pc libgif "" "-lgif"
  pc libwebp "" "-lwebp"
  pc libwebpdemux "" "-lwebpdemux -lwebp"
  pc libutf8proc "-DUTF8PROC_STATIC" "-lutf8proc"
  trap - ERR
  echo "$firma" >"$prefijo/firma"
fi
export TM_WINDOWS_PREFIJO="$prefijo"
tiempo "bibliotecas"

# 2. GoogleTest bajo wine, en un prefijo de wine dentro del árbol.
export WINEPREFIX="$base/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1 || true
# --fresh: lo que pkg-config halló en el prefijo anterior no vale.
cmake --fresh -S . -B "$base/pruebas" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$base/pruebas"
estado=0
ctest --test-dir "$base/pruebas" --output-on-failure || estado=$?
tiempo "GoogleTest bajo wine"

# 3. La tabla de dibujos, en Windows y en Linux (solo lo que necesita la
#    herramienta), y la comparación byte a byte.
cmake -S . -B "$base/linux" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$base/linux" --target tabla_dibujos
rm -rf "$base/dibujos-linux" "$base/dibujos-windows"
mkdir -p "$base/dibujos-linux" "$base/dibujos-windows"
"$base/linux/tabla_dibujos" tests/plataformas/dibujos.tsv ejemplos "$base/dibujos-linux"
wine "$base/pruebas/tabla_dibujos.exe" tests/plataformas/dibujos.tsv ejemplos build/windows/dibujos-windows
n=$(find "$base/dibujos-linux" -type f | wc -l)
[ "$n" -gt 0 ] || { echo "windows: la tabla de dibujos no dibujó nada" >&2; exit 1; }
diff -r "$base/dibujos-linux" "$base/dibujos-windows" >/dev/null ||
  { echo "windows: los dibujos difieren de los de Linux:" >&2; diff -rq "$base/dibujos-linux" "$base/dibujos-windows" >&2; exit 1; }
echo "windows: $n dibujos idénticos a los de Linux" >&2
tiempo "tabla de dibujos"
echo "windows: hecho en $SECONDS s" >&2
exit "$estado"
