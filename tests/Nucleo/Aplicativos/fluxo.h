// The general load flow driven alone with the load-flow dialog's options, to hold the dialog,
// its worker and the sequence against; a network's states compared by bus.
#ifndef TESTS_NUCLEO_APLICATIVOS_FLUXO_H
#define TESTS_NUCLEO_APLICATIVOS_FLUXO_H

#include "../../apps/linearz/rede.h"
#include "../Ferramentas/caso.h"
#include "Nucleo/Globais.h"
#include "apps/linearz/lflow.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A bus by its substation and name, the same in two copies of a case.
inline std::string Chave(BARRA *b)
{
  return std::string(b->container() ? b->container()->name() : "") + "/" + b->name(0);
}

// Every node voltage and every one-terminal device's power, by bus: a load flow orders the buses
// of its islands anew.
inline std::map<std::string, std::vector<complex>> Estados(SEE *see)
{
  std::map<std::string, std::vector<complex>> r;
  for (int i = 1; i <= see->maxilha(); ++i)
    for (int k = 1; k <= see->ilha(i)->maxbarra(); ++k) {
      BARRA *b = see->ilha(i)->barra(k);
      std::vector<complex> &v = r[Chave(b)];
      for (int c = 1; c <= b->state()->nodes(); ++c)
        v.push_back(b->state()->tensao(c));
      for (int j = 1; j <= b->maxshunt(); ++j)
        v.push_back(b->shunt(j)->state()->potenciatotal(1000));
    }
  return r;
}

// The general load flow whose updates know their number, as in its own whole run.
struct FluxoPassos : LFLOWgen
{
  using LFLOWgen::LFLOWgen;
  void passo(int k)
  {
    iteracao_ = k;
    atualiza(0);
  }
};

// The general load flow driven alone, as the dialog's defaults set it: the mismatches in MVA, the
// status and the voltages of the buses.
struct Direto
{
  std::vector<double> erros;
  int status = 3;
  std::map<std::string, complex> tensoes;  // by Chave

  Direto(SEE *see, double tolerancia, int maxIteracoes, int inicial = 1, int limites = 0x200)
  {
    FluxoPassos lf(see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.salvaestado();
    lf.setparam(1, tolerancia / MVAbase);
    lf.setparam(2, maxIteracoes);
    lf.setparam(8, 0.0);
    lf.setoption(inicial);
    lf.setoption(0x40);
    lf.setoption(limites);
    lf.setoption(0x10);
    lf.setcoord(1);
    lf.setmodelo(1);
    int k = 0;
    double e = 0.0;
    for (;;) {
      e = lf.residuo(0) * MVAbase;
      erros.push_back(e);
      if (e <= tolerancia)
        break;
      ++k;
      lf.passo(k);
      status = lf.status();
      if (status == 1 || k > maxIteracoes)
        break;
    }
    if (status != 1)
      status = e <= tolerancia && k <= maxIteracoes ? 0 : 2;
    for (int i = 1; i <= lf.maxbarra(); ++i)
      tensoes[Chave(lf.barra(i))] = lf.barra(i)->state()->tensao(1);
    if (status != 0)
      lf.restauraestado();
  }
};

// The load flow driven alone on a fresh copy of the load-change case (which leaves no current
// network behind).
inline Direto DiretoNoCaso()
{
  casoteste::CASO c;
  c.see->montatopologia(1);
  return Direto(c.see.get(), 0.001, 20);
}

// Two buses, a reactive injection the line cannot carry: Newton runs past 3 pu. The current
// network.
struct RedeDivergente
{
  Rede r;
  RedeDivergente()
  {
    r.barra(1);
    r.barra(2);
    r.linha(1, 2, 0.0, 0.5, 0.0);
    r.gerador(1, true, 0.0, 1.0);
    r.carga(2, 0.0, -40.0);
    r.st(2)->tensao(1) = complex(0.97, -0.02);
    SistemaAtual = &r.see;
  }
};

#endif
