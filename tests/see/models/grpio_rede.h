// A small network for the network-side blocks: four buses on one graph (nodes 1..4), a load at
// node 1, line A from node 1 to node 2, line B from node 3 to node 4, a breaker, a relay and a
// coupling between the lines; models fed by algebraic unknowns; and the probes that read a
// derivative row's network terms.
#ifndef TESTS_SEE_MODELS_GRPIO_REDE_H
#define TESTS_SEE_MODELS_GRPIO_REDE_H

#include "fonte.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Devices of the groups this piece of the network does not define: group, type and state given.
class DevT : public DEVICE
{
public:
  DevT(const char *nome, const char *grupo, const char *tipo, STATE *st) : DEVICE(nome)
  {
    setgroup(grupo);
    settype(tipo);
    setstate(st);
  }
};

// A coupling between two lines.
class MutuaT : public DEVICE, public DONOmut
{
public:
  SERIE *l1, *l2;
  MutuaT(int model, SERIE *a, SERIE *b) : DEVICE("M"), l1(a), l2(b)
  {
    setgroup("MUTUA");
    settype("MUTUA");
    setstate(new STATEmut(this, model));
  }
  STATEser *stlinha(int k) const override
  {
    SERIE *l = k == 1 ? l1 : k == 2 ? l2 : nullptr;
    return l ? l->state() : nullptr;
  }
};

// A relay.
class ReleT : public DEVICE, public DONOrel
{
public:
  ReleT() : DEVICE("R")
  {
    setgroup("RELE");
    settype("RELE");
    setstate(new STATErel(this));
  }
  DEVICE *device() override { return this; }
  int modo(int) override { return 1; }
};

struct Rede {
  VISTADEVICE *antes;
  GRAFO g{nullptr};
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;
  CARGA *carga = nullptr;
  LT *la = nullptr, *lb = nullptr;

  // Buses in phase model mb, devices in rep.
  Rede(int mb, int rep) : antes(vistadevice())
  {
    setvistadevice(vistadevicerede());
    carga = add(new CARGA("C", 0, rep));
    g.addgrnd(carga, 1);
    la = add(new LT("LA", 0, rep));
    g.addramo(la, 1, 2);
    lb = add(new LT("LB", 0, rep));
    g.addramo(lb, 3, 4);
    for (int i = 1; i <= 4; ++i) {
      barras.emplace_back(new BARRA(i, nullptr, mb));
      barras.back()->addno(g.buscano(i));
    }
    // Distinct voltages everywhere.
    for (int i = 1; i <= 4; ++i) {
      STATEbar *st = barra(i)->state();
      for (int c = 1; c <= st->nodes(); ++c)
        st->tensao(c) = std::polar(1.0 + 0.03 * i - 0.02 * c, 0.1 * i - 2.0 * (c - 1) + 0.05 * c);
    }
  }
  ~Rede()
  {
    while (!devs.empty())
      devs.pop_back();
    barras.clear();
    setvistadevice(antes);
  }
  template <class T> T *add(T *d)
  {
    devs.emplace_back(d);
    return d;
  }
  BARRA *barra(int i) { return barras[i - 1].get(); }
  NO *no(int i) { return g.buscano(i); }
};

// A model named for the device with the block and an unknown feeding each of its inputs.
inline MODEL *modelocom(const char *nome, BLCOUT *b, FONTE **f = nullptr, double x0 = 0.3)
{
  MODEL *m = new MODEL(nome, nullptr);
  FONTE *fo = new FONTE(b->ninp() > 0 ? b->ninp() : 1);
  m->addblc(fo, 0);
  m->addblc(b, 0);
  for (int i = 1; i <= b->ninp(); ++i)
    fo->liga(i, b, i, x0 + 0.11 * i - (i % 3 == 0 ? 0.4 : 0.0));
  if (f)
    *f = fo;
  return m;
}

// The network pair (first, second coefficient) of a row for the bus of a probe and component c.
inline std::pair<double, double> parrede(dP *l, iTENS *sonda, int c)
{
  dFdX q(sonda->out(1), 0.0, c);
  int p = l->pos(&q);
  if (!p)
    return {0.0, 0.0};
  return {l->net[p]->coef, l->net[p + 1]->coef};
}

// Rows of a block's injection, owned.
struct Linhas {
  std::vector<std::unique_ptr<dP>> dono;
  List<dP *> l;
  Linhas(int n, int forma)
  {
    for (int i = 0; i < n; ++i) {
      dono.emplace_back(new dP(forma));
      l.add(dono.back().get());
    }
  }
  dP *operator[](int i) { return l[i]; }
};

#endif
