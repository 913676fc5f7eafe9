// tipomorfo.dibujar: converts the arguments in signature order, reads the
// width and whitespace words, decodes the picture, draws.
#include <Python.h>

#include <array>
#include <string>
#include <string_view>

#include "core/dibujo/dibujo.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"
#include "lib/opciones_dibujo.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC =
    "dibujar(imagen, texto, ancho=..., aspecto=2.0, repetir=True, espacios=\"normal\", "
    "umbral=None, invertir=False, huecos=False, suavizar=0, desfase=0, color=False)\n--\n\n"
    "Escribe `texto` dentro de la silueta de `imagen` (ruta o bytes) y devuelve\n"
    "el resultado como texto multilínea. `ancho=\"auto\"` elige el menor ancho en\n"
    "el que cabe todo el texto. `color=True` pinta cada letra (ANSI truecolor)\n"
    "con el color de la imagen en su posición.";

// The order fixes the indices: imagen is 0, texto is 1 and the drawing options start at 2. It is a
// constexpr at namespace scope because it also serves as a template argument below.
constexpr auto PARAMETROS = enlace::unir(std::array<const char*, 2>{"imagen", "texto"}, PARAMETROS_DE_DIBUJO);

enlace::Ref dibujar(PyObject* args, PyObject* kwargs) {
  const auto a = enlace::enlazar("dibujar", PARAMETROS, 2, args, kwargs);
  Imagen imagen = enlace::imagen(a[0], "imagen");
  const enlace::TextoUtf8 utf8 = enlace::texto_utf8(a[1], "texto");
  const std::string_view texto = utf8.vista();
  const Opciones o = convertir_opciones_dibujo<PARAMETROS>(a);
  // The samples only become the mask and the colours, which read them in
  // either channel order: they may come in the file's.
  ImagenDecodificada decodificada =
      enlace::exigir(cargar_para_silueta(imagen, enlace::hay_que_parar, Orden::Cualquiera));
  return enlace::a_str(enlace::exigir(dibujar_texto(std::move(decodificada), texto, o)));
}

}  // namespace

PyMethodDef DEF_DIBUJAR = enlace::definir<dibujar>("dibujar", DOC);

}  // namespace tipomorfo::py
