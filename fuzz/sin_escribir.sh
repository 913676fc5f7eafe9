#!/usr/bin/env bash
# Ningún byte sin escribir llega a un dibujo. Dibuja el corpus guardado de
# fuzz_imagen y un juego de imágenes dañadas a propósito (fuzz/danadas.py)
# con dos módulos:
#   - SIN_VENENO bajo valgrind memcheck: ningún informe que pase por nuestro
#     código (una lectura de memoria sin inicializar, o fuera de bloque);
#   - CON_VENENO, compilado con TM_VENENO (los búferes sin ceros llegan
#     rellenos de un patrón): cada dibujo, o su error, debe ser idéntico al
#     del otro módulo.
# Cada módulo corre en un solo proceso para todas las entradas.
#
#   bash fuzz/sin_escribir.sh SIN_VENENO CON_VENENO
#
# Cada módulo es una carpeta para PYTHONPATH, o "instalado" para el que ve
# python3 sin más. Un módulo compilado con TM_SANITIZAR (según su
# CMakeCache.txt) se carga con los sanitizadores de GCC precargados, como en
# scripts/pruebas.sh. Necesita valgrind y Pillow.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 2 ] || { sed -n '2,17p' "$0" >&2; exit 2; }
sin_veneno="$1"
con_veneno="$2"
dir=build/sin_escribir
rm -rf "$dir"
mkdir -p "$dir"

if ! command -v valgrind >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends valgrind </dev/null >/dev/null
fi

python3 fuzz/danadas.py "$dir/danadas"
entradas=(--opciones 6 fuzz/corpus/fuzz_imagen --opciones 0 "$dir/danadas")

# entorno MODULO: las variables con que python3 carga ese módulo.
entorno() {
  [ "$1" = instalado ] && return 0
  printf '%s\n' "PYTHONPATH=$PWD/$1"
  if grep -qs '^TM_SANITIZAR:BOOL=ON' "$1/CMakeCache.txt"; then
    printf '%s\n' "LD_PRELOAD=$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \
      "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:abort_on_error=1" \
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  fi
}
mapfile -t entorno_sin < <(entorno "$sin_veneno")
mapfile -t entorno_con < <(entorno "$con_veneno")
if [ "$con_veneno" != instalado ] && ! grep -qs '^TM_VENENO:BOOL=ON' "$con_veneno/CMakeCache.txt"; then
  echo "$con_veneno no está compilado con TM_VENENO=ON" >&2
  exit 2
fi

echo "== valgrind: $(find fuzz/corpus/fuzz_imagen "$dir/danadas" -type f | wc -l) entradas, dos dibujos cada una"
# PYTHONMALLOC=malloc: los objetos de Python pasan por el malloc que valgrind
# vigila, y no por el asignador propio del intérprete (que daría falsos avisos).
estado=0
env "${entorno_sin[@]}" PYTHONMALLOC=malloc \
  valgrind --tool=memcheck --error-exitcode=97 --leak-check=no --num-callers=40 \
  --log-fd=2 python3 fuzz/dibujar_entradas.py "$dir/sin_veneno.txt" "${entradas[@]}" \
  </dev/null 2>"$dir/valgrind.log" || estado=$?
# Los informes que pasan por el módulo: un bloque "==pid== ..." por informe,
# separado por líneas sin más texto que el pid.
informes="$(awk '/^entrada: / {entrada=$0; next}
  /^==[0-9]+== [^ ]/ && !bloque {bloque=entrada "\n" $0; propio=0; next}
  bloque && /^==[0-9]+== *$/ {if (propio) print bloque; bloque=""; next}
  bloque {bloque=bloque "\n" $0; if ($0 ~ /tipomorfo/) propio=1}' "$dir/valgrind.log")"
if [ -n "$informes" ]; then
  echo "!! valgrind informa de lecturas indebidas en nuestro código:"
  printf '%s\n' "$informes" | head -n 120
  exit 1
fi
if [ "$estado" -ne 0 ] && [ "$estado" -ne 97 ]; then
  echo "!! el dibujo bajo valgrind terminó con $estado"
  tail -n 40 "$dir/valgrind.log"
  exit 1
fi
[ "$estado" -eq 97 ] && echo "(valgrind informó solo fuera de nuestro código: $dir/valgrind.log)"

echo "== con veneno"
env "${entorno_con[@]}" python3 fuzz/dibujar_entradas.py "$dir/con_veneno.txt" "${entradas[@]}" \
  </dev/null 2>"$dir/con_veneno.log" || { tail -n 40 "$dir/con_veneno.log"; exit 1; }
if ! diff -u "$dir/sin_veneno.txt" "$dir/con_veneno.txt" >"$dir/diferencias.txt"; then
  echo "!! dibujos distintos con y sin veneno (han leído bytes sin escribir):"
  head -n 40 "$dir/diferencias.txt"
  exit 1
fi
echo "$(wc -l <"$dir/sin_veneno.txt") dibujos idénticos con y sin veneno; valgrind sin informes nuestros"
