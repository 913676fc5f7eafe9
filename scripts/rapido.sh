#!/usr/bin/env bash
# Ciclo rápido para quien cambia el código: compila en la carpeta del
# proyecto (build/rapido) el núcleo con sus pruebas de GoogleTest y el módulo
# de Python, ejecuta las pruebas de C++ y después las de Python (pytest)
# contra ese módulo, cargado con PYTHONPATH, sin instalarlo. Fuera de
# build/rapido solo cambia una cosa: instala con apt los paquetes que falten.
# CMake, Ninja, pytest y compañía van a un entorno virtual en build/rapido.
# Omite las pruebas `prolongada` (las ejecuta scripts/pruebas.sh).
#
# Uso: bash scripts/rapido.sh [OPCIONES DE PYTEST...]   (PYTHON elige el
# intérprete; python3 por defecto)
set -euo pipefail
cd "$(dirname "$0")/.."
python="${PYTHON:-python3}"
dir=build/rapido

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi
paquetes=(g++ pkg-config libspng-dev libturbojpeg0-dev libgif-dev libwebp-dev libutf8proc-dev
          libgtest-dev python3-venv python3-dev tmux)
faltan=()
for p in "${paquetes[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "rapido.sh: instalando con apt: ${faltan[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${faltan[@]}" </dev/null >/dev/null
fi

if [ ! -x "$dir/venv/bin/python" ]; then
  "$python" -m venv "$dir/venv"
fi
"$dir/venv/bin/python" -m pip install -q --disable-pip-version-check \
  "cmake>=3.26" ninja "pytest>=7" "pillow>=9" "numpy>=1.21" "mypy>=1.10"
export PATH="$PWD/$dir/venv/bin:$PATH"

cmake -S . -B "$dir" -G Ninja -DTM_MODULO=ON -DTM_PRUEBAS=ON -DTM_PRUEBAS_FALLOS=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE="$PWD/$dir/venv/bin/python" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure

volcador=()
[ -x "$dir/volcar_imagen" ] && volcador=(TM_VOLCAR_IMAGEN="$PWD/$dir/volcar_imagen")
env "${volcador[@]}" PYTHONPATH="$PWD/$dir" \
  "$dir/venv/bin/python" -m pytest tests/python -q -p no:cacheprovider -m "not prolongada" "$@"
echo "rapido.sh: todo bien en ${SECONDS} s" >&2
