#!/usr/bin/env bash
# Campaña larga de fuzzing: los cuatro objetivos a la vez, con los
# decodificadores instrumentados, SEGUNDOS cada uno (3600 por defecto), con
# la prioridad más baja (nice 19) para no estorbar a nada más en la máquina.
# Deja en build/campana/ el registro de cada objetivo, su corpus crecido y
# los hallazgos, e imprime la tabla de cifras al terminar.
#
#   bash fuzz/campana.sh [SEGUNDOS]     campaña completa (compila si hace falta)
#   bash fuzz/campana.sh --cifras       solo la tabla, de los registros ya escritos
#   bash fuzz/campana.sh --fusionar     funde los corpus crecidos en fuzz/corpus/
#
# Fusionar (-merge=1) deja en fuzz/corpus/<objetivo>/ el menor conjunto de
# entradas que cubre lo mismo que el corpus guardado más el crecido; las
# entradas que encontraron fallos (fuzz/corpus/<objetivo>/fallos/) se
# conservan siempre.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=build/fuzz
dir=build/campana
objetivos=(fuzz_argumentos fuzz_colores fuzz_imagen fuzz_svg)

cifras() {
  # ejec/s: por segundo de pared; ejec/s CPU: por segundo de CPU recibido.
  printf '%-16s %12s %8s %10s %7s %7s %9s %9s %9s %s\n' objetivo ejecuciones "ejec/s" "ejec/s CPU" cov ft "RSS MiB" "CPU s" "pared s" hallazgos
  for nombre in "${objetivos[@]}"; do
    local log="$dir/$nombre.log" tiempos="$dir/$nombre.tiempo"
    [ -f "$log" ] || continue
    local ejec cov ft rss cpu pared hall
    ejec=$(grep -oP '^stat::number_of_executed_units:\s*\K\d+' "$log" | awk '{s += $1} END {print s + 0}' || true)
    [ "$ejec" -gt 0 ] || ejec=$(grep -oP '^#\K\d+' "$log" | tail -n1 || true)
    cov=$(grep -oP 'cov: \K\d+' "$log" | tail -n1 || true)
    ft=$(grep -oP 'ft: \K\d+' "$log" | tail -n1 || true)
    rss=$(grep -oP '(rss: |peak_rss_mb:\s*)\K\d+' "$log" | sort -n | tail -n1 || true)
    cpu=$(awk '/^cpu /{s += $2 + $3} END {if (NR) printf "%.0f", s}' "$tiempos" 2>/dev/null)
    pared=$(awk '/^cpu /{s += $4} END {if (NR) printf "%.0f", s}' "$tiempos" 2>/dev/null)
    hall=$(find "$dir/hallazgos" -name "$nombre-*" 2>/dev/null | wc -l)
    printf '%-16s %12s %8s %10s %7s %7s %9s %9s %9s %s\n' "$nombre" "$ejec" \
      "$([ -n "$pared" ] && awk -v e="$ejec" -v p="$pared" 'BEGIN{printf "%.0f", e/p}')" \
      "$([ -n "$cpu" ] && awk -v e="$ejec" -v p="$cpu" 'BEGIN{printf "%.0f", e/p}')" \
      "$cov" "$ft" "$rss" "${cpu:-?}" "${pared:-?}" "$hall"
  done
}

fusionar() {
  for nombre in "${objetivos[@]}"; do
    local guardado="fuzz/corpus/$nombre" nuevo="$dir/fusion/$nombre"
    rm -rf "$nuevo"
    mkdir -p "$nuevo" "$guardado"
    "$fuzz/fuzz/$nombre" -merge=1 -rss_limit_mb=2560 -timeout=20 "$nuevo" "$guardado" "$dir/corpus/$nombre" \
      </dev/null 2>"$dir/$nombre.fusion.log"
    find "$guardado" -maxdepth 1 -type f -delete
    cp "$nuevo"/* "$guardado"/
    echo "$nombre: $(find "$guardado" -type f | wc -l) entradas, $(du -sh "$guardado" | cut -f1)"
  done
}

case "${1:-}" in
  --cifras) cifras; exit 0 ;;
  --fusionar) fusionar; exit 0 ;;
esac
segundos="${1:-3600}"

# Compila (y reproduce el corpus guardado) sin mutar.
bash fuzz/ejecutar.sh 0
mkdir -p "$dir/hallazgos"
# Un objetivo: si encuentra un fallo, lo deja en hallazgos/ y sigue con el
# tiempo que le queda.
objetivo() {
  local nombre="$1" corpus="$dir/corpus/$1" fin=$((SECONDS + segundos)) dicc=()
  mkdir -p "$corpus"
  [ -f "fuzz/${nombre#fuzz_}.dict" ] && dicc=(-dict="fuzz/${nombre#fuzz_}.dict")
  : >"$dir/$nombre.log"
  : >"$dir/$nombre.tiempo"
  while [ $((fin - SECONDS)) -gt 5 ]; do
    # Tiempo de CPU recibido y de pared, para saber cuánto trabajó de verdad.
    nice -n 19 /usr/bin/time -f 'cpu %U %S %e' -a -o "$dir/$nombre.tiempo" \
      "$fuzz/fuzz/$nombre" "$corpus" "fuzz/corpus/$nombre" "$fuzz/semillas/$nombre" "${dicc[@]}" \
      -max_total_time=$((fin - SECONDS)) -rss_limit_mb=2560 -timeout=20 -max_len=65536 \
      -artifact_prefix="$dir/hallazgos/$nombre-" -print_final_stats=1 \
      </dev/null >>"$dir/$nombre.log" 2>&1 || true
  done
}
for nombre in "${objetivos[@]}"; do
  objetivo "$nombre" &
done
echo "campaña en marcha: $segundos s por objetivo, registros en $dir/"
wait || true
cifras
