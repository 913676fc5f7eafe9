#!/usr/bin/env bash
# Compila los objetivos de fuzzing con clang (AddressSanitizer + UBSan),
# crea sus semillas y ejecuta cada uno SEGUNDOS segundos. Sale con error ante
# cualquier hallazgo; los hallazgos quedan en build/fuzz/hallazgos/.
#
#   bash fuzz/ejecutar.sh [SEGUNDOS]     (60 por defecto)
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
dir=build/fuzz

cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTM_FUZZ=ON -DTM_MODULO=OFF -DTM_PRUEBAS=OFF >/dev/null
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
  corpus="$dir/corpus/$nombre"
  mkdir -p "$corpus"
  dicc=()
  [ -f "fuzz/${nombre#fuzz_}.dict" ] && dicc=(-dict="fuzz/${nombre#fuzz_}.dict")
  echo "== $nombre ($segundos s)"
  if ! "$objetivo" "$corpus" "$dir/semillas/$nombre" "${dicc[@]}" \
      -max_total_time="$segundos" -rss_limit_mb=2560 -timeout=20 -max_len=65536 \
      -artifact_prefix="$dir/hallazgos/$nombre-" -print_final_stats=1 \
      </dev/null 2>"$dir/$nombre.log"; then
    echo "!! $nombre encontró un fallo:"
    tail -n 40 "$dir/$nombre.log"
    fallos=1
  else
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$dir/$nombre.log" | tail -n 3
  fi
done
exit "$fallos"
