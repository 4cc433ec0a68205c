// A small case for the meter dialogs and the meters page, built through the engine: substation
// SE1 with bus bars 1 and 2, a load at 1, a transformer 1-2, a generator at 2, a breaker from 1 to
// plain point 5, and line L1 from SE2 (its terminal 1) to bus bar 2 of SE1 (its terminal 2).
#ifndef TESTS_NUCLEO_MANUTENCAO_MEDIDORES_H
#define TESTS_NUCLEO_MANUTENCAO_MEDIDORES_H

#include "../rede.h"
#include "impressao.h"
#include "io/ioxml/savexml.h"
#include "see/devcpmd.h"
#include "see/models/grpmath.h"

#include <QStringList>

#include <filesystem>
#include <fstream>
#include <sstream>

struct CasoMedidores
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
  SUBEST *se2 = rede.subest(rede.raiz(), 2, "SE2");
  DEVICE *carga, *tr, *ger, *dj;
  LT *lt;

  CasoMedidores()
  {
    rede.barra(se, 1);
    rede.barra(se, 2);
    rede.barra(se2, 3);
    carga = se->addshunt(new CARGA("C1", 0, 1), 1);
    tr = se->addserie(new TRANSF("T1", 0, 13.8, 13.8, 1), 1, 2);
    ger = se->addshunt(new GERADOR("G1", 0, 1), 2);
    dj = se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 5);
    lt = rede.raiz()->addlt(new LT("L1", 0, 1), se2, 3, se, 2);
    rede.see->montatopologia(1);
  }

  // Stores a dynamic model for the device: one gain block per output name at the top level and,
  // in one sub-group, one per name of sub.
  void Dinamico(DEVICE *d, const QStringList &topo, const QStringList &sub = {})
  {
    VLXML *x = rede.define(d, "DYNAMIC");
    MODEL m("DYN", nullptr);
    m.settag("DYNAMIC");
    int k = 0;
    for (const QString &s : topo)
      m.addblc(new GANHO(("b" + std::to_string(++k)).c_str(), "x", s.toUtf8().constData()), 0);
    if (!sub.isEmpty()) {
      auto *g = new MODEL("SUB", &m);
      for (const QString &s : sub)
        g->addblc(new GANHO(("b" + std::to_string(++k)).c_str(), "x", s.toUtf8().constData()), 0);
      m.addblc(g, 0);
    }
    x->setid("DYN");
    x->setmodel(&m, 0);
  }

  // The case as its file would hold it.
  std::string Arquivo() const
  {
    const auto p = std::filesystem::temp_directory_path() / "medidores-caso.fdx";
    savesee(p.c_str(), rede.see.get(), "KAVEL");
    std::ifstream f(p);
    std::stringstream t;
    t << f.rdbuf();
    return t.str();
  }
};

#endif
