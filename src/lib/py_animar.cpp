// tipomorfo.animar: converts the arguments in signature order, reads the
// width and whitespace words, decodes the picture and returns the frames
// as a list of str.
#include <Python.h>

#include <array>
#include <optional>
#include <string>

#include "animacion/fotogramas/animacion.hpp"
#include "core/comun/opciones.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"
#include "lib/opciones_dibujo.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC =
    "animar(imagen, texto, fotogramas=None, paso=1, latido=0.0, ancho=..., aspecto=2.0, "
    "repetir=True, espacios=\"normal\", umbral=None, invertir=False, huecos=False, suavizar=0, "
    "desfase=0, color=False)\n--\n\n"
    "Fotogramas de un tipomorfo animado: el texto avanza `paso` letras por\n"
    "fotograma y, con `latido` > 0, la figura late una vez por vuelta. Con\n"
    "`fotogramas=None` se calculan los justos para un bucle sin costura.";

constexpr auto PARAMETROS = enlace::unir(
    std::array<const char*, 5>{"imagen", "texto", "fotogramas", "paso", "latido"}, PARAMETROS_DE_DIBUJO);

enlace::Ref animar(PyObject* args, PyObject* kwargs) {
  const auto a = enlace::enlazar("animar", PARAMETROS, 2, args, kwargs);

  // Converted in signature order: the first refusal is the one raised.
  const Imagen imagen = enlace::imagen(a[0], "imagen");
  const enlace::TextoUtf8 texto = enlace::texto_utf8(a[1], "texto");
  OpcionesAnimacion animacion;
  animacion.fotogramas = a[2] ? enlace::cuenta_opcional(a[2], "fotogramas") : std::nullopt;
  animacion.paso = a[3] ? enlace::cuenta(a[3], "paso") : 1;
  animacion.latido = a[4] ? enlace::real32(a[4], "latido") : 0.0f;
  const Opciones o = convertir_opciones_dibujo<PARAMETROS>(a);
  ImagenDecodificada decodificada = enlace::exigir(cargar_para_silueta(imagen, enlace::hay_que_parar));
  return enlace::a_lista_str(
      enlace::exigir(animar_texto(std::move(decodificada), texto.vista(), o, animacion)));
}

}  // namespace

PyMethodDef DEF_ANIMAR = enlace::definir<animar>("animar", DOC);

}  // namespace tipomorfo::py
