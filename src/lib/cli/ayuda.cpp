#include "lib/cli/ayuda.hpp"

namespace tipomorfo::cli {

// Columns are aligned with spaces for a monospaced terminal; keep them so
// when editing a line.
const std::string_view TEXTO_AYUDA =
    "uso: tipomorfo IMAGEN [opciones]            escribe el texto dentro de la silueta\n"
    "     tipomorfo analizar IMAGEN [opciones]   examina la silueta para diseñar el texto\n"
    "     tipomorfo animar IMAGEN [opciones]     anima el tipomorfo en la terminal o en un SVG\n"
    "\n"
    "Si no se pasa --texto ni --archivo, el texto se lee de stdin (al analizar es opcional:\n"
    "si se pasa, dice en qué ancho cabe).\n"
    "\n"
    "opciones:\n"
    "  -t, --texto TEXTO     mensaje a escribir\n"
    "  -f, --archivo RUTA    leer el mensaje de un archivo\n"
    "  -w, --ancho N|auto    columnas de salida (60); auto = el menor ancho donde cabe todo\n"
    "      --aspecto F       alto/ancho de un carácter (2.0)\n"
    "      --umbral N        umbral 0-255 de separación figura/fondo (auto)\n"
    "      --sin-repetir     no repetir el texto para llenar la silueta\n"
    "      --espacios MODO   normal: colapsa espacios y separa repeticiones con uno (defecto)\n"
    "                        sin: quita todos los espacios; todos: los deja tal cual\n"
    "      --invertir        escribir en el fondo en vez de en la figura\n"
    "      --con-huecos      respetar los huecos interiores del color del fondo\n"
    "      --suavizar N      unir trazos punteados o hechos de letras (radio en píxeles)\n"
    "      --desfase N       empezar el texto N letras más adelante\n"
    "  -h, --help            mostrar esta ayuda\n"
    "\n"
    "salida (dibujar y animar):\n"
    "      --colores C1,C2   degradado horizontal en hexadecimal (#ff2d55,#b44dff)\n"
    "                        o \"imagen\": cada letra con el color de la imagen en su sitio\n"
    "      --svg RUTA        guardar un SVG en vez de imprimir (animado con animar)\n"
    "      --fondo COLOR     color de fondo del SVG (transparente si no se indica)\n"
    "      --tamano PX       tamaño de letra del SVG (14)\n"
    "\n"
    "animar:\n"
    "      --paso N          letras que avanza el texto por fotograma (1; 0 = quieto)\n"
    "      --latido F        la figura late encogiéndose hasta F (0-1, p. ej. 0.2)\n"
    "      --fotogramas N    cuántos fotogramas (auto: los justos para un bucle sin costura)\n"
    "      --intervalo S     segundos por fotograma (0.08)\n"
    "      --veces N         vueltas en la terminal (sin fin; 1 si la salida no es una terminal)\n"
    "\n"
    "Ctrl+C detiene la animación.";

}  // namespace tipomorfo::cli
