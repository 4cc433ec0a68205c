// A small solved-looking case for the load-flow report: nested areas, two companies, two islands,
// a bus of two busbar sections, a bus without any, phase buses, a transformer with a tap and a
// three-phase tap changer with phase taps. The states are written by hand, so every value the
// report shows is known.
//
//   Sistema ─ Norte ─ SE1: sections 1 and 6 (one bus, CiaA), section 2 (no company)
//           │       └ Baixo ─ SE2: section 3 (CiaB)
//           └ Sul ─ SE3 (owned by CiaB): section 4 (no company, phases), plain node 5
//   L12 (line SE1 1 - SE2 3, CiaA), T12 (transformer SE1 1 - 2, CiaB), T45 (tap changer 4 - 5)
#ifndef TESTS_NUCLEO_APLICATIVOS_REDEFLUXO_H
#define TESTS_NUCLEO_APLICATIVOS_REDEFLUXO_H

#include "../../apps/rede.h"
#include "../rede.h"
#include "see/models/blcs.h"
#include "see/nvdevcs.h"
#include "see/state/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <utility>

struct RedeFluxo : RedeAtual
{
  AREA *norte, *baixo, *sul;
  SUBEST *se1, *se2, *se3;
  EMPRESA *ciaA, *ciaB;
  BARMTO *s1, *s6, *s2, *s3, *s4;
  GERADOR *g1, *g3;
  CARGA *c2;
  CAPACTR *k3;
  CARGA *c5;
  LT *l12;
  TRANSF *t12;
  OLTC *t45;

  RedeFluxo()
  {
    raiz()->setname("Sistema");
    norte = raiz()->addarea(new AREA(1, "Norte"));
    baixo = norte->addarea(new AREA(2, "Baixo"));
    sul = raiz()->addarea(new AREA(3, "Sul"));
    se1 = subest(norte, 1, "SE1");
    se2 = subest(baixo, 2, "SE2");
    se3 = subest(sul, 3, "SE3");
    s1 = se1->addbarmto(new BARMTO(1, "B1", 138.0, 1));
    s6 = se1->addbarmto(new BARMTO(6, "B1b", 138.0, 1));
    se1->addlogico(new DISJNT("D16", 0, 1, 1), 1, 6);
    s2 = se1->addbarmto(new BARMTO(2, "B2", 13.8, 1));
    s3 = se2->addbarmto(new BARMTO(3, "B3", 138.0, 1));
    s4 = se3->addbarmto(new BARMTO(4, "B4", 13.8, 3));

    g1 = static_cast<GERADOR *>(se1->addshunt(new GERADOR("G1", 0, 1), 1));
    c2 = static_cast<CARGA *>(se1->addshunt(new CARGA("C2", 0, 1), 2));
    k3 = static_cast<CAPACTR *>(se2->addshunt(new CAPACTR("K3", 0, 1), 3));
    g3 = static_cast<GERADOR *>(se2->addshunt(new GERADOR("G3", 0, 1), 3));
    c5 = static_cast<CARGA *>(se3->addshunt(new CARGA("C5", 0, 3), 5));

    t12 = static_cast<TRANSF *>(se1->addserie(new TRANSF("T12", 1, 138.0, 13.8, 1), 1, 2));
    l12 = norte->addlt(new LT("L12", 1, 1), se1, 1, se2, 3);
    t45 = static_cast<OLTC *>(se3->addserie(new OLTC("T45", 1, 13.8, 0.38, 3), 4, 5));
    l12->setsmax(100.0);
    t45->setsmax(0.0);
    t12->setsmax(50.0);
    modelo(t12, "TRANSF#teste", {{"tap", 1.05}});
    modelo(t45, "OLTC#teste", {{"tap", 0.0}, {"tapa", 1.0125}, {"tapb", 0.9875}, {"tapc", 1.0}});

    ciaA = see->addempresa(new EMPRESA(1, "CiaA"));
    ciaB = see->addempresa(new EMPRESA(2, "CiaB"));
    ciaA->adddevice(s1);
    ciaA->adddevice(s6);
    ciaA->adddevice(l12);
    ciaB->adddevice(s3);
    ciaB->adddevice(t12);
    ciaB->addcontainer(se3, nullptr);

    see->montatopologia(0);
    EXPECT_EQ(see->topologia(), 1);

    // Bus 1 above the upper limit, bus 2 at the lower limit, bus 3 just below it.
    tensao(s1, std::polar(1.0801, 30 * GRAUS));
    tensao(s2, 0.92);
    tensao(s3, 0.9199);
    // Phases of bus 4 a little unbalanced; the plain-node bus balanced at 1 pu.
    STATEbar *e4 = s4->barra()->state();
    e4->settensaocmp(std::polar(1.01, 0.0), 1);
    e4->settensaocmp(std::polar(0.99, -120 * GRAUS), 2);
    e4->settensaocmp(std::polar(1.0, 120 * GRAUS), 3);
    barra5()->state()->settensao(1.0);

    g1->state()->setpotencia(complex(-1.5, -0.2), -1);
    c2->state()->setpotencia(complex(0.6, 0.25), -1);
    k3->state()->setpotencia(complex(0.0, -0.3), -1);
    g3->state()->setpotencia(complex(-0.4, 0.1), -1);  // absorbing reactive power
    c5->state()->setpotencia(complex(0.3, 0.12), -1);

    fluxo(l12, {complex(0.9, 0.1)}, {complex(-0.88, -0.05)});
    fluxo(t12, {complex(0.6, 0.3)}, {complex(-0.6, -0.25)});
    fluxo(t45, {complex(0.31, 0.13), complex(0.30, 0.12), complex(0.29, 0.11)},
         {complex(-0.30, -0.12), complex(-0.30, -0.12), complex(-0.30, -0.12)});
  }

  BARRA *barra5() { return se3->buscano(5)->barra(); }

  static void tensao(BARMTO *s, complex v) { s->barra()->state()->settensaocmp(v, 1); }

  // A model of the device's type holding the named values.
  static void modelo(SERIE *d, const char *nome, std::initializer_list<std::pair<const char *, double>> valores)
  {
    MODEL *m = new MODEL(nome, nullptr);
    for (const auto &[n, v] : valores)
      m->addparm(new PARM(n, v, 1), 0);
    m->addblc(new Passiva, 0);
    d->setmodel(m);
    EXPECT_EQ(d->model(), m) << nome;
  }

  // Powers entering the device at each terminal, per component (per unit of a third of the base
  // in phases).
  static void fluxo(SERIE *d, std::initializer_list<complex> de, std::initializer_list<complex> para)
  {
    STATEser *e = d->state();
    e->modo = 2;
    int k = 1;
    for (complex s : de)
      e->setpotinj(s, 1, -1, k++);
    k = 1;
    for (complex s : para)
      e->setpotinj(s, 2, -1, k++);
  }
};

#endif
