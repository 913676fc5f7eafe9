#!/usr/bin/env bash
# Construye el sdist y comprueba que lleva cada archivo que git sigue (las
# pruebas, bench/, fuzz/, scripts/, ejemplos/...), para que scripts/pruebas.sh
# funcione también desde un sdist desempaquetado, y que no lleva nada de
# build/ ni de dist/. Fuera de un clon de git solo comprueba que se construye.
set -euo pipefail
cd "$(dirname "$0")/.."

herramientas=build/rueda/herramientas
destino=build/sdist
rm -rf "$destino"
[ -x "$herramientas/bin/python" ] || python3 -m venv "$herramientas"
"$herramientas/bin/python" -m pip install -q --disable-pip-version-check build
"$herramientas/bin/python" -m build -q --sdist --outdir "$destino" . >/dev/null
sdist=("$destino"/tipomorfo-*.tar.gz)
[ -f "${sdist[0]}" ] || { echo "comprobar_sdist.sh: no se construyó el sdist" >&2; exit 1; }
echo "sdist: ${sdist[0]} ($(du -k "${sdist[0]}" | cut -f1) KiB)"

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" != "$PWD" ]; then
  echo "comprobar_sdist.sh: no es un clon de git; no se compara con git ls-files"
  exit 0
fi
contenido="$(tar -tzf "${sdist[0]}" | sed 's|^[^/]*/||' | grep -v '/$' | sort)"
faltan="$(comm -23 <(git ls-files | sort) <(printf '%s\n' "$contenido"))"
if [ -n "$faltan" ]; then
  printf 'comprobar_sdist.sh: al sdist le faltan archivos de git:\n%s\n' "$faltan" >&2
  exit 1
fi
sobran="$(grep -E '^(build|dist|_skbuild)/' <<<"$contenido" || true)"
if [ -n "$sobran" ]; then
  printf 'comprobar_sdist.sh: el sdist lleva salidas de compilación:\n%s\n' "$sobran" >&2
  exit 1
fi
echo "el sdist lleva los $(git ls-files | wc -l) archivos de git"
