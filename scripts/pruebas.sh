#!/usr/bin/env bash
# Instala lo que necesitan las pruebas y ejecuta toda la batería:
# paquetes del sistema, la rueda de publicación (scripts/rueda.sh), las
# pruebas de C++ (normales y con AddressSanitizer/UBSan), las de Python contra
# el módulo compilado con esos sanitizadores, el fuzzing (el corpus guardado
# y una pasada breve de mutación: FUZZ_SEGUNDOS por objetivo, 60 por
# defecto; 0 la omite), las de Python contra la rueda instalada en cada
# CPython 3.9-3.13, los tipos, el inicio rápido del README en un clon nuevo
# y el contenido del sdist.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
# apt espera el cerrojo de dpkg si otro proceso lo tiene (hasta 15 minutos).
# Las fuentes (deb-src) de los decodificadores instrumentados las añade y
# las quita fuzz/decodificadores.sh.
APT=(apt-get -o DPkg::Lock::Timeout=900)
$SUDO "${APT[@]}" update -qq
$SUDO "${APT[@]}" install -y -qq --no-install-recommends \
  g++ pkg-config libspng-dev libturbojpeg0-dev libgif-dev libwebp-dev libutf8proc-dev \
  libgtest-dev clang libclang-rt-14-dev \
  chromium fonts-dejavu-core tmux g++-mingw-w64-x86-64-posix \
  dpkg-dev zlib1g-dev </dev/null >/dev/null

# El sdist lleva todo lo necesario para esta misma batería. Va antes que nada
# más: construirlo recorre el árbol entero, y build/ llega luego a decenas de
# miles de archivos (fuentes de Debian, sysroot de arm64, prefijo de wine).
bash scripts/comprobar_sdist.sh

# --- Los primeros minutos de quien llega nuevo --------------------------------
# El inicio rápido del README, tal como está escrito, en un clon nuevo y con el
# Python de Debian (/usr/bin/python3) delante en el PATH; y el archivo
# GraphemeBreakTest de Debian (unicode-data), con el que las pruebas de la
# rueda comprueban las letras.
bash scripts/inicio_rapido.sh
$SUDO apt-get install -y -qq --no-install-recommends unicode-data </dev/null >/dev/null
# -----------------------------------------------------------------------------

# Rueda de publicación: abi3, reparada con auditwheel, revisada con abi3audit
# (con utf8proc 2.11.3 compilado desde el paquete fuente de Debian).
RUEDA="$(bash scripts/rueda.sh dist | tee >(cat >&2) | tail -n 1)"

python3 -m pip install -q --disable-pip-version-check cmake ninja
# El intérprete del sistema también recibe la rueda y sus dependencias de
# prueba (Pillow hace falta para las semillas del fuzzing).
python3 -m pip install -q --disable-pip-version-check "$RUEDA[test]"

for variante in normal asan; do
  dir="build/pruebas-$variante"
  extra=()
  [ "$variante" = asan ] && extra=(-DTM_SANITIZAR=ON)
  # Las compilaciones de prueba no admiten avisos (-Wall -Wextra); la de la
  # rueda no se detiene por ellos.
  cmake -S . -B "$dir" -G Ninja -DTM_MODULO=OFF -DTM_PRUEBAS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
  cmake --build "$dir"
  ctest --test-dir "$dir" --output-on-failure
done

# El módulo de Python compilado con AddressSanitizer y UBSan (más el gancho de
# pruebas TM_PRUEBAS_FALLOS) y la batería de Python contra él, sin tocar el
# módulo instalado: se carga desde su carpeta de compilación vía PYTHONPATH.
# El intérprete no está instrumentado, así que las bibliotecas del sanitizador
# de GCC se precargan con LD_PRELOAD (deben inicializarse antes que nada).
# detect_leaks=0: CPython deja a propósito objetos vivos al salir (tipos,
# cadenas internadas, módulos), que LeakSanitizer daría por fugas.
# allocator_may_return_null=1: una reserva imposible acaba en bad_alloc, como
# sin sanitizador, y no en un informe de ASan. PYTHONMALLOC=malloc: los objetos
# de Python también pasan por el asignador vigilado. Se excluyen las pruebas
# `memoria` (miden memoria residente, que la contabilidad del sanitizador
# deforma) y las `prolongada` (ya corren una vez con el módulo normal).
dir=build/modulo-asan
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DTM_MODULO=ON -DTM_SANITIZAR=ON \
  -DTM_PRUEBAS_FALLOS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE="$(command -v python3)" >/dev/null
cmake --build "$dir" --target tipomorfo
volcador=()
[ -x build/pruebas-normal/volcar_imagen ] && volcador=(TM_VOLCAR_IMAGEN="$PWD/build/pruebas-normal/volcar_imagen")
env "${volcador[@]}" PYTHONPATH="$PWD/$dir" PYTHONMALLOC=malloc \
  LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  python3 -m pytest tests/python -q -p no:cacheprovider -m "not memoria and not prolongada"

# Fuzzing: decodificadores instrumentados (desde las fuentes de Debian), el
# corpus guardado entero (fuzz/corpus/) y una pasada breve de mutación.
bash fuzz/ejecutar.sh "${FUZZ_SEGUNDOS:-60}"

# ---- Integridad: ningún byte sin escribir llega a un dibujo ---------------
# El corpus guardado de fuzz_imagen y un juego de imágenes dañadas a propósito
# (fuzz/danadas.py), dibujados por el módulo de la rueda bajo valgrind (sin
# informes que pasen por nuestro código) y por el módulo con AddressSanitizer,
# que lleva los búferes sin ceros rellenos de veneno (TM_VENENO): los mismos
# dibujos con veneno y sin él. Unos 4 minutos.
bash fuzz/sin_escribir.sh instalado build/modulo-asan
# ---- fin del bloque de integridad -------------------------------------------

# Herramienta de volcado para las pruebas diferenciales de decodificación.
if [ -x build/pruebas-normal/volcar_imagen ]; then
  export TM_VOLCAR_IMAGEN="$PWD/build/pruebas-normal/volcar_imagen"
fi
# Pruebas de Python contra la rueda instalada, en cada CPython 3.9-3.13.
bash scripts/probar_rueda.sh "$RUEDA"

# Tipos: los stubs instalados frente al módulo (stubtest). Los ejemplos del
# README bajo `mypy --strict` los comprueba tests/python/test_tipos.py.
( cd build && entornos/3.11/bin/python -m mypy.stubtest tipomorfo )

# --- Otras plataformas -----------------------------------------------------
# Linux aarch64: la rueda compilada en esta máquina (reparada y auditada) y,
# bajo qemu-user, GoogleTest, la batería de Python contra esa rueda y la
# tabla de dibujos frente a la rueda de x86-64.
# macOS: solo compilación, con zig. Cada script instala lo suyo.
RUEDA_AARCH64="$(bash scripts/rueda_aarch64.sh dist | tee >(cat >&2) | tail -n 1)"
bash scripts/probar_aarch64.sh "$RUEDA_AARCH64" "$RUEDA"
bash scripts/comprobar_macos.sh
# Windows: decodificadores (desde las fuentes de Debian), núcleo, animación y
# sus pruebas con mingw-w64; GoogleTest y la tabla de dibujos bajo wine.
bash scripts/windows.sh
# ---------------------------------------------------------------------------
