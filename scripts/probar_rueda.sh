#!/usr/bin/env bash
# Prueba una rueda instalada, no el árbol de fuentes: para cada CPython
# 3.9-3.13 (~/.pyenv/versions/3.X.*/bin/python) crea un entorno virtual
# nuevo en build/entornos/3.X, instala la rueda con sus dependencias de
# prueba y ejecuta allí las pruebas de Python desde fuera del árbol.
# - Las pruebas marcadas `prolongada` corren una sola vez, en 3.11 (que
#   también recibe mypy para los tipos).
# - 3.13 corre dos veces: una normal y otra con las seis bibliotecas del
#   sistema que la rueda lleva dentro fuera del alcance del cargador (espacio
#   de montaje propio, con un archivo vacío montado sobre cada una); antes se
#   comprueba que así el módulo sin reparar de build/rueda/cruda, enlazado con
#   las del sistema, ya no se importa. En esa segunda pasada se omiten las
#   comparaciones con volcar_imagen, que está enlazado con las del sistema.
# Termina con una tabla intérprete × resultado y falla si falla cualquier
# intérprete o si falta alguno.
#
# Uso: bash scripts/probar_rueda.sh RUEDA [3.9 3.10 ...]
set -euo pipefail
cd "$(dirname "$0")/.."
raiz="$PWD"

[ $# -ge 1 ] && [ -f "$1" ] || { echo "probar_rueda.sh: falta la rueda (uso: probar_rueda.sh RUEDA)" >&2; exit 2; }
rueda="$(realpath "$1")"
shift
versiones=("$@")
[ ${#versiones[@]} -gt 0 ] || versiones=(3.9 3.10 3.11 3.12 3.13 3.13-oculta)
VERSION_COMPLETA=3.11   # prolongadas y mypy
SUFIJO_OCULTA=-oculta   # 3.X-oculta: sin las bibliotecas del sistema

BIBLIOTECAS='lib(spng|turbojpeg|gif|webp|webpdemux|utf8proc)\.so'
fuera="$(mktemp -d)"   # carpeta de trabajo fuera del árbol de fuentes
trap 'rm -rf "$fuera"' EXIT

# Ejecuta una orden con las bibliotecas de $OCULTAR tapadas por un archivo
# vacío, en un espacio de montaje propio (el resto del sistema no lo ve).
sin_bibliotecas() {
  local separar=(unshare -m --propagation private)
  [ "$(id -u)" -eq 0 ] || separar=(unshare -r -m --propagation private)
  "${separar[@]}" bash -c 'set -e; vacio=$(mktemp); for f in $OCULTAR; do mount --bind "$vacio" "$f"; done
                           exec "$@"' sin_bibliotecas "$@"
}

# Prepara OCULTAR con las copias del sistema de las seis bibliotecas y
# comprueba que ocultarlas basta para que un módulo enlazado con ellas falle.
preparar_ocultacion() {
  local python="$1"
  local cruda=("$raiz"/build/rueda/cruda/tipomorfo-*.whl)
  [ -f "${cruda[0]}" ] || { echo "probar_rueda.sh: falta la rueda sin reparar en build/rueda/cruda (scripts/rueda.sh)" >&2; return 1; }
  local modulo="$fuera/cruda"
  "$python" -m zipfile -e "${cruda[0]}" "$modulo"
  # Its utf8proc is the one scripts/rueda.sh built in build/rueda/utf8proc.
  local rutas="$raiz/build/rueda/utf8proc/prefijo/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  OCULTAR="$(LD_LIBRARY_PATH="$rutas" ldd "$modulo"/tipomorfo*.so | awk '$2 == "=>" && $3 ~ /^\// {print $3}' \
             | grep -E "/$BIBLIOTECAS" | xargs -r readlink -f | sort -u | tr '\n' ' ')"
  export OCULTAR
  local n
  n=$(wc -w <<<"$OCULTAR")
  if [ "$n" -ne 6 ]; then
    echo "probar_rueda.sh: se esperaban 6 bibliotecas del sistema que ocultar y hay $n: $OCULTAR" >&2
    return 1
  fi
  echo "bibliotecas del sistema ocultas: $OCULTAR"
  local importar=(env -C "$fuera" LD_LIBRARY_PATH="$rutas" "$python" -c "import sys; sys.path.insert(0, '$modulo'); import tipomorfo")
  "${importar[@]}" || { echo "probar_rueda.sh: el módulo sin reparar no se importa ni con las bibliotecas a la vista" >&2; return 1; }
  local error
  if error=$(sin_bibliotecas "${importar[@]}" 2>&1); then
    echo "probar_rueda.sh: con las bibliotecas ocultas el módulo sin reparar aún se importa: la ocultación no sirve" >&2
    return 1
  fi
  echo "sin ellas, el módulo sin reparar falla como debe: $(tail -n 1 <<<"$error")"
}

resultados=()
fallo=0
for pasada in "${versiones[@]}"; do
  version="${pasada%"$SUFIJO_OCULTA"}"
  interprete="$(ls -d "$HOME"/.pyenv/versions/"$version".*/bin/python 2>/dev/null | sort -V | tail -n 1 || true)"
  if [ -z "$interprete" ] || [ ! -x "$interprete" ]; then
    echo "probar_rueda.sh: falta CPython $version (no hay ~/.pyenv/versions/$version.*/bin/python)" >&2
    resultados+=("$pasada|falta el intérprete")
    fallo=1
    continue
  fi
  echo "=== CPython $pasada: $interprete"
  entorno="$raiz/build/entornos/$pasada"
  rm -rf "$entorno"
  extras=test
  [ "$version" = "$VERSION_COMPLETA" ] && extras=test,tipos
  if ! { "$interprete" -m venv "$entorno" &&
         "$entorno/bin/python" -m pip install -q --disable-pip-version-check "$rueda[$extras]"; }; then
    resultados+=("$pasada|no se pudo instalar la rueda")
    fallo=1
    continue
  fi

  marcas=(-m "not prolongada")
  [ "$version" = "$VERSION_COMPLETA" ] && marcas=()
  orden=(env -C "$fuera" "$entorno/bin/pytest" -p no:cacheprovider -rfE "${marcas[@]}" "$raiz/tests/python")
  registro="$fuera/pytest-$pasada.log"
  nota=""
  estado=0
  if [ "$pasada" != "$version" ]; then
    # volcar_imagen está enlazado con las bibliotecas del sistema.
    preparar_ocultacion "$entorno/bin/python" || { resultados+=("$pasada|la ocultación no se pudo comprobar"); fallo=1; continue; }
    sin_bibliotecas env -u TM_VOLCAR_IMAGEN "${orden[@]}" 2>&1 | tee "$registro" || estado=$?
    nota=" (bibliotecas del sistema ocultas)"
  else
    "${orden[@]}" 2>&1 | tee "$registro" || estado=$?
  fi
  [ "$version" = "$VERSION_COMPLETA" ] && nota=" (con las prolongadas)"

  # The module under test must be the wheel's, inside the fresh environment.
  if ! grep -q "^tipomorfo: $entorno/lib/python$version/site-packages/" "$registro"; then
    echo "probar_rueda.sh: CPython $version no probó el módulo instalado en $entorno" >&2
    estado=1
  fi
  resumen="$(grep -E '^=+ .*(passed|failed|error|no tests ran).* in [0-9.]+s' "$registro" | tail -n 1 | sed -E 's/^=+ //; s/ =+$//')"
  [ "$estado" -eq 0 ] || fallo=1
  resultados+=("$pasada|${resumen:-sin resumen de pytest}$nota$( [ "$estado" -eq 0 ] || echo " -> FALLO")")
done

echo
echo "Rueda: $(basename "$rueda") (pruebas en ${SECONDS} s)"
printf '%-12s %s\n' "CPython" "resultado"
for r in "${resultados[@]}"; do
  printf '%-12s %s\n' "${r%%|*}" "${r#*|}"
done
exit "$fallo"
