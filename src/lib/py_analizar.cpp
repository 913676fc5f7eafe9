// Python function analizar: the silhouette analysis as a dict.
#include <Python.h>

#include <array>
#include <optional>
#include <string>

#include "core/analisis/analisis.hpp"
#include "core/comun/opciones.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/enlace/argumentos.hpp"
#include "lib/enlace/conversion.hpp"
#include "lib/enlace/errores.hpp"
#include "lib/enlace/guardia.hpp"
#include "lib/opciones_dibujo.hpp"

namespace tipomorfo::py {
namespace {

constexpr const char* DOC_ANALIZAR =
    "analizar(imagen, texto=None, ancho=..., aspecto=2.0, espacios=\"normal\", umbral=None, "
    "invertir=False, huecos=False, suavizar=0)\n--\n\n"
    "Examina la silueta sin escribir nada: cuántas letras/palabras caben, cómo\n"
    "se reparten por fila y, si se pasa `texto`, en qué ancho cabe completo.";

// The drawing parameters without repetir, desfase and color, which keep
// their defaults (true, 0, false).
constexpr std::array<const char*, 9> PARAMETROS{"imagen",   "texto",    "ancho",  "aspecto", "espacios",
                                                "umbral",   "invertir", "huecos", "suavizar"};

void poner(PyObject* dict, const char* clave, enlace::Ref valor) {
  enlace::comprobar(PyDict_SetItemString(dict, clave, valor.get()));
}

enlace::Ref lista_de_enteros(const std::vector<std::uint64_t>& numeros) {
  enlace::Ref lista = enlace::Ref::nueva(PyList_New(0));
  for (const std::uint64_t n : numeros) enlace::comprobar(PyList_Append(lista.get(), enlace::a_int(n).get()));
  return lista;
}

// Keys in a fixed order: Python dicts keep insertion order, and callers
// (and the docs) rely on it.
enlace::Ref a_dict(const Analisis& a) {
  enlace::Ref dict = enlace::Ref::nueva(PyDict_New());
  PyObject* d = dict.get();
  poner(d, "ancho", enlace::a_int(a.ancho));
  poner(d, "filas", enlace::a_int(a.filas));
  poner(d, "letras", enlace::a_int(a.letras));
  poner(d, "palabras_aprox", enlace::a_int(a.palabras_aprox()));
  poner(d, "letras_por_fila", lista_de_enteros(a.letras_por_fila));
  poner(d, "tramos", enlace::a_int(a.tramos));
  poner(d, "tramo_min", enlace::a_int(a.tramo_min));
  poner(d, "tramo_max", enlace::a_int(a.tramo_max));
  poner(d, "plantilla", enlace::a_str(a.plantilla));

  enlace::Ref por_ancho = enlace::Ref::nueva(PyDict_New());
  for (const AnchoReferencia& r : a.letras_por_ancho) {
    enlace::comprobar(
        PyDict_SetItem(por_ancho.get(), enlace::a_int(r.ancho).get(), enlace::a_int(r.letras).get()));
  }
  poner(d, "letras_por_ancho", std::move(por_ancho));

  if (a.texto_letras) {
    poner(d, "texto_letras", enlace::a_int(*a.texto_letras));
    const bool hay_ancho = a.ancho_recomendado && a.ancho_recomendado->ok();
    poner(d, "ancho_recomendado",
          hay_ancho ? enlace::a_int(a.ancho_recomendado->valor()) : enlace::Ref::prestada(Py_None));
    poner(d, "sobran", enlace::a_int_con_signo(a.sobran()));
  }
  return dict;
}

enlace::Ref analizar(PyObject* args, PyObject* kwargs) {
  const auto a = enlace::enlazar("analizar", PARAMETROS, 1, args, kwargs);

  // Converted in signature order: the first refusal is the one raised.
  const Imagen imagen = enlace::imagen(a[0], "imagen");
  const std::optional<enlace::TextoUtf8> texto = a[1] ? enlace::texto_utf8_opcional(a[1], "texto") : std::nullopt;
  const Opciones opciones = convertir_opciones_dibujo<PARAMETROS>(a);

  ImagenDecodificada decodificada = enlace::exigir(cargar_para_silueta(imagen, enlace::hay_que_parar));
  std::optional<std::string_view> vista;
  if (texto) vista = texto->vista();
  const Analisis analisis = enlace::exigir(analizar_silueta(std::move(decodificada), vista, opciones));
  return a_dict(analisis);
}

}  // namespace

// Registered by the module initialisation (modulo.cpp). CPython keeps a
// pointer to the definition for the life of the function object, hence a
// definition with static storage.
PyMethodDef DEF_ANALIZAR = enlace::definir<analizar>("analizar", DOC_ANALIZAR);

}  // namespace tipomorfo::py
