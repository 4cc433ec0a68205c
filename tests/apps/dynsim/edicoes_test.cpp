// Parameters edited between the steps of a simulation whose models run as flat programs: through
// each path (a model parameter set, a block's parameter set, an event setting one, the saved state
// restored, a parameter the output block reads) the run kept its programs, which load their
// parameters only after an edit, and gives the bits of a run whose programs are made anew, and so
// loaded whole, before every step.
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "bench/gerador.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "tests/apps/bits.h"
#include "tests/apps/dynsim/detalhado.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

namespace
{

constexpr int PASSOS = 60, FALTA = 5, ELIMINACAO = 15, EDICAO = 30, RESTAURO = 40;

// What is done to the first detailed generator whose exciter measures the voltage through a lag
// of time constant "Tr" (read by the history pass of every step, beside the lag's coefficients):
// nothing; "Tr" set at step EDICAO; the lag given a number then; an event setting "Tr" at that
// time; "Tr" set at EDICAO and the state saved before the first step restored at RESTAURO; the
// parameters of the admittance its output block reads (and no operation of its programs does)
// set at EDICAO.
enum Edicao { NADA, PARAMETRO, BLOCO, EVENTO, RESTAURA, ADMITANCIA };

// The analysis, asked whether a model's residual pass runs as a program.
struct Simulacao : DYNSIMs {
  using DYNSIMs::DYNSIMs;
  bool programado(MODEL *m)
  {
    PROGRAMAS *p = programas(m);
    PROGRAMADO *r = p ? programa(m, *p, PROGRAMA::RESIDUOS) : nullptr;
    return r && r->p.valido();
  }
  // Whether that pass's output block update reads its four inputs from the program's values.
  bool saidaprogramada(MODEL *m)
  {
    PROGRAMAS *p = programas(m);
    PROGRAMADO *r = p ? programa(m, *p, PROGRAMA::RESIDUOS) : nullptr;
    return r && r->p.rede() && r->p.entradassaida().size() == 4;
  }
};

bool mesmobit(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Every bus's first-node voltage and every variable of its devices' models, after every step.
// With refaz, every program is dropped before every step.
std::vector<double> roda(const gerador::CASO &c, Edicao edicao, bool refaz)
{
  std::vector<double> x;
  SEE see("edicoes");
  preparadetalhado(see, c);
  EVENTS ev;
  falta(see, c, ev, FALTA * 0.001, ELIMINACAO * 0.001);
  Simulacao s(&see, 2);
  s.setparam(0x40, 0.001);
  SHUNT *g = nullptr;
  for (int i = 1; i <= s.maxbarra() && !g; ++i)
    for (int j = 1; j <= s.barra(i)->maxshunt() && !g; ++j)
      if (MODEL *m = s.barra(i)->shunt(j)->model(); m && m->maxgrp() > 0 && m->findparm("Tr") &&
                                                     dynamic_cast<LAG *>(m->findblc("VMED")))
        g = s.barra(i)->shunt(j);
  EXPECT_TRUE(g);
  if (!g)
    return x;
  MODEL *m = g->model();
  PARM *tr = m->findparm("Tr");
  const double novo = tr->v * 3.0;
  if (edicao == EVENTO) {
    auto *e = new MDPR(g, EDICAO * 0.001);
    e->setparm("Tr");
    e->valornovo = novo;
    ev.addevento(e);
  }
  if (edicao == RESTAURA)
    s.salvaestado();
  // The output block's admittance inputs: the model's parameters.
  BLCOUT *o = m->saida;
  PARM *y[2] = {};
  for (int i = 0; i < 2; ++i)
    y[i] = o && o->ninp() == 4 ? dynamic_cast<PARM *>(o->inp(3 + i)->ptrcnx) : nullptr;
  EXPECT_TRUE(y[0] && y[1]);
  if (!y[0] || !y[1])
    return x;
  for (int k = 1; k <= PASSOS; ++k) {
    if (k == EDICAO && (edicao == PARAMETRO || edicao == RESTAURA))
      tr->setval(novo);
    if (k == EDICAO && edicao == BLOCO)
      m->findblc("VMED")->setparm(2, "0.1");
    if (k == RESTAURO && edicao == RESTAURA)
      s.restauraestado();
    if (k == EDICAO && edicao == ADMITANCIA) {
      y[0]->setval(y[0]->v + 0.25);
      y[1]->setval(y[1]->v - 0.5);
    }
    if (refaz)
      s.setprogramas(true);
    x.push_back(s.passo(&ev, k * 0.001));
    if (k == EDICAO - 1) {
      EXPECT_TRUE(s.programado(m));
      EXPECT_TRUE(s.saidaprogramada(m));
    }
    // The device's admittance holds the parameters' present values after every step.
    const admt Y = g->state()->admt(1, 1);
    EXPECT_TRUE(mesmobit(Y.real(), y[0]->v) && mesmobit(Y.imag(), y[1]->v)) << k;
    acrescentaestado(s, x);
  }
  return x;
}

TEST(DYNSIMs, ParametrosEditadosEntrePassosComoProgramasRefeitos)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  const std::vector<double> base = roda(c, NADA, false);
  for (Edicao e : {PARAMETRO, BLOCO, EVENTO, RESTAURA, ADMITANCIA}) {
    SCOPED_TRACE(e);
    const std::vector<double> mantidos = roda(c, e, false), refeitos = roda(c, e, true);
    ASSERT_EQ(mantidos.size(), refeitos.size());
    EXPECT_EQ(std::memcmp(mantidos.data(), refeitos.data(), mantidos.size() * sizeof(double)), 0);
    // The states compared do not move with the machine's admittance in this case; the device's
    // admittance (checked in roda) does.
    if (e != ADMITANCIA)
      EXPECT_NE(mantidos, base);
  }
}

} // namespace
