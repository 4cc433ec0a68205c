// Two buses for the built-in models: a load, a reactor and a capacitor at bus 1, a line, a
// transformer and a series capacitor from bus 1 to bus 2; and helpers that read a model's
// parameters as complex values and 3x3 matrices.
#ifndef TESTS_SEE_MODELS_GRPBUILT_REDE_H
#define TESTS_SEE_MODELS_GRPBUILT_REDE_H

#include "grpio_rede.h"

#include <gtest/gtest.h>

#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RedeB {
  VISTADEVICE *antes;
  GRAFO g{nullptr};
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;
  CARGA *carga;
  REATOR *reator;
  CAPACTR *capactr;
  LT *lt;
  TRANSF *transf;

  explicit RedeB(int model) : antes(vistadevice())
  {
    setvistadevice(vistadevicerede());
    carga = add(new CARGA("C", 0, model));
    g.addgrnd(carga, 1);
    reator = add(new REATOR("R", 1, model));
    g.addgrnd(reator, 1);
    capactr = add(new CAPACTR("K", 2, model));
    g.addgrnd(capactr, 1);
    lt = add(new LT("L", 0, model));
    g.addramo(lt, 1, 2);
    transf = add(new TRANSF("T", 1, 1.0, 1.0, model));
    g.addramo(transf, 1, 2);
    for (int i = 1; i <= 2; ++i) {
      barras.emplace_back(new BARRA(i, nullptr, model));
      barras.back()->addno(g.buscano(i));
    }
    for (int i = 1; i <= 2; ++i) {
      STATEbar *st = barra(i)->state();
      for (int c = 1; c <= st->nodes(); ++c)
        st->tensao(c) = std::polar(1.02 - 0.05 * i, -0.1 * i - 2.0943951023931957 * (c - 1));
    }
  }
  ~RedeB()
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

// The complex value of two parameters.
inline complex par(MODEL *m, const std::string &g, const std::string &b)
{
  return complex(m->valor(g.c_str()), m->valor(b.c_str()));
}

// A symmetric 3x3 matrix of a line model from "G<pre>ij"/"B<pre>ij" (upper triangle mirrored).
inline Mat<complex> matriz(MODEL *m, const std::string &pre)
{
  static const char *const f = "abc";
  Mat<complex> y(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = i; j <= 3; ++j) {
      std::string s = std::string(1, f[i - 1]) + f[j - 1];
      y(i, j) = y(j, i) = par(m, "G" + pre + s, "B" + pre + s);
    }
  return y;
}

// The EXCEPTION text an action throws, "" when it throws none.
inline std::string erroem(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "";
}

// The messages sent to notificamsg while the object lives.
struct Avisos {
  tnotificamsg antes;
  static std::vector<std::string> &lista()
  {
    static std::vector<std::string> l;
    return l;
  }
  Avisos() : antes(notificamsg)
  {
    lista().clear();
    notificamsg = [](int codigo, const char *tipo, void *, const char *msg) {
      lista().push_back(std::to_string(codigo) + " " + tipo + " " + msg);
    };
  }
  ~Avisos() { notificamsg = antes; }
};

// A value set by name on a built-in model.
struct PassoValor {
  const char *nome;
  double valor;
};

// Sets each step on both models, by name as a case file does (odd steps) or as a dialog does, the
// compact a made full before step quando (never when quando is past the end); iguais compares the
// two after each step.
inline void AplicaPassos(BUILTIN *a, BUILTIN *b, const std::vector<PassoValor> &passos, size_t quando,
                         const std::function<void(const char *)> &iguais)
{
  for (size_t k = 0; k < passos.size(); ++k) {
    if (k == quando)
      a->estrutura();
    const PassoValor &p = passos[k];
    if (k % 2) {
      EXPECT_EQ(a->carregavalor(p.nome, p.valor), b->carregavalor(p.nome, p.valor)) << p.nome;
    } else {
      a->setvalor(p.nome, p.valor, nullptr);
      b->setvalor(p.nome, p.valor, nullptr);
    }
    iguais(p.nome);
  }
  EXPECT_EQ(a->compacto(), quando == passos.size());
}

// A compact model made full against a model built full: the same parameters (names, values,
// units, flags, saved values, to the bit) and the same output-block inputs wired to the same sources.
inline void MesmaEstrutura(BUILTIN *a, BUILTIN *b)
{
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  ASSERT_EQ(a->maxparm(), b->maxparm());
  EXPECT_FALSE(a->compacto());
  for (int i = 1; i <= b->maxparm(); ++i) {
    PARM *pa = a->parm(i), *pb = b->parm(i);
    EXPECT_STREQ(pa->name(), pb->name());
    EXPECT_EQ(bits(pa->v), bits(pb->v)) << pb->name();
    EXPECT_STREQ(pa->unid(), pb->unid());
    EXPECT_EQ(int(pa->lista), int(pb->lista));
    EXPECT_EQ(int(pa->modificavel), int(pb->modificavel));
    EXPECT_EQ(bits(pa->vsalvo), bits(pb->vsalvo)) << pb->name();
  }
  ASSERT_EQ(a->saida->ninp(), b->saida->ninp());
  for (int i = 1; i <= b->saida->ninp(); ++i) {
    VAROUT *fa = a->saida->inp(i)->ptrcnx, *fb = b->saida->inp(i)->ptrcnx;
    EXPECT_STREQ(a->saida->inp(i)->name(), b->saida->inp(i)->name());
    EXPECT_EQ(fa ? fa->name() : std::string(), fb ? fb->name() : std::string());
  }
}

#endif
