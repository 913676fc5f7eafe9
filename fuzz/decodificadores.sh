#!/usr/bin/env bash
# Compila, desde los paquetes fuente de Debian, los decodificadores que usa el
# módulo (libspng, libjpeg-turbo, giflib y libwebp) como bibliotecas estáticas
# instrumentadas con los mismos sanitizadores y la cobertura de libFuzzer, en
# exactamente las versiones de los paquetes instalados. La compilación de
# fuzzing enlaza con ellas (TM_DECODIFICADORES); la normal sigue usando las
# del sistema.
#
#   bash fuzz/decodificadores.sh [CARPETA]    (build/decodificadores por defecto)
#
# Imprime el prefijo de instalación en la última línea. Si las versiones y
# las opciones no han cambiado, no vuelve a compilar nada.
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$(pwd)/${1:-build/decodificadores}"
prefijo="$raiz/prefijo"
fuentes="$raiz/fuentes"

export CC=clang
export CFLAGS="-O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
export LDFLAGS="-fsanitize=address,undefined"

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi

# Las fuentes vienen de las mismas suites que los binarios: una entrada
# deb-src por cada entrada deb (formato deb822 o de una línea). Devuelve 1 si
# ya las había.
anadir_deb_src() {
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 1
  fi
  local deb822="" linea=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    deb822+="$(sed -n '/^Types:.*\bdeb\b/,/^$/p' "$f" | sed 's/^Types:.*/Types: deb-src/')"$'\n\n'
  done
  linea="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p')"
  if [ -n "${deb822//[[:space:]]/}" ]; then
    printf '%s' "$deb822" | $SUDO tee /etc/apt/sources.list.d/tipomorfo-fuentes.sources >/dev/null
  fi
  if [ -n "$linea" ]; then
    printf '%s\n' "$linea" | $SUDO tee /etc/apt/sources.list.d/tipomorfo-fuentes.list >/dev/null
  fi
}

# Paquete fuente y versión de cada biblioteca de ejecución instalada, en la
# arquitectura nativa: con otra arquitectura instalada (arm64 para compilar
# en cruzado, por ejemplo) dpkg-query daría una entrada por arquitectura.
nativa="$(dpkg --print-architecture)"
version() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1:$nativa"; }
paquetes=("$(version libspng0)" "$(version libturbojpeg0)" "$(version libgif7)" "$(version libwebp7)")
firma="${paquetes[*]} | $CC $($CC --version | head -n1) | $CFLAGS | $(sha256sum "$0" | cut -c1-16)"
if [ -f "$prefijo/firma" ] && [ "$(cat "$prefijo/firma")" = "$firma" ]; then
  echo "$prefijo"
  exit 0
fi
# Las entradas deb-src que añade este script se quitan al terminar.
anadidas=()
quitar_deb_src() {
  [ "${#anadidas[@]}" -eq 0 ] || $SUDO rm -f "${anadidas[@]}"
}
if anadir_deb_src; then
  anadidas=(/etc/apt/sources.list.d/tipomorfo-fuentes.sources /etc/apt/sources.list.d/tipomorfo-fuentes.list)
  trap quitar_deb_src EXIT
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

rm -rf "$raiz"
mkdir -p "$fuentes" "$prefijo"
(cd "$fuentes" && apt-get source -qq "${paquetes[@]}" >/dev/null 2>"$raiz/apt-source.log") || {
  cat "$raiz/apt-source.log" >&2; exit 1; }
quitar_deb_src
trap - EXIT
dir() { find "$fuentes" -maxdepth 1 -type d -name "$1-*" | head -n1; }
registro="$raiz/compilacion.log"
: >"$registro"
trap 'echo "falló la compilación de los decodificadores; final de $registro:" >&2; tail -n 30 "$registro" >&2' ERR
cm() {  # cmake de un proyecto: fuente, opciones...
  local src="$1"; shift
  cmake -S "$src" -B "$src/_b" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefijo" \
    -DCMAKE_INSTALL_LIBDIR="$prefijo/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefijo/include" -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DBUILD_SHARED_LIBS=OFF "$@" >>"$registro" 2>&1
  cmake --build "$src/_b" >>"$registro" 2>&1
  cmake --install "$src/_b" >>"$registro" 2>&1
}

echo "== libspng" >&2
# Su CMakeLists no sabe compilar solo la estática: se compilan las dos y se
# quita la compartida.
cm "$(dir libspng)" -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF
rm -f "$prefijo"/lib/libspng.so*

echo "== libjpeg-turbo" >&2
# Sin SIMD: el ensamblador no se instrumenta y su equivalente en C sí.
cm "$(dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON \
  -DWITH_JAVA=OFF -DWITH_12BIT=OFF

echo "== giflib" >&2
gif="$(dir giflib)"
make -C "$gif" -j2 CC="$CC" OFLAGS="$CFLAGS" libgif.a >>"$registro" 2>&1
install -m644 "$gif/libgif.a" "$prefijo/lib/"
install -m644 "$gif/gif_lib.h" "$prefijo/include/"

echo "== libwebp" >&2
cm "$(dir libwebp)" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF \
  -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF

echo "$firma" >"$prefijo/firma"
echo "$prefijo"
