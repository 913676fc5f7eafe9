// tipomorfo.dibujar: converts the arguments in signature order, reads the
// width and whitespace words, decodes the picture, draws.
#include <Python.h>

#include <array>
#include <string>

#include "core/dibujo/dibujo.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC =
    "dibujar(imagen, texto, ancho=..., aspecto=2.0, repetir=True, espacios=\"normal\", "
    "umbral=None, invertir=False, huecos=False, suavizar=0, desfase=0, color=False)\n--\n\n"
    "Escribe `texto` dentro de la silueta de `imagen` (ruta o bytes) y devuelve\n"
    "el resultado como texto multilínea. `ancho=\"auto\"` elige el menor ancho en\n"
    "el que cabe todo el texto. `color=True` pinta cada letra (ANSI truecolor)\n"
    "con el color de la imagen en su posición.";

constexpr std::array<const char*, 12> PARAMETROS{
    "imagen", "texto",  "ancho",  "aspecto",  "repetir", "espacios",
    "umbral", "invertir", "huecos", "suavizar", "desfase", "color"};

enlace::Ref dibujar(PyObject* args, PyObject* kwargs) {
  const auto a = enlace::enlazar("dibujar", PARAMETROS, 2, args, kwargs);
  Imagen imagen = enlace::imagen(a[0], "imagen");
  const std::string texto = enlace::texto(a[1], "texto");
  const enlace::AnchoPy ancho =
      a[2] ? enlace::ancho(a[2], "ancho") : enlace::AnchoPy{std::uint64_t{60}};
  Opciones o;
  o.aspecto = a[3] ? enlace::real32(a[3], "aspecto") : 2.0f;
  o.repetir = a[4] ? enlace::bandera(a[4], "repetir") : true;
  const std::string espacios = a[5] ? enlace::texto(a[5], "espacios") : std::string("normal");
  o.umbral = a[6] ? enlace::umbral(a[6], "umbral") : std::nullopt;
  o.invertir = a[7] ? enlace::bandera(a[7], "invertir") : false;
  o.huecos = a[8] ? enlace::bandera(a[8], "huecos") : false;
  o.suavizar = a[9] ? enlace::cuenta(a[9], "suavizar") : 0;
  o.desfase = a[10] ? enlace::cuenta(a[10], "desfase") : 0;
  o.color = a[11] ? enlace::bandera(a[11], "color") : false;

  o.ancho = enlace::exigir(enlace::leer(ancho));
  o.espacios = enlace::exigir(leer_espacios(espacios));
  ImagenDecodificada decodificada = enlace::exigir(cargar_imagen(imagen));
  return enlace::a_str(enlace::exigir(dibujar_texto(std::move(decodificada), texto, o)));
}

}  // namespace

PyMethodDef DEF_DIBUJAR = enlace::definir<dibujar>("dibujar", DOC);

}  // namespace tipomorfo::py
