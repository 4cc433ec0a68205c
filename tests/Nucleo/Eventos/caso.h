// The small case of the event-editor tests, built through the engine, as the current network.
//
// Area "Sistema" holds area "Norte", which holds every substation and both lines:
//   "SE-1": bus bar 12 "BB-1" (three-phase); breaker "DJ-1" from 12 to plain node 7; generator
//           "G1" at 12, motor "M1" at 7; transformer "TR-1" from 12 to plain node 20.
//   "SE-2": bus bar 1 "BB-3" (three-phase).
//   "SE-3": bus bars 5 "BB-5" and 6 "BB-6" (positive sequence).
//   "LT-1": three-phase pi line from SE-1 node 12 to SE-2 node 1.
//   "LT-2": positive-sequence pi line from SE-3 node 5 to SE-3 node 6.
// The topology is built.
#ifndef TESTS_NUCLEO_EVENTOS_CASO_H
#define TESTS_NUCLEO_EVENTOS_CASO_H

#include "Nucleo/Eventos/Utreedispositivos.h"
#include "roteiro.h"
#include "tests/Nucleo/rede.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpio.h"
#include "utils/values/monofas.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <initializer_list>

struct CasoEventos : RedeAtual
{
  AREA *norte;
  SUBEST *se1, *se2, *se3;
  BARMTO *bb1, *bb3, *bb5;
  NO *no7;
  DISJNT *dj;
  GERADOR *g1;
  MOTOR *m1;
  TRANSF *tr;
  LT *lt1, *lt2;

  CasoEventos()
  {
    raiz()->setname("Sistema");
    norte = raiz()->addarea(new AREA(1, "Norte"));
    se1 = subest(norte, 1, "SE-1");
    bb1 = se1->addbarmto(new BARMTO(12, "BB-1", 138.0, MOD_PHASES));
    dj = static_cast<DISJNT *>(se1->addlogico(new DISJNT("DJ-1", 0, 1, MOD_PHASES), 12, 7));
    no7 = se1->buscano(7);
    g1 = static_cast<GERADOR *>(se1->addshunt(new GERADOR("G1", 0, MOD_PHASES), 12));
    m1 = static_cast<MOTOR *>(se1->addshunt(new MOTOR("M1", 0, MOD_PHASES), 7));
    tr = static_cast<TRANSF *>(se1->addserie(new TRANSF("TR-1", 0, 138.0, 13.8, MOD_PHASES), 12, 20));
    se2 = subest(norte, 2, "SE-2");
    bb3 = se2->addbarmto(new BARMTO(1, "BB-3", 138.0, MOD_PHASES));
    se3 = subest(norte, 3, "SE-3");
    bb5 = se3->addbarmto(new BARMTO(5, "BB-5", 138.0, MOD_SEQPOS));
    se3->addbarmto(new BARMTO(6, "BB-6", 138.0, MOD_SEQPOS));
    lt1 = norte->addlt(new LT("LT-1", 1, MOD_PHASES), se1, 12, se2, 1);
    lt1->setmodel(new LTpi(MOD_PHASES, 0));
    lt2 = norte->addlt(new LT("LT-2", 1, MOD_SEQPOS), se3, 5, se3, 6);
    lt2->setmodel(new LTpi(MOD_SEQPOS, 1));
    see->montatopologia(1);
  }

  // A shunt model with one parameter, installed on the device.
  static void instala(SHUNT *d, const char *nome, const char *parametro)
  {
    MODEL *m = new MODEL(nome, nullptr);
    m->addblc(new oSHUNT("OUT", 2, 2, d->model3ph()), 0);
    m->addparm(new PARM(parametro, 1.0, 1), 0);
    d->setmodel(m);
  }
  // A model of the parameters (values 1, 2, ...), installed on the device (a shunt's with its
  // output block).
  static MODEL *instala(DEVICE *d, const char *nome, std::initializer_list<const char *> parametros)
  {
    MODEL *m = new MODEL(nome, nullptr);
    if (auto *sh = dynamic_cast<SHUNT *>(d))
      m->addblc(new oSHUNT("OUT", 2, 2, sh->model3ph()), 0);
    double v = 1.0;
    for (const char *p : parametros)
      m->addparm(new PARM(p, v++, 1), 0);
    d->setmodel(m);
    return m;
  }
};

// The node of the tree with the text, depth first; invalid when none has it.
inline QModelIndex BuscaNaArvore(const QAbstractItemModel *m, const QModelIndex &pai, const QString &texto)
{
  for (int i = 0; i < m->rowCount(pai); ++i) {
    const QModelIndex x = m->index(i, 0, pai);
    if (x.data().toString() == texto)
      return x;
    if (QModelIndex f = BuscaNaArvore(m, x, texto); f.isValid())
      return f;
  }
  return {};
}

// Picks, in the next device picker that opens, the node with the text.
inline void EscolheNaArvore(const QString &texto)
{
  NoProximoModal([texto](QWidget *w) {
    auto *p = qobject_cast<TwTREEDISPOSITIVOS *>(w);
    ASSERT_NE(p, nullptr);
    const QModelIndex i = BuscaNaArvore(p->TreeRede->model(), {}, texto);
    ASSERT_TRUE(i.isValid()) << texto.toStdString();
    p->TreeRede->setCurrentIndex(i);
    p->BitBtnDeviceOK->click();
  });
}

#endif
