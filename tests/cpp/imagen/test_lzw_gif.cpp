// Our LZW decoder against giflib's line decoder (its plain twin): code
// streams made here by a small encoder, with every option that changes the
// codes (minimum code size, clears, a full table kept without a clear, the
// end code or none, more or fewer pixels than the image, odd sub-block
// sizes, interlacing), and the same streams damaged (cut short, bytes
// changed, codes out of place). Both must give the same picture or the
// same failure, word for word.
#include <bit>
#include <map>

#include "ayuda.hpp"
#include "core/imagen/formatos.hpp"
#include "core/imagen/lzw_gif.hpp"

namespace tipomorfo::prueba {
namespace {

// Codes written least significant bit first, each as wide as a decoder
// reads it: one bit past the widest code it may name, from one past the
// minimum size up to 12.
struct Codigos {
  Bytes bytes;
  std::uint32_t acumulado = 0;
  int n = 0;
  void poner(unsigned codigo, int ancho) {
    acumulado |= codigo << n;
    n += ancho;
    for (; n >= 8; n -= 8, acumulado >>= 8) bytes.push_back(static_cast<std::uint8_t>(acumulado));
  }
  Bytes cerrar() {
    if (n > 0) bytes.push_back(static_cast<std::uint8_t>(acumulado));
    return bytes;
  }
};

struct Codificacion {
  int minimo = 8;
  bool limpiar_al_empezar = true;
  bool limpiar_lleno = true;     // false: a full table stays until the end
  unsigned limpiar_cada = 0;     // a clear code after this many codes (0: never)
  bool fin = true;               // the end code after the last index
  std::vector<unsigned> ajenos;  // raw codes written after the clear at the start
};

Bytes lzw(const std::vector<std::uint8_t>& indices, const Codificacion& c) {
  const unsigned limpiar = 1u << c.minimo, fin = limpiar + 1;
  Codigos out;
  std::map<std::pair<unsigned, std::uint8_t>, unsigned> tabla;
  unsigned libre = fin + 1, desde_limpiar = 0;
  auto ancho = [&] { return std::clamp(static_cast<int>(std::bit_width(fin + desde_limpiar)), c.minimo + 1, 12); };
  auto poner = [&](unsigned codigo) {
    out.poner(codigo, ancho());
    ++desde_limpiar;
  };
  auto reiniciar = [&] {
    poner(limpiar);
    tabla.clear();
    libre = fin + 1;
    desde_limpiar = 0;
  };
  if (c.limpiar_al_empezar) reiniciar();
  for (unsigned a : c.ajenos) poner(a);
  if (!indices.empty()) {
    unsigned actual = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
      const auto it = tabla.find({actual, indices[i]});
      if (it != tabla.end()) {
        actual = it->second;
        continue;
      }
      poner(actual);
      if (libre < 4096) tabla[{actual, indices[i]}] = libre++;
      if ((libre == 4096 && c.limpiar_lleno) || (c.limpiar_cada && desde_limpiar % c.limpiar_cada == 0)) reiniciar();
      actual = indices[i];
    }
    poner(actual);
  }
  if (c.fin) poner(fin);
  return out.cerrar();
}

// A GIF of one w×h image over a 256-colour global palette, its code
// stream cut into sub-blocks of the sizes `bloques` cycles through.
Bytes gif(std::uint32_t w, std::uint32_t h, bool entrelazada, int minimo, const Bytes& codigos,
          const std::vector<std::size_t>& bloques = {255}, int transparente = -1) {
  Bytes b = texto("GIF89a");
  u16(b, w);
  u16(b, h);
  b.insert(b.end(), {0xF7, 0, 0});
  for (int i = 0; i < 256; ++i) b.insert(b.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
  if (transparente >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(transparente), 0});
  b.push_back(0x2C);
  for (std::uint32_t v : {0u, 0u, w, h}) u16(b, v);
  b.push_back(entrelazada ? 0x40 : 0);
  b.push_back(static_cast<std::uint8_t>(minimo));
  std::size_t i = 0;
  for (std::size_t k = 0; i < codigos.size(); ++k) {
    const std::size_t n = std::min(bloques[k % bloques.size()], codigos.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), codigos.begin() + static_cast<std::ptrdiff_t>(i), codigos.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// Indices of a few kinds: noise, long runs of one index, a short pattern
// repeated (long strings), a smooth ramp.
std::vector<std::uint8_t> indices(std::size_t n, int tipo, int minimo, std::mt19937& azar) {
  const unsigned tope = 1u << std::min(minimo, 8);
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (tipo) {
      case 0: v[i] = static_cast<std::uint8_t>(azar() % tope); break;
      case 1: v[i] = static_cast<std::uint8_t>(i < 3 || azar() % 97 ? (i ? v[i - 1] : 0) : azar() % tope); break;
      case 2: v[i] = static_cast<std::uint8_t>((i % 7) % tope); break;
      default: v[i] = static_cast<std::uint8_t>((i / 13 + (azar() % 3)) % tope); break;
    }
  }
  return v;
}

// On a difference, where the two diverge: the failures' texts, or the first
// sample that differs.
void igual(const Bytes& archivo, const std::string& caso) {
  const std::string propio = resumen(imagen_interna::decodificar_gif_propio(archivo));
  const std::string simple = resumen(imagen_interna::decodificar_gif_simple(archivo));
  if (propio == simple) return;
  std::size_t i = 0;
  while (i < std::min(propio.size(), simple.size()) && propio[i] == simple[i]) ++i;
  ADD_FAILURE() << caso << ": ours " << propio.substr(0, 80) << " | giflib " << simple.substr(0, 80)
                << " | sizes " << propio.size() << " " << simple.size() << ", first difference at " << i;
}

// The code stream straight into our decoder, in sub-blocks of the sizes
// `bloques` cycles through.
class Bloques final : public imagen_interna::FuenteLzw {
 public:
  Bloques(const Bytes& codigos, const std::vector<std::size_t>& bloques) : codigos_(codigos), bloques_(bloques) {}
  bool siguiente(const std::uint8_t*& datos, std::size_t& n) override {
    n = std::min(bloques_[k_++ % bloques_.size()], codigos_.size() - i_);
    datos = codigos_.data() + i_;
    i_ += n;
    return true;
  }

 private:
  const Bytes& codigos_;
  const std::vector<std::size_t>& bloques_;
  std::size_t i_ = 0, k_ = 0;
};

TEST(LzwGif, ComoLaBibliotecaEnCodigosBienFormados) {
  std::mt19937 azar(7);
  struct Tam {
    std::uint32_t w, h;
  };
  for (Tam t : {Tam{1, 1}, Tam{1, 9}, Tam{3, 5}, Tam{17, 16}, Tam{64, 33}, Tam{255, 3}, Tam{301, 211}}) {
    for (int minimo : {2, 3, 5, 8}) {
      for (int tipo = 0; tipo < 4; ++tipo) {
        const auto px = indices(std::size_t{t.w} * t.h, tipo, minimo, azar);
        for (int variante = 0; variante < 4; ++variante) {
          Codificacion c;
          c.minimo = minimo;
          c.limpiar_al_empezar = variante != 1;
          c.limpiar_lleno = variante != 2;
          c.limpiar_cada = variante == 3 ? 1 + azar() % 300 : 0;
          const std::vector<std::size_t> bloques =
              variante == 0 ? std::vector<std::size_t>{255} : std::vector<std::size_t>{1 + azar() % 255, 1, 2, 254};
          const std::string caso = std::to_string(t.w) + "x" + std::to_string(t.h) + " min " + std::to_string(minimo) +
                                   " kind " + std::to_string(tipo) + " variant " + std::to_string(variante);
          const Bytes codigos = lzw(px, c);
          for (bool entrelazada : {false, true}) {
            igual(gif(t.w, t.h, entrelazada, minimo, codigos, bloques, variante == 0 ? 3 : -1), caso);
          }
          // Ours decodes these itself, to the very indices encoded.
          Bloques fuente(codigos, bloques);
          std::vector<std::uint8_t> salida(px.size());
          ASSERT_EQ(imagen_interna::decodificar_lzw(minimo, fuente, salida.data(), salida.size()),
                    imagen_interna::FinLzw::Completo)
              << caso;
          EXPECT_TRUE(salida == px) << caso;
        }
      }
    }
  }
}

// Enough indices that the table fills many times over, with and without a
// clear code when it does; a run of one index makes strings thousands of
// indices long.
TEST(LzwGif, ComoLaBibliotecaConLaTablaLlena) {
  std::mt19937 azar(11);
  for (int tipo = 0; tipo < 4; ++tipo) {
    for (int minimo : {2, 8}) {
      const auto px = indices(700 * 500, tipo, minimo, azar);
      for (bool limpiar_lleno : {true, false}) {
        Codificacion c;
        c.minimo = minimo;
        c.limpiar_lleno = limpiar_lleno;
        igual(gif(700, 500, tipo == 1, minimo, lzw(px, c)),
              "kind " + std::to_string(tipo) + " min " + std::to_string(minimo) + " clear " + std::to_string(limpiar_lleno));
      }
    }
  }
  const std::vector<std::uint8_t> uno(3000 * 3000, 5);
  for (int minimo : {2, 8}) {
    for (bool limpiar_lleno : {true, false}) {
      Codificacion c;
      c.minimo = minimo;
      c.limpiar_lleno = limpiar_lleno;
      igual(gif(3000, 3000, false, minimo, lzw(uno, c)),
            "one index, min " + std::to_string(minimo) + " clear " + std::to_string(limpiar_lleno));
    }
  }
}

// Streams that are not what the image needs: more or fewer indices, no end
// code, codes out of place, minimum code sizes out of range.
TEST(LzwGif, ComoLaBibliotecaEnCodigosDanados) {
  std::mt19937 azar(13);
  const std::uint32_t w = 37, h = 23;
  const auto px = indices(std::size_t{w} * h + 500, 0, 8, azar);
  auto de = [&](std::size_t n) { return std::vector<std::uint8_t>(px.begin(), px.begin() + static_cast<std::ptrdiff_t>(n)); };
  struct Caso {
    const char* nombre;
    std::size_t pixeles;
    Codificacion c;
  };
  std::vector<Caso> casos = {
      {"exact, no end code", w * h, {.fin = false, .ajenos = {}}},
      {"fewer indices", w * h - 1, {}},
      {"fewer indices, no end code", w * h - 40, {.fin = false, .ajenos = {}}},
      {"more indices", w * h + 500, {}},
      {"more indices, no end code", w * h + 500, {.fin = false, .ajenos = {}}},
      {"nothing", 0, {}},
      {"nothing at all", 0, {.limpiar_al_empezar = false, .fin = false, .ajenos = {}}},
  };
  // Codes right after the first clear: an end code, a second clear, a
  // table code before any string, the next free code, past it.
  for (std::vector<unsigned> ajenos : std::vector<std::vector<unsigned>>{
           {257}, {256}, {256, 256, 7}, {258}, {4, 258}, {4, 259}, {4, 258, 260}, {4, 5, 300}, {4, 511}}) {
    casos.push_back({"odd codes", w * h, {.ajenos = ajenos}});
  }
  for (const Caso& k : casos) {
    for (bool entrelazada : {false, true}) {
      igual(gif(w, h, entrelazada, 8, lzw(de(k.pixeles), k.c), {255}), k.nombre);
      igual(gif(w, h, entrelazada, 8, lzw(de(k.pixeles), k.c), {3, 1}), std::string(k.nombre) + ", small blocks");
    }
  }
  // Minimum code sizes out of range, with a stream of literals each width
  // could hold.
  for (int minimo : {0, 1, 9, 10, 11, 12, 13, 200}) {
    Codificacion c;
    c.minimo = std::clamp(minimo, 1, 11);
    const auto pocos = indices(std::size_t{w} * h, 2, 1, azar);
    const Bytes codigos = lzw(pocos, c);
    igual(gif(w, h, false, minimo, codigos), "minimum " + std::to_string(minimo));
    igual(gif(w, h, false, minimo, Bytes(600, 0x55)), "minimum " + std::to_string(minimo) + ", any bytes");
  }
}

// Bytes changed at random in a stream whose table fills with no clear code
// after it.
TEST(LzwGif, ComoLaBibliotecaConLaTablaLlenaAlterada) {
  std::mt19937 azar(19);
  const std::uint32_t w = 120, h = 100;
  const auto px = indices(std::size_t{w} * h, 0, 8, azar);
  Codificacion c;
  c.limpiar_lleno = false;
  const Bytes codigos = lzw(px, c);
  const Bytes archivo = gif(w, h, false, 8, codigos);
  igual(archivo, "intact");
  const std::size_t datos = archivo.size() - codigos.size() - codigos.size() / 255 - 3;
  for (int k = 0; k < 3000; ++k) {
    Bytes alterado = archivo;
    // Mostly past the point where the table fills (about 3,840 codes in).
    const std::size_t desde = datos + (k % 4 ? (archivo.size() - datos) * 3 / 4 : 0);
    for (int j = 0; j <= k % 3; ++j) alterado[desde + azar() % (archivo.size() - 2 - desde)] = static_cast<std::uint8_t>(azar());
    igual(alterado, "changed bytes, round " + std::to_string(k));
  }
}

// Every cut of a file, and bytes of the code stream changed at random.
TEST(LzwGif, ComoLaBibliotecaEnArchivosCortadosOAlterados) {
  std::mt19937 azar(17);
  for (bool entrelazada : {false, true}) {
    const std::uint32_t w = 29, h = 19;
    const auto px = indices(std::size_t{w} * h, 3, 8, azar);
    const Bytes archivo = gif(w, h, entrelazada, 8, lzw(px, {}), {40});
    for (std::size_t n = 0; n < archivo.size(); ++n) {
      igual(Bytes(archivo.begin(), archivo.begin() + static_cast<std::ptrdiff_t>(n)), "cut at " + std::to_string(n));
    }
    const std::size_t datos = archivo.size() - lzw(px, {}).size() - 10;
    for (int k = 0; k < 3000; ++k) {
      Bytes alterado = archivo;
      for (int j = 0; j <= k % 3; ++j) {
        alterado[datos + azar() % (archivo.size() - datos)] = static_cast<std::uint8_t>(azar());
      }
      igual(alterado, "changed bytes, round " + std::to_string(k));
    }
  }
}

}  // namespace
}  // namespace tipomorfo::prueba
