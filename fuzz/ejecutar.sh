#!/usr/bin/env bash
# Compila los objetivos de fuzzing con clang (AddressSanitizer + UBSan) y los
# decodificadores instrumentados (fuzz/decodificadores.sh), reproduce el
# corpus guardado de cada objetivo (fuzz/corpus/<objetivo>/, sin mutar) y
# después muta SEGUNDOS segundos por objetivo (0 omite esa pasada). Sale con
# error ante cualquier hallazgo; los hallazgos quedan en build/fuzz/hallazgos/.
#
#   bash fuzz/ejecutar.sh [SEGUNDOS]     (60 por defecto)
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
dir=build/fuzz

decodificadores="$(bash fuzz/decodificadores.sh | tail -n1)"
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTM_FUZZ=ON -DTM_MODULO=OFF -DTM_PRUEBAS=OFF -DTM_DECODIFICADORES="$decodificadores" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$dir"
python3 fuzz/semillas.py "$dir/semillas"
mkdir -p "$dir/hallazgos"

fallos=0
objetivos=("$dir"/fuzz/fuzz_*)
if [ ! -x "${objetivos[0]}" ]; then
  echo "no se encontró ningún objetivo de fuzzing en $dir/fuzz" >&2
  exit 1
fi
for objetivo in "${objetivos[@]}"; do
  [ -x "$objetivo" ] || continue
  nombre=$(basename "$objetivo")
  guardado="fuzz/corpus/$nombre"
  mkdir -p "$guardado"
  comunes=(-rss_limit_mb=2560 -timeout=20 -artifact_prefix="$dir/hallazgos/$nombre-" -print_final_stats=1)

  # Cada entrada guardada (las que encontraron fallos incluidas) una vez.
  echo "== $nombre: corpus guardado ($(find "$guardado" -type f | wc -l) entradas)"
  if ! "$objetivo" -runs=0 "${comunes[@]}" "$guardado" </dev/null 2>"$dir/$nombre.corpus.log"; then
    echo "!! $nombre falla con el corpus guardado:"
    tail -n 40 "$dir/$nombre.corpus.log"
    fallos=1
    continue
  fi
  grep -E 'INITED|DONE' "$dir/$nombre.corpus.log" | tail -n 1

  [ "$segundos" -gt 0 ] || continue
  corpus="$dir/corpus/$nombre"
  mkdir -p "$corpus"
  dicc=()
  [ -f "fuzz/${nombre#fuzz_}.dict" ] && dicc=(-dict="fuzz/${nombre#fuzz_}.dict")
  echo "== $nombre: mutación ($segundos s)"
  if ! "$objetivo" "$corpus" "$guardado" "$dir/semillas/$nombre" "${dicc[@]}" "${comunes[@]}" \
      -max_total_time="$segundos" -max_len=65536 </dev/null 2>"$dir/$nombre.log"; then
    echo "!! $nombre encontró un fallo:"
    tail -n 40 "$dir/$nombre.log"
    fallos=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$dir/$nombre.log" | tail -n 3
  fi
done
exit "$fallos"
