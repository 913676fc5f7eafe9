#!/usr/bin/env bash
# Windows, hasta donde se puede probar en esta máquina Debian x86-64:
#  1. los decodificadores (libspng, libjpeg-turbo sin SIMD, giflib, libwebp)
#     y utf8proc, compilados con mingw-w64 como bibliotecas estáticas desde
#     los paquetes fuente de Debian de las versiones instaladas (zlib, para
#     libspng, es la de Debian para mingw-w64: libz-mingw-w64-dev), y
#     GoogleTest desde sus fuentes (/usr/src/googletest), en un prefijo propio
#     con sus archivos pkg-config (si nada cambió, no se vuelven a compilar);
#     las fuentes llegan con una configuración de apt propia dentro de
#     build/windows: las fuentes de apt del sistema no cambian;
#  2. el núcleo, la animación y sus pruebas de GoogleTest compilados para
#     Windows (cmake/x86_64-w64-mingw32.cmake) y ejecutados bajo wine, sin
#     pantalla ni entrada estándar, con el prefijo de wine en build/windows;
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

paquetes=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev make googletest libgtest-dev
          g++ pkg-config libspng-dev libturbojpeg0-dev libgif-dev libwebp-dev libutf8proc-dev)
command -v cmake >/dev/null || paquetes+=(cmake)
command -v ninja >/dev/null || paquetes+=(ninja-build)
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
  rm -rf "$fuentes" "$prefijo" "$base/apt"
  mkdir -p "$fuentes" "$prefijo/lib/pkgconfig" "$prefijo/include/webp" \
    "$base/apt/partes" "$base/apt/listas/partial" "$base/apt/cache/archives/partial"
  # Las fuentes, de las mismas suites que los binarios instalados: una
  # entrada deb-src por cada entrada deb del sistema, en una configuración de
  # apt propia dentro de build/windows/apt (fuentes, listas y caché). Las
  # fuentes de apt del sistema no cambian.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^[[:space:]]*$/ { if (deb) printf "%s\n", b; b = ""; deb = 0; next }
         /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1; $0 = "Types: deb-src" }
         { b = b $0 "\n" }
         END { if (deb) printf "%s\n", b }' "$f"
  done >"$base/apt/partes/fuentes.sources"
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"$base/apt/fuentes.list"
  apt_propio=(-o Dir::Etc::sourcelist="$base/apt/fuentes.list" -o Dir::Etc::sourceparts="$base/apt/partes"
              -o Dir::State::Lists="$base/apt/listas" -o Dir::Cache="$base/apt/cache"
              -o APT::Get::List-Cleanup=0 -o Acquire::Languages=none -o APT::Sandbox::User=root)
  # Una entrada ajena sin fuentes hace fallar update; basta con que luego
  # lleguen las fuentes pedidas.
  apt-get "${apt_propio[@]}" update -qq >"$registro" 2>&1 || true
  (cd "$fuentes" && apt-get "${apt_propio[@]}" source -qq "${fuente[@]}" >>"$registro" 2>&1) ||
    { cat "$registro" >&2; echo "windows: no se pudieron traer las fuentes de ${fuente[*]}" >&2; exit 1; }
  : >"$registro"
  trap 'echo "windows: falló la compilación de las bibliotecas; final de $registro:" >&2; tail -n 30 "$registro" >&2' ERR
  dir() { find "$fuentes" -maxdepth 1 -type d -name "$1-*" | head -n1; }
  cm() {  # cmake de un proyecto y solo los objetivos pedidos: fuente, "objetivos", opciones...
    local src="$1" objetivos="$2"; shift 2
    cmake -S "$src" -B "$src/_w" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefijo" \
      -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
      -DBUILD_SHARED_LIBS=OFF "$@" >>"$registro" 2>&1
    # shellcheck disable=SC2086
    cmake --build "$src/_w" -j2 --target $objetivos >>"$registro" 2>&1
  }
  export TM_WINDOWS_PREFIJO="$prefijo"

  # Solo las bibliotecas estáticas (sin herramientas, ejemplos ni pruebas),
  # copiadas con sus cabeceras públicas. libspng: su CMakeLists solo se
  # configura con la compartida también pedida, que no se compila.
  s="$(dir libspng)"
  cm "$s" spng_static -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF \
    -DZLIB_LIBRARY=/usr/$MINGW/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$MINGW/include
  install -m644 "$s/_w/libspng_static.a" "$prefijo/lib/"
  install -m644 "$s/spng/spng.h" "$prefijo/include/"
  # Sin SIMD: pediría nasm.
  j="$(dir libjpeg-turbo)"
  cm "$j" turbojpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
  install -m644 "$j/_w/libturbojpeg.a" "$prefijo/lib/"
  install -m644 "$j/turbojpeg.h" "$prefijo/include/"
  g="$(dir giflib)"
  make -C "$g" -j2 CC=$MINGW-gcc-posix AR=$MINGW-ar libgif.a >>"$registro" 2>&1
  install -m644 "$g/libgif.a" "$prefijo/lib/"
  install -m644 "$g/gif_lib.h" "$prefijo/include/"
  w="$(dir libwebp)"
  cm "$w" "webp webpdemux" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  install -m644 "$w/_w/libwebp.a" "$w/_w/libwebpdemux.a" "$prefijo/lib/"
  install -m644 "$w"/src/webp/{decode,demux,mux_types,types}.h "$prefijo/include/webp/"
  u="$(dir utf8proc)"
  $MINGW-gcc-posix -O2 -DUTF8PROC_STATIC -c "$u/utf8proc.c" -o "$u/utf8proc.o" >>"$registro" 2>&1
  $MINGW-ar rcs "$prefijo/lib/libutf8proc.a" "$u/utf8proc.o"
  install -m644 "$u/utf8proc.h" "$prefijo/include/"
  # GoogleTest, instalado con su configuración de CMake (find_package).
  cp -r /usr/src/googletest "$fuentes/googletest"
  cm "$fuentes/googletest" all -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include
  cmake --install "$fuentes/googletest/_w" >>"$registro" 2>&1

  # pkg-config de cada una tal como las enlazamos: estáticas, con las
  # definiciones que quitan el dllimport de sus cabeceras.
  pc() {  # nombre, Cflags, Libs
    printf 'Name: %s\nDescription: %s (mingw-w64, estática)\nVersion: 0\nCflags: -I%s %s\nLibs: -L%s %s\n' \
      "$1" "$1" "$prefijo/include" "$2" "$prefijo/lib" "$3" >"$prefijo/lib/pkgconfig/$1.pc"
  }
  cp /usr/$MINGW/lib/libz.a "$prefijo/lib/"   # la estática, no la de importación de la DLL
  pc spng "-DSPNG_STATIC" "-lspng_static -lz"
  pc zlib "" "-lz"   # para las pruebas que comparan nuestro inflado con zlib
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

# 2. GoogleTest bajo wine: sin pantalla ni entrada estándar, con su prefijo
#    dentro de build/windows (nada en $HOME) y su servidor parado al final,
#    para que nada quede vivo tras el script.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$base/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
# El prefijo se rehace en cada ejecución y se borra al final: enlaza con / y
# con $HOME (dosdevices/z:, las carpetas del usuario), y quien recorriera
# build/ siguiendo enlaces (la construcción del sdist, por ejemplo) daría la
# vuelta a la máquina entera. rm -rf no sigue enlaces.
parar_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap parar_wine EXIT
wineboot -i </dev/null >/dev/null 2>&1 || true
# --fresh: lo que pkg-config halló en el prefijo anterior no vale.
# TM_PRUEBAS, como en Linux: con los caminos rápidos forzables y el veneno.
cmake --fresh -S . -B "$base/pruebas" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$base/pruebas" -j2
estado=0
ctest --test-dir "$base/pruebas" --output-on-failure </dev/null || estado=$?
tiempo "GoogleTest bajo wine"

# 3. La tabla de dibujos, en Windows y en Linux (solo lo que necesita la
#    herramienta), y la comparación byte a byte.
cmake -S . -B "$base/linux" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$base/linux" -j2 --target tabla_dibujos
rm -rf "$base/dibujos-linux" "$base/dibujos-windows"
mkdir -p "$base/dibujos-linux" "$base/dibujos-windows"
"$base/linux/tabla_dibujos" tests/plataformas/dibujos.tsv ejemplos "$base/dibujos-linux"
wine "$base/pruebas/tabla_dibujos.exe" tests/plataformas/dibujos.tsv ejemplos build/windows/dibujos-windows </dev/null
n=$(find "$base/dibujos-linux" -type f | wc -l)
[ "$n" -gt 0 ] || { echo "windows: la tabla de dibujos no dibujó nada" >&2; exit 1; }
diff -r "$base/dibujos-linux" "$base/dibujos-windows" >/dev/null ||
  { echo "windows: los dibujos difieren de los de Linux:" >&2; diff -rq "$base/dibujos-linux" "$base/dibujos-windows" >&2; exit 1; }
echo "windows: $n dibujos idénticos a los de Linux" >&2
tiempo "tabla de dibujos"
parar_wine
echo "windows: hecho en $SECONDS s" >&2
exit "$estado"
