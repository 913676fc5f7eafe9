#!/usr/bin/env bash
# Ejecuta el inicio rápido del README tal como está escrito, como lo haría
# quien llega nuevo a un Debian recién instalado: en un clon nuevo del
# repositorio (en una carpeta temporal que se borra al final), con el Python
# de Debian (/usr/bin/python3, gestionado externamente según PEP 668) y solo
# las carpetas del sistema en el PATH. La orden se saca del README: el
# bloque ```sh del apartado «Inicio rápido» que empieza por apt-get. Debe
# correr como root (o con sudo) porque la orden instala paquetes con apt.
# Falla si la orden falla o si no dibuja el corazón.
#
# Uso: bash scripts/inicio_rapido.sh
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "inicio_rapido.sh: hace falta root o sudo" >&2; exit 2; }
  SUDO="sudo"
fi

orden="$(python3 - README.md <<'PY'
import re, sys
texto = open(sys.argv[1], encoding="utf-8").read()
seccion = re.search(r"^## Inicio rápido\n(.*?)^## ", texto, re.MULTILINE | re.DOTALL)
bloques = re.findall(r"^```sh\n(.*?)^```$", seccion.group(1) if seccion else "", re.MULTILINE | re.DOTALL)
ordenes = [b.strip() for b in bloques if b.startswith("apt-get ")]
if len(ordenes) != 1 or "\n" in ordenes[0]:
    sys.exit("inicio_rapido.sh: el README debe traer en «Inicio rápido» una sola orden de una línea que empiece por apt-get")
print(ordenes[0])
PY
)"

ls /usr/lib/python3*/EXTERNALLY-MANAGED >/dev/null 2>&1 || {
  echo "inicio_rapido.sh: /usr/bin/python3 no es un Python de Debian gestionado externamente" >&2; exit 1; }

temporal="$(mktemp -d)"
trap '$SUDO rm -rf "$temporal"' EXIT
git clone -q . "$temporal/tipomorfo"
echo "inicio_rapido.sh: $orden" >&2
salida="$temporal/salida.txt"
(cd "$temporal/tipomorfo" &&
 $SUDO env -i HOME="$HOME" PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 \
   bash -euo pipefail -c "$orden" </dev/null) | tee "$salida"
grep -q "te quiero te quiero" "$salida" || { echo "inicio_rapido.sh: la orden no dibujó el corazón" >&2; exit 1; }
echo "inicio_rapido.sh: hecho en ${SECONDS} s" >&2
