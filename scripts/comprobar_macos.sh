#!/usr/bin/env bash
# Comprobación de compilación para macOS (aarch64 y x86-64), y solo eso:
# nada se enlaza ni se ejecuta. Cada fuente del núcleo, de la animación y del
# módulo (src/core, src/animacion, src/lib) pasa por el compilador de Zig
# (ziglang de PyPI, que trae las cabeceras de macOS) sin optimizar; los
# objetos se tiran. Las
# cabeceras de los decodificadores y de utf8proc son las de Debian, copiadas
# aparte (sin el resto de /usr/include, que es de Linux); las de Python, las
# del intérprete de esta máquina (API limitada: iguales en cualquier sistema).
#
# Uso: bash scripts/comprobar_macos.sh      (PYTHON elige el intérprete; python3)
set -euo pipefail
cd "$(dirname "$0")/.."
python="${PYTHON:-python3}"
trabajo=build/macos

"$python" -m venv "$trabajo/venv"
"$trabajo/venv/bin/python" -m pip install -q --disable-pip-version-check ziglang
cabeceras="$trabajo/cabeceras"
rm -rf "$cabeceras"
mkdir -p "$cabeceras"
cp -r /usr/include/spng.h /usr/include/turbojpeg.h /usr/include/gif_lib.h /usr/include/utf8proc.h \
  /usr/include/webp "$cabeceras/"
cabeceras_python="$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')"
[ -f "$cabeceras_python/Python.h" ] || { echo "comprobar_macos.sh: falta Python.h en $cabeceras_python" >&2; exit 1; }

fuentes=$(find src/core src/animacion src/lib -name '*.cpp' | sort)
# Zig guarda su caché dentro del árbol, no en el directorio personal.
export ZIG_GLOBAL_CACHE_DIR="$PWD/$trabajo/cache" ZIG_LOCAL_CACHE_DIR="$PWD/$trabajo/cache"
compilar() {  # destino fuente
  "$trabajo/venv/bin/python" -m ziglang c++ -target "$1" -std=c++20 -c -O0 -o "$trabajo/obj/$1/${2//\//_}.o" "$2" \
    -ffp-contract=off -fno-fast-math -Wall -Wextra -Werror -Wno-unused-command-line-argument \
         -Isrc -I"$cabeceras" -I"$cabeceras_python" -DPy_LIMITED_API=0x03090000 -DTM_VERSION='"0"' -DTM_PRUEBAS_FALLOS
}
export -f compilar
export trabajo cabeceras cabeceras_python
fallo=0
for destino in aarch64-macos x86_64-macos; do
  rm -rf "$trabajo/obj/$destino"
  mkdir -p "$trabajo/obj/$destino"
  if ! printf '%s\n' $fuentes | xargs -P 2 -I{} bash -c 'compilar "$0" "$1"' "$destino" {}; then
    echo "comprobar_macos.sh: $destino no compila" >&2
    fallo=1
  else
    echo "comprobar_macos.sh: $destino: $(wc -w <<<"$fuentes") fuentes compilan (solo compilación)" >&2
  fi
done
echo "comprobar_macos.sh: hecho en ${SECONDS} s" >&2
exit "$fallo"
