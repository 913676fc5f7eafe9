"""Comprueba con `mypy --strict` los ejemplos de Python del README tal como
están escritos, contra los tipos que instala la rueda (tipomorfo-stubs).

Uso: python scripts/tipos_readme.py [README.md]
Los bloques ```python se leen seguidos, como una sola sesión (el segundo usa
el `import` del primero); el código de salida es el de mypy (o 1 si el README
no trae ningún ejemplo).
"""

import os
import re
import subprocess
import sys
import tempfile

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ejemplos(texto):
    return re.findall(r"^```python\n(.*?)^```$", texto, re.MULTILINE | re.DOTALL)


def main():
    ruta = sys.argv[1] if len(sys.argv) > 1 else os.path.join(RAIZ, "README.md")
    with open(ruta, encoding="utf-8") as f:
        bloques = ejemplos(f.read())
    if not bloques:
        print(f"tipos_readme: {ruta} no trae ningún bloque ```python", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as carpeta:
        archivo = os.path.join(carpeta, "ejemplos_readme.py")
        with open(archivo, "w", encoding="utf-8") as f:
            f.write("\n".join(bloques))
        print(f"tipos_readme: {len(bloques)} bloques de {ruta}")
        # From the temporary folder, so that nothing in the source tree is
        # taken for the module.
        return subprocess.call([sys.executable, "-m", "mypy", "--strict", "--no-incremental", archivo],
                               cwd=carpeta)


if __name__ == "__main__":
    sys.exit(main())
