// Flat programs of the library's models: every model of the library is compiled; where the
// compiler knows every block, each output the program computes equals, to the bit, what the
// block's own calc gives for the same random sources (model variables, input blocks' outputs),
// and a division by zero is reported where the block raises it.
#include "see/models/programa.h"

#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "utils/numeric/excecao.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

bool abre()
{
  return libmodelsaberta() || openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") == 0;
}

bool mesmobit(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The sources of the program that the blocks would not compute on request: model variables and
// outputs of input blocks.
std::vector<VAROUT *> fontes(MODEL *m, const PROGRAMA &p)
{
  std::vector<VAROUT *> r;
  std::vector<GRP *> pilha{m};
  while (!pilha.empty()) {
    GRP *g = pilha.back();
    pilha.pop_back();
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      for (int k = 1; k <= b->nout(); ++k) {
        VAROUT *o = b->out(k);
        if (p.posicao(o) >= 0 && (o->e(TV_MDL) || b->classe()[0] == 'i'))
          r.push_back(o);
      }
    }
    for (int k = 1; k <= g->maxgrp(); ++k)
      pilha.push_back(g->grp(k));
  }
  return r;
}

} // namespace

TEST(Programa, ModelosDaBibliotecaIguaisAosBlocos)
{
  ASSERT_TRUE(abre());
  std::mt19937_64 sorteio(45);
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  int compilados = 0, recusados = 0, comparadas = 0;
  std::string recusas;
  for (pugi::xml_node e : libmodels.document_element().children("MODEL")) {
    const std::string id = e.attribute("id").as_string();
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> m;
    try {
      m.reset(newmodel(id.c_str()));
    } catch (const EXCEPTION &) {
      continue;
    }
    if (!m)
      continue;
    PROGRAMA p(m.get());
    if (!p.valido()) {
      ++recusados;
      recusas += id + " (" + p.desconhecido() + "); ";
      continue;
    }
    ++compilados;
    const std::vector<VAROUT *> f = fontes(m.get(), p);
    std::vector<double> v((size_t)p.nvalores());
    for (int ensaio = 0; ensaio < 20; ++ensaio) {
      const int stamp = BLC::novocarimbo();
      for (VAROUT *o : f) {
        // Every fourth trial puts the sources at simple values, zero and one included.
        o->v = ensaio % 4 == 3 ? (double)(sorteio() % 3) - 1.0 : u(sorteio);
        o->stamp = stamp;
      }
      p.carrega(v.data());
      const int erro = p.executa(v.data());
      for (size_t k = 0; k < p.calculadas().size(); ++k) {
        VAROUT *o = p.calculadas()[k];
        if ((int)k == erro) {
          EXPECT_THROW(o->calc(stamp), EXCEPTION) << o->name();
          break;
        }
        const double ref = o->calc(stamp);
        ++comparadas;
        EXPECT_TRUE(mesmobit(ref, v[(size_t)p.posicao(o)]))
            << o->partof->name() << "." << o->name() << ": " << ref << " != " << v[(size_t)p.posicao(o)];
      }
    }
  }
  std::printf("programas: %d modelos compilados (%d valores comparados), %d pela avaliacao dos blocos: %s\n",
              compilados, comparadas, recusados, recusas.c_str());
  EXPECT_GT(comparadas, 0);
}
