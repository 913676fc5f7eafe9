#include "lib/cli/ejecucion.hpp"

#include <string_view>

#include "animacion/fotogramas/animacion.hpp"
#include "animacion/salida/colores.hpp"
#include "animacion/salida/reproductor.hpp"
#include "animacion/salida/svg.hpp"
#include "core/analisis/analisis.hpp"
#include "core/comun/numeros.hpp"
#include "core/dibujo/dibujo.hpp"
#include "core/imagen/imagen.hpp"
#include "lib/cli/ayuda.hpp"
#include "lib/cli/entrada.hpp"
#include "lib/cli/escritura.hpp"
#include "lib/cli/informe.hpp"
#include "sistema/archivo.hpp"

namespace tipomorfo::cli {

namespace {

// The interval of --intervalo when it is not given: 0.08 as a 32-bit float
// (0.0799999982…), also for the player, which takes it widened to double;
// the SVG writer's own default is that float too. The Python function
// reproducir defaults to the 64-bit 0.08 instead, a slightly different
// pause: the two defaults are meant to differ and are kept apart.
constexpr float INTERVALO_POR_DEFECTO = 0.08f;

Fallo fallo(const ErrorDibujo& e) { return Fallo{e.texto()}; }

// The text of the call, absent for analizar without one. Errors of the
// reading come back as the Desenlace to end with.
std::variant<std::optional<std::string>, Desenlace> leer_texto(const Argumentos& a, const Entorno& entorno) {
  if (a.texto) return a.texto;
  if (a.archivo) {
    Lectura l = leer_archivo(*a.archivo, entorno.hay_que_parar);
    if (auto* e = std::get_if<ErrorLectura>(&l)) {
      if (e->interrumpida) return Desenlace{Interrumpido{}};
      return Desenlace{Fallo{*a.archivo + ": " + e->descripcion}};
    }
    return std::optional<std::string>(std::move(std::get<std::string>(l)));
  }
  if (a.comando == Comando::Analizar) return std::optional<std::string>();
  Lectura l = leer_descriptor(entorno.entrada, entorno.hay_que_parar);
  if (auto* e = std::get_if<ErrorLectura>(&l)) {
    if (e->interrumpida) return Desenlace{Interrumpido{}};
    return Desenlace{Fallo{e->descripcion}};
  }
  return std::optional<std::string>(std::move(std::get<std::string>(l)));
}

// Output of the drawing and animation commands: an SVG file, the drawing
// printed, or the frames played.
Desenlace salida(const Argumentos& a, std::vector<std::string> fotogramas, const Entorno& entorno) {
  std::vector<Rgb> degradado;
  if (a.colores) {
    auto r = leer_colores_con_comas(*a.colores);
    if (!r) return fallo(r.error());
    degradado = std::move(r).valor();
  }
  const double intervalo = a.intervalo.value_or(static_cast<double>(INTERVALO_POR_DEFECTO));

  if (a.svg) {
    OpcionesSvg o;
    o.intervalo = a_float(intervalo);
    o.colores = a.colores ? degradado : colores_por_defecto();
    o.fondo = a.fondo;
    o.tamano = a.tamano;
    o.aspecto = a.opciones.aspecto;
    auto documento = escribir_svg(fotogramas, o);
    if (!documento) return fallo(documento.error());
    // The file is only touched once the document is complete.
    if (auto error = escribir_archivo(*a.svg, *documento)) return Fallo{*a.svg + ": " + *error};
    return Imprimir{*a.svg + ": " + std::to_string(fotogramas.size()) + " fotograma(s)"};
  }

  if (a.comando == Comando::Dibujar) return Imprimir{pintar_degradado(fotogramas.front(), degradado)};

  std::optional<std::uint64_t> veces = a.veces;
  if (!veces && !entorno.salida_es_terminal) veces = 1;
  return Reproducir{std::move(fotogramas), intervalo, veces, std::move(degradado)};
}

}  // namespace

Desenlace ejecutar(const std::vector<std::string>& argumentos, const Entorno& entorno) {
  ArgumentosLeidos leidos = leer_argumentos(argumentos);
  if (auto* a = std::get_if<Argumentos>(&leidos)) return ejecutar(*a, entorno);
  if (auto* f = std::get_if<Fallo>(&leidos)) return std::move(*f);
  return Ayuda{};
}

Desenlace ejecutar(const Argumentos& a, const Entorno& entorno) {
  if (!a.ruta_imagen) return Fallo{"falta la ruta de la imagen"};
  auto texto_o_fin = leer_texto(a, entorno);
  if (auto* fin = std::get_if<Desenlace>(&texto_o_fin)) return std::move(*fin);
  std::optional<std::string> texto = std::move(std::get<std::optional<std::string>>(texto_o_fin));

  // The picture after the text, so that a text error is reported first. A
  // drawing reads it through its silhouette alone, in either channel
  // order; the rest take it red first.
  const Orden orden = a.comando == Comando::Dibujar ? Orden::Cualquiera : Orden::Rgb;
  auto imagen = cargar_para_silueta(Imagen{Imagen::Ruta{sistema::ruta_nativa(*a.ruta_imagen)}},
                                    entorno.hay_que_parar, orden);
  if (!imagen) {
    if (imagen.error().imagen().interrumpida) return Interrumpido{};
    return fallo(imagen.error());
  }

  switch (a.comando) {
    case Comando::Dibujar: {
      auto dibujo = dibujar_texto(std::move(imagen).valor(), *texto, a.opciones);
      if (!dibujo) return fallo(dibujo.error());
      std::vector<std::string> fotogramas;
      fotogramas.push_back(std::move(dibujo).valor());
      return salida(a, std::move(fotogramas), entorno);
    }
    case Comando::Analizar: {
      std::optional<std::string_view> t;
      if (texto && !texto->empty()) t = *texto;
      auto analisis = analizar_silueta(std::move(imagen).valor(), t, a.opciones);
      if (!analisis) return fallo(analisis.error());
      return Imprimir{informe_analisis(*analisis)};
    }
    case Comando::Animar: {
      const OpcionesAnimacion animacion{a.fotogramas, a.paso, a.latido};
      auto fotogramas = animar_texto(std::move(imagen).valor(), *texto, a.opciones, animacion);
      if (!fotogramas) return fallo(fotogramas.error());
      return salida(a, std::move(fotogramas).valor(), entorno);
    }
  }
  return Fallo{"comando desconocido"};
}

Mostrar mostrar(const Desenlace& desenlace) {
  if (const auto* f = std::get_if<Fallo>(&desenlace)) {
    return Mostrar{2, "tipomorfo: " + f->mensaje + "\n" + std::string(PISTA) + "\n", 2};
  }
  if (const auto* i = std::get_if<Imprimir>(&desenlace)) return Mostrar{1, i->texto + "\n", 0};
  if (std::holds_alternative<Ayuda>(desenlace)) return Mostrar{1, std::string(TEXTO_AYUDA) + "\n", 0};
  return Mostrar{1, {}, 0};  // playing writes its own output
}

}  // namespace tipomorfo::cli
