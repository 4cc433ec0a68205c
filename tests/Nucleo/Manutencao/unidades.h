// What the remote-unit tests share: substations SE1 and SE2 of the current network with the
// "DYNAMIC" set taken as active, units with channels, meters and relays added on demand, devices
// given a model of remote-input blocks, and the links read back through the engine.
#ifndef TESTS_NUCLEO_MANUTENCAO_UNIDADES_H
#define TESTS_NUCLEO_MANUTENCAO_UNIDADES_H

#include "../rede.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Ucomm.h"
#include "io/ioxml/iomodel.h"
#include "paginas.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"

#include <QStringList>

#include <initializer_list>
#include <string>

struct CasoUnidades
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
  SUBEST *se2 = rede.subest(rede.raiz(), 2, "SE2");

  CasoUnidades() { AplicativoAtivo = "DYNAMIC"; }

  RTU *Unidade(SUBEST *s, const char *nome, std::initializer_list<const char *> entradas = {},
               std::initializer_list<const char *> saidas = {})
  {
    RTU *u = s->addrtu(new RTU(nome));
    for (const char *e : entradas)
      u->model()->addgrpinp(e);
    for (const char *c : saidas)
      u->model()->addgrpout(c);
    return u;
  }
  MEDIDOR *Medidor(const char *nome) { return se->addmedidor(new VOLT(nome, 1, 0)); }
  // A generic relay: its model holds the remote-input blocks "COMMtrip" and "COMMclose".
  RELE *Rele(const char *nome) { return se->addrele(new RL00(nome), nullptr); }
  // Gives the device the model with one more remote-input block per name (an empty name gives an
  // unnamed block whose first output is "sinal").
  static DEVICE *ComBlocos(DEVICE *d, MODEL *m, std::initializer_list<const char *> blocos)
  {
    for (const char *b : blocos)
      m->addblc(new iMODEL(b, *b ? b : "sinal", 0), 0);
    d->setmodel(m);
    return d;
  }
  // A generator at bus bar 1 whose library model reads "VCTRL", with the blocks given after it.
  GERADOR *Gerador(const char *nome, std::initializer_list<const char *> blocos)
  {
    if (!se->buscano(1))
      rede.barra(se, 1);
    auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome, 0, 1), 1));
    ComBlocos(g, newmodel("GERADOR#Mdl:V0"), blocos);
    return g;
  }

  static VARINP *Entrada(RTU *u, const char *nome) { return u->model()->inp(nome); }
  static VAROUT *Saida(RTU *u, const char *nome) { return u->model()->out(nome); }
  // Links input channel e of a to output channel s of b.
  static void Liga(RTU *a, const char *e, RTU *b, const char *s)
  {
    ASSERT_EQ(a->ligartu(Entrada(a, e), b, Saida(b, s)), 0);
  }
  // The output channels an input channel feeds, as "unit/channel".
  static QStringList Destinos(RTU *u, const char *entrada)
  {
    QStringList r;
    VARINP *v = Entrada(u, entrada);
    for (int i = 1; i <= u->maxdestinoporta(v); ++i)
      r << QString("%1/%2").arg(u->destinoporta(v, i)->name(), u->nomedestino(v, i));
    return r;
  }
  // The blocks an output channel feeds, as "device/block" (the block's first output for an unnamed
  // one).
  static QStringList Blocos(RTU *u, const char *saida)
  {
    QStringList r;
    for (VARINP *x : Saida(u, saida)->fanout) {
      BLC *b = x->partof;
      DEVICE *d = DispositivoDaVariavel(x);
      r << QString("%1/%2").arg(d ? d->name() : "", *b->name() ? b->name() : b->out(1)->name());
    }
    return r;
  }
};

#endif
