// Hand-built islands for the analysis tests: buses of any phase model joined by series devices,
// one-terminal devices, passive models (so the devices count in the admittance matrix) and
// generator models with the parameters the load flow reads.
#ifndef TESTS_APPS_REDE_H
#define TESTS_APPS_REDE_H

#include "see/models/blcs.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/state/state.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An output block that takes any device and claims no lock: the states stay writable by the tests.
struct Passiva : BLCOUT {
  DEVICE *dev = nullptr;
  explicit Passiva(int modo = 2) : BLCOUT("OUTPUT", 0) { modo_ = modo; }
  void inic() override {}
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

struct Ilha {
  // Destroyed in reverse: the island lets its buses go, then the devices leave the buses.
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;
  std::unique_ptr<ILHA> ilha{new ILHA(nullptr, "I")};

  BARRA *barra(int model)
  {
    barras.emplace_back(new BARRA((int)barras.size() + 1, nullptr, model));
    return barras.back().get();
  }
  // Every bus into the island, in creation order.
  ILHA *fecha()
  {
    for (auto &b : barras)
      ilha->addbarra(b.get(), 1);
    return ilha.get();
  }
  // A passive model named for the device.
  template <class T> T *modelo(T *d, const char *sufixo = "#t")
  {
    MODEL *m = new MODEL((std::string(d->type()) + sufixo).c_str(), nullptr);
    m->addblc(new Passiva, 0);
    d->setmodel(m);
    return d;
  }
  template <class T> T *serie(T *d, BARRA *a, BARRA *b, bool commodelo = true)
  {
    devs.emplace_back(d);
    a->addserie(d, 1);
    b->addserie(d, 2);
    return commodelo ? modelo(d) : d;
  }
  template <class T> T *shunt(T *d, BARRA *b, bool commodelo = true)
  {
    devs.emplace_back(d);
    b->addshunt(d);
    return commodelo ? modelo(d) : d;
  }
  // A positive-sequence line of series reactance x (transfer admittance 1/(jx)).
  LT *linha(BARRA *a, BARRA *b, double x, bool commodelo = true)
  {
    LT *l = serie(new LT("L", 0, 1), a, b, commodelo);
    l->state()->setadmtmutua(complex(1.0) / complex(0.0, x), -1, 1, 1);
    return l;
  }
  CARGA *carga(BARRA *b, complex S)
  {
    CARGA *c = shunt(new CARGA("C", 0, 1), b);
    c->state()->setpotencia(S, -1);
    return c;
  }
  // A generator whose model has the given name and parameters.
  GERADOR *gerador(BARRA *b, const char *nome, std::initializer_list<std::pair<const char *, double>> parms)
  {
    GERADOR *g = shunt(new GERADOR("G", 0, b->model3ph() == MOD_PHASES ? 3 : 1), b, false);
    MODEL *m = new MODEL(nome, nullptr);
    for (auto &p : parms)
      m->addparm(new PARM(p.first, p.second, 1), 0);
    m->addblc(new Passiva, 0);
    g->setmodel(m);
    for (int i = 1; i <= g->state()->nodes(); ++i)
      g->state()->setadmt(complex(0.0, -0.5), -1, i, i);
    return g;
  }
};

#endif
