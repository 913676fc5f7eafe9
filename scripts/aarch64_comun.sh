# Funciones comunes de scripts/rueda_aarch64.sh y scripts/probar_aarch64.sh
# (se cargan con `source`): el entorno para compilar y ejecutar en aarch64
# sobre una máquina Debian x86-64.
#   aarch64_paquetes         añade la arquitectura arm64 (si falta) e instala
#                            el compilador cruzado, qemu-user y las bibliotecas
#                            arm64 (multiarch: conviven con las del sistema)
#   aarch64_binfmt           hace que el núcleo ejecute los binarios aarch64
#                            con qemu-aarch64 (binfmt_misc); aarch64_deshacer
#                            retira lo que esta hizo y nada más
#   aarch64_python CARPETA   el CPython 3.11 de Debian para arm64, sacado de
#                            su paquete a CARPETA; escribe la ruta del intérprete
# Usa SUDO (vacío si ya se es root).

AARCH64_QEMU=/usr/bin/qemu-aarch64
AARCH64_CARGADOR=/lib/ld-linux-aarch64.so.1
# Las bibliotecas que cargaría un binario aarch64, en el formato de ldd.
AARCH64_LISTAR_BIBLIOTECAS="$AARCH64_QEMU $AARCH64_CARGADOR --list"

aarch64_paquetes() {
  local paquetes=(crossbuild-essential-arm64 qemu-user pkg-config binutils
    libspng-dev:arm64 libturbojpeg0-dev:arm64 libgif-dev:arm64 libwebp-dev:arm64
    libutf8proc-dev:arm64 libpython3.11-dev:arm64 libgtest-dev:arm64 libstdc++6:arm64)
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
    $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  elif ! dpkg-query -W -f='${Status}\n' "${paquetes[@]}" 2>/dev/null | grep -qv '^install ok installed$' &&
       [ "$(dpkg-query -W -f='${Status}\n' "${paquetes[@]}" 2>/dev/null | wc -l)" -eq "${#paquetes[@]}" ]; then
    return 0   # ya está todo
  else
    $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${paquetes[@]}" </dev/null >/dev/null
}

BINFMT=/proc/sys/fs/binfmt_misc
AARCH64_BINFMT_NOMBRE=tipomorfo-aarch64
AARCH64_BINFMT_MONTADO=""
AARCH64_BINFMT_REGISTRADO=""

# ¿Hay ya una entrada activa que reconozca los ELF aarch64? (la de
# qemu-user-binfmt, la de otro usuario...) Entonces se usa esa y no se toca.
aarch64_binfmt_existente() {
  local entrada
  grep -qx enabled "$BINFMT/status" 2>/dev/null || return 1
  for entrada in "$BINFMT"/*; do
    case "${entrada##*/}" in register|status) continue ;; esac
    [ -f "$entrada" ] || continue
    if grep -qx enabled "$entrada" && grep -q '^magic 7f454c460201010000000000000000000200b700' "$entrada"; then
      echo "${entrada##*/}"
      return 0
    fi
  done
  return 1
}

aarch64_binfmt() {
  if ! mountpoint -q "$BINFMT"; then
    $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
    AARCH64_BINFMT_MONTADO=1
  fi
  local existente
  if existente="$(aarch64_binfmt_existente)"; then
    echo "binfmt_misc: se usa la entrada existente $existente" >&2
    return 0
  fi
  # La firma de un ELF de 64 bits little-endian con e_machine = 183 (AArch64).
  # F: el núcleo abre qemu al registrar, así vale también fuera de este
  # espacio de montaje.
  printf '%s' ":$AARCH64_BINFMT_NOMBRE:M::"'\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":$AARCH64_QEMU:F" |
    $SUDO tee "$BINFMT/register" >/dev/null
  AARCH64_BINFMT_REGISTRADO=1
  echo "binfmt_misc: registrada $AARCH64_BINFMT_NOMBRE (se retira al terminar)" >&2
}

aarch64_deshacer() {
  if [ -n "$AARCH64_BINFMT_REGISTRADO" ] && [ -e "$BINFMT/$AARCH64_BINFMT_NOMBRE" ]; then
    echo -1 | $SUDO tee "$BINFMT/$AARCH64_BINFMT_NOMBRE" >/dev/null || true
  fi
  AARCH64_BINFMT_REGISTRADO=""
  if [ -n "$AARCH64_BINFMT_MONTADO" ]; then
    $SUDO umount "$BINFMT" || true
  fi
  AARCH64_BINFMT_MONTADO=""
}

# El binario de CPython 3.11 para arm64 (paquete python3.11-minimal, que no
# puede instalarse junto al de x86-64); la biblioteca estándar y sus módulos
# de extensión aarch64 vienen de libpython3.11-stdlib:arm64, que sí convive.
aarch64_python() {
  local carpeta="$1" deb
  rm -rf "$carpeta"
  mkdir -p "$carpeta/debs"
  (cd "$carpeta/debs" && apt-get download -qq "python3.11-minimal:arm64=$(dpkg-query -W -f='${Version}' libpython3.11-stdlib:arm64)" >/dev/null)
  for deb in "$carpeta"/debs/*.deb; do dpkg-deb -x "$deb" "$carpeta/raiz"; done
  echo "$carpeta/raiz/usr/bin/python3.11"
}
