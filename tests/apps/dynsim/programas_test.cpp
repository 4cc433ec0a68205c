// The models' flat programs across a switching, an edit of a model and a model replaced: a program
// whose model's structure stands is kept (nothing compiled or bound again) and gives the bits of
// programs made anew; a model edited or new has its programs made again, and only it.
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/dynsim/adynsim.h"
#include "bench/gerador.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "tests/apps/bits.h"
#include "tests/apps/dynsim/detalhado.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr int PASSOS = 100, FALTA = 20, ELIMINACAO = 70, EDICAO = 80;

struct Corrida {
  std::vector<double> x;             // the state after every step
  std::vector<unsigned long> feitos; // passes compiled or bound, after every step (0: before)
};

// What is done to the first detailed generator before step EDICAO: nothing; a sum's first input
// moved from its source to a new parameter holding the source's present value; its model replaced
// by a new one of another detailed group (whose address may be the old one's).
enum Mudanca { NADA, EDITA, TROCA };

// The detailed IEEE 118-bus case, 1 ms steps, a bolted fault applied at step FALTA and cleared at
// step ELIMINACAO, and mudanca. With refaz, every program is dropped before every step (made anew,
// as when a switching dropped them); without programas, none is made.
template <class S> Corrida roda(const gerador::CASO &c, Mudanca mudanca, bool refaz, bool programas = true)
{
  Corrida r;
  SEE see("programas");
  preparadetalhado(see, c);
  EVENTS ev;
  falta(see, c, ev, FALTA * 0.001, ELIMINACAO * 0.001);
  S s(&see, 2);
  s.setparam(0x40, 0.001);
  if (!programas)
    s.setprogramas(false);
  r.feitos.push_back(s.programasfeitos());
  for (int k = 1; k <= PASSOS; ++k) {
    if (mudanca != NADA && k == EDICAO) {
      SHUNT *g = nullptr;
      for (int i = 1; i <= s.maxbarra() && !g; ++i)
        for (int j = 1; j <= s.barra(i)->maxshunt() && !g; ++j)
          if (MODEL *m = s.barra(i)->shunt(j)->model(); m && m->maxgrp() > 0)
            g = s.barra(i)->shunt(j);
      EXPECT_TRUE(g);
      SOMAD *soma = g && mudanca == EDITA ? somacomsinal(g->model()) : nullptr;
      EXPECT_TRUE(soma || mudanca == TROCA);
      if (soma)
        congela(soma);
      if (g && mudanca == TROCA) {
        std::unique_ptr<MODEL> grp(newmodel("GERADOR#GRP"));
        for (const char *id : {"MaqSincr#ANATEM MD03", "RegTensao#Mdl:Ka", "CtrlVeloc#ANATEM MD02"})
          grp->addblc(newmodel(id), 1);
        grp->setvalor("Sbase", g->snom(), nullptr);
        g->setmodel(grp.release());
      }
    }
    if (refaz && programas)
      s.setprogramas(true);
    r.x.push_back(s.passo(&ev, k * 0.001));
    acrescentaestado(s, r.x);
    r.feitos.push_back(s.programasfeitos());
  }
  return r;
}

template <class S> void confere()
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto novos = [](const Corrida &r, int k) { return r.feitos[(size_t)k] - r.feitos[(size_t)k - 1]; };
  const Corrida mantidos = roda<S>(c, NADA, false), refeitos = roda<S>(c, NADA, true);
  ASSERT_EQ(mantidos.x.size(), refeitos.x.size());
  EXPECT_EQ(std::memcmp(mantidos.x.data(), refeitos.x.data(), mantidos.x.size() * sizeof(double)), 0);
  // The first step makes every model's programs; the fault's shunt brings at most one model of its
  // own; the clearing changes no model, and the steps between make nothing.
  EXPECT_GT(novos(mantidos, 1), 100u);
  EXPECT_LE(novos(mantidos, FALTA), (unsigned long)PROGRAMA::NPASSES);
  EXPECT_EQ(mantidos.feitos[PASSOS], mantidos.feitos[FALTA]);
  // The edited or new model's passes, and none other, are made (again); the values move, and are
  // those of programs made anew.
  for (Mudanca m : {EDITA, TROCA}) {
    SCOPED_TRACE(m);
    const Corrida mudada = roda<S>(c, m, false), refeita = roda<S>(c, m, true);
    EXPECT_GE(novos(mudada, EDICAO), 1u);
    EXPECT_LE(mudada.feitos[PASSOS] - mudada.feitos[EDICAO - 1], (unsigned long)PROGRAMA::NPASSES);
    // A new model's pass first needed later is made then.
    if (m == EDITA) {
      EXPECT_EQ(mudada.feitos[PASSOS], mudada.feitos[EDICAO]);
    }
    ASSERT_EQ(mudada.x.size(), refeita.x.size());
    EXPECT_EQ(std::memcmp(mudada.x.data(), refeita.x.data(), mudada.x.size() * sizeof(double)), 0);
    EXPECT_NE(mudada.x, mantidos.x);
  }
  // Without programs the new model is taken up as well.
  const Corrida semprogramas = roda<S>(c, TROCA, false, false);
  EXPECT_EQ(semprogramas.feitos[PASSOS], semprogramas.feitos[0]);
  EXPECT_NE(semprogramas.x, mantidos.x);
}

TEST(DYNSIMs, ProgramasMantidosNaManobraRefeitosNaEdicao)
{
  confere<DYNSIMs>();
}

TEST(DYNSIMa, ProgramasMantidosNaManobraRefeitosNaEdicao)
{
  confere<DYNSIMa>();
}

} // namespace
