// Small networks for the system, container and island tests: substations of busbar sections,
// breakers and transformers, stand-ins for meters, device inputs, and a recorder of change
// reports.
#ifndef TESTS_SEE_NVSEE_REDE_H
#define TESTS_SEE_NVSEE_REDE_H

#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A meter standing for the later meter classes: its measured point is a busbar section.
struct Medidor : DEVICE {
  BARMTO *alvo;
  Medidor(const char *nome, const char *tipo, BARMTO *a) : DEVICE(nome), alvo(a)
  {
    setgroup("MEDIDOR");
    settype(tipo);
  }
};

struct Generico : DEVICE {
  Generico(const char *nome, const char *grupo) : DEVICE(nome)
  {
    setgroup(grupo);
    settype(grupo);
  }
};

struct Alimentador : CARGA {
  Alimentador() : CARGA("AL", 0, 1) { settype("ALIMTDR"); }
};

// A device input reading the first output of another device's model; switched on when asked, as
// the model library reader does.
inline iMODEL *entrada(DEVICE *de, bool ativa = true)
{
  static int n = 0;
  std::string nome = "E" + std::to_string(++n);
  auto *e = new iMODEL(nome.c_str(), ("V" + nome).c_str(), 0);
  if (de)
    e->setdevice(de, 0);
  if (ativa)
    e->liga();
  return e;
}

// An output block that takes any device and claims no lock: the model only carries inputs.
struct Saida : BLCOUT {
  DEVICE *dev = nullptr;
  Saida() : BLCOUT("OUTPUT", 0) {}
  void inic() override {}
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

struct Topo : SERVTOPO {
  std::vector<std::pair<SHUNT *, int>> alimtdr;
  std::vector<int> registros;
  std::function<void(MUTUA *)> monta;
  std::map<MUTUA *, std::pair<LT *, LT *>> mutuas;

  ILHA *ilhamedidor(DEVICE *d, int) override
  {
    auto *m = dynamic_cast<Medidor *>(d);
    return m && m->alvo ? m->alvo->ilha() : nullptr;
  }
  void registra(DEVICE *, int p) override { registros.push_back(p); }
  LT *linhamutua(MUTUA *m, int k) override
  {
    auto it = mutuas.find(m);
    if (it == mutuas.end())
      return nullptr;
    return k == 1 ? it->second.first : it->second.second;
  }
  void montagrupo(MUTUA *m) override
  {
    if (monta)
      monta(m);
  }
  void passoalimtdr(SHUNT *s, int mask, int modo) override { alimtdr.push_back({s, mask * 10 + modo}); }
};

struct Relato {
  int op;
  std::string tipo;
  void *obj;
  std::string msg;
};

inline std::vector<Relato> &relatos()
{
  static std::vector<Relato> r;
  return r;
}

inline void grava(int op, const char *tipo, void *obj, const char *msg)
{
  relatos().push_back({op, tipo, obj, msg});
}

// A substation: busbar sections 1 and 2 joined by a breaker, a transformer from 2 to node 3 and a
// load at 1; a generator at 3 when asked. Two buses, one island.
struct SE {
  SUBEST *s;
  BARMTO *b1, *b2;
  DISJNT *dj;
  TRANSF *tr;
  CARGA *carga;
  GERADOR *ger = nullptr;
};

inline SE novase(AREA *a, int id, bool gerador = false)
{
  SE r;
  std::string nome = "SE" + std::to_string(id);
  r.s = a->addsubest(new SUBEST(id, nome.c_str()));
  r.b1 = r.s->addbarmto(new BARMTO(1, "B1", 138.0, 1));
  r.b2 = r.s->addbarmto(new BARMTO(2, "B2", 138.0, 1));
  r.dj = static_cast<DISJNT *>(r.s->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2));
  r.tr = static_cast<TRANSF *>(r.s->addserie(new TRANSF("TR", 0, 138.0, 13.8, 1), 2, 3));
  r.carga = static_cast<CARGA *>(r.s->addshunt(new CARGA("C", 0, 1), 1));
  if (gerador)
    r.ger = static_cast<GERADOR *>(r.s->addshunt(new GERADOR("G", 0, 1), 3));
  return r;
}

// A substation of n buses in a chain of transformers (nodes 1..n).
inline SUBEST *cadeia(AREA *a, int id, int n)
{
  SUBEST *s = a->addsubest(new SUBEST(id, ("C" + std::to_string(id)).c_str()));
  for (int k = 1; k < n; ++k)
    s->addserie(new TRANSF("T", 0, 1.0, 1.0, 1), k, k + 1);
  if (n == 1)
    s->addshunt(new CARGA("C", 0, 1), 1);
  return s;
}

// Every bus of every substation of the tree names an island of the system's list, each island is
// non-empty, numbered 1..n and the list runs from the largest island down.
inline void consistente(SEE &see)
{
  std::map<ILHA *, int> lista;
  for (int i = 1; i <= see.maxilha(); ++i) {
    ILHA *il = see.ilha(i);
    lista[il] = i;
    ASSERT_GT(il->maxbarra(), 0);
    if (i > 1) {
      EXPECT_GE(see.ilha(i - 1)->maxbarra(), il->maxbarra());
    }
    for (int k = 1; k <= il->maxbarra(); ++k) {
      EXPECT_EQ(il->barra(k)->ilha(), il);
      EXPECT_EQ(il->barra(k)->seq, k);
    }
  }
  std::function<void(AREA *)> visita = [&](AREA *a) {
    for (int i = 1; i <= a->maxsubest(); ++i) {
      for (int k = 1; k <= a->subest(i)->maxbarra(); ++k) {
        EXPECT_TRUE(lista.count(a->subest(i)->barra(k)->ilha()));
      }
    }
    for (int i = 1; i <= a->maxarea(); ++i)
      visita(a->area(i));
  };
  visita(see.area());
}

struct ComTopo : ::testing::Test {
  Topo topo;
  ComTopo()
  {
    setservtopo(&topo);
    relatos().clear();
  }
  ~ComTopo() override
  {
    notificaalteracao = nullptr;
    setservtopo(nullptr);
  }
};

#endif
