// Small stand-ins for the blocks, devices and network blocks the framework drives, just enough to
// exercise it: a gain, a square, a terminal-voltage input and a shunt-like output block.
#ifndef TESTS_SEE_MODELS_FAKES_H
#define TESTS_SEE_MODELS_FAKES_H

#include "see/models/blcs.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"

#include <complex>
#include <string>

// y = K·u^p (p 1 or 2). The output may be turned into an algebraic unknown; calc counts.
class BLCT : public BLC
{
public:
  double K = 1.0;
  int p = 1;
  int ncalc = 0;
  std::string cls = "BLCT";

  BLCT(const char *nome, const char *u = "u", const char *y = "y", int maxinp = 1) : BLC(nome, 1, maxinp)
  {
    addinp(u);
    addout(y);
  }
  const char *classe() const override { return cls.c_str(); }
  double u(int stamp, bool avalia)
  {
    VAROUT *s = inp(1)->ptrcnx;
    if (!s)
      return 0.0;
    return avalia ? s->calc(stamp) : s->val();
  }
  double f(double x) const { return p == 2 ? K * x * x : K * x; }
  void inic() override { out(1)->v = f(u(0, false)); }
  void calc(VAROUT *o) override
  {
    ++ncalc;
    o->v = f(u(o->stamp, true));
  }
  double res(VAROUT *o) override { return o->e(TV_ALG) ? f(u(o->stamp, true)) - o->v : 0.0; }
  double dp(dP *linha, VAROUT *o) override
  {
    double x = u(0, false);
    if (VAROUT *s = inp(1)->ptrcnx) {
      s->dp(linha);
      linha->escala(p == 2 ? 2 * K * x : K);
    }
    double y0 = o->v;
    if (o->e(TV_ALG)) {
      linha->add(o, -1.0);
      return f(x) - y0;
    }
    o->v = f(x);
    return o->v - y0;
  }
};

// A block that switches its limits and counts as active when told to.
class LIMT : public BLCT
{
public:
  int flag = 1;
  bool ativo = false;
  explicit LIMT(const char *nome) : BLCT(nome, "u", "y", 3) { cls = "LIMIT"; }
  int setlimites(int on) override
  {
    if (on == 0 || on == 1)
      flag = on;
    return flag && ativo ? 1 : 0;
  }
};

// A block that keeps its residual at 1 whatever its unknown does; flat, its row is empty.
class TEIMOSO : public BLCT
{
public:
  bool plano = false;
  explicit TEIMOSO(const char *nome, bool plano = false) : BLCT(nome), plano(plano) {}
  double dp(dP *linha, VAROUT *o) override
  {
    if (!plano)
      linha->add(o, -1.0);
    return 1.0;
  }
};

// Terminal-voltage input block: 2n network outputs, bus and representations set by the test.
class TENS : public BLCINP
{
public:
  int forma, modelo, modelobarra;
  const BARRA *bar = nullptr;

  TENS(const char *nome, int forma, int modelo) : BLCINP(nome, -1), forma(forma), modelo(modelo)
  {
    modelobarra = modelo;
    int n = modelo == 1 ? 1 : 3;
    for (int k = 1; k <= n; ++k) {
      addout(("V" + std::to_string(k) + "a").c_str());
      addout(("V" + std::to_string(k) + "b").c_str());
    }
  }
  const char *classe() const override { return "iTENS"; }
  void *fonte() override { return nullptr; }
  void desliga() override {}
  const BARRA *barra() override { return bar; }
  int formav() const override { return forma; }
  int model3ph() const override { return modelo; }
  int model3phbarra() override { return modelobarra; }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
};

// A device as the view shows it.
struct FakeDev {
  std::string grupo = "SHUNT", nome = "Carga 1", classe = "CARGA";
  std::string contnome = "SE1", contclasse = "SUBEST";
};

class FakeVista : public VISTADEVICE
{
public:
  static FakeDev *d(DEVICE *x) { return reinterpret_cast<FakeDev *>(x); }
  const char *grupo(DEVICE *x) override { return d(x)->grupo.c_str(); }
  const char *nome(DEVICE *x) override { return d(x)->nome.c_str(); }
  const char *classe(DEVICE *x) override { return d(x)->classe.c_str(); }
  CONTAINER *container(DEVICE *x) override { return reinterpret_cast<CONTAINER *>(d(x)); }
  const char *nome(CONTAINER *c) override { return reinterpret_cast<FakeDev *>(c)->contnome.c_str(); }
  const char *classe(CONTAINER *c) override { return reinterpret_cast<FakeDev *>(c)->contclasse.c_str(); }
};

inline DEVICE *comodev(FakeDev *d)
{
  return reinterpret_cast<DEVICE *>(d);
}

// Shunt-like output block with inputs "P" and "Q" at a fixed terminal voltage V. Its "device
// state" holds the power S0 found by the load flow; in mode 1 the quantity is the current
// conj(S/V). Records the mode in force at each injeta.
class SAIDA : public BLCOUT
{
public:
  typedef std::complex<double> cpx;
  DEVICE *dev = nullptr;
  cpx V{1.0, 0.0}, S0{0.0, 0.0};
  std::string modos;
  int natualiza = 0;

  explicit SAIDA(const char *nome) : BLCOUT(nome, -1)
  {
    modo_ = 2;
    _model = 1;
    addinp("P");
    addinp("Q");
  }
  const char *classe() const override { return "oSHUNT"; }
  void inic() override {}
  int setdevice(DEVICE *d) override
  {
    dev = d;
    return 1;
  }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override
  {
    if (m == 1 || m == 2)
      modo_ = m;
    return modo_;
  }
  void atualiza(int) override { ++natualiza; }
  double x(int i) { return inp(i)->ptrcnx ? inp(i)->ptrcnx->val() : 0.0; }
  double injeta(List<dP *> &l, int filtro) override
  {
    modos += char('0' + modo_);
    dPtemp rp(l[1]), rq(l[1]);
    if (inp(1)->ptrcnx)
      inp(1)->ptrcnx->dp(rp.get());
    if (inp(2)->ptrcnx)
      inp(2)->ptrcnx->dp(rq.get());
    if (modo_ == 2) {
      l[1]->soma(rq.get(), 1.0);
      l[2]->soma(rp.get(), 1.0);
    } else {
      double m2 = std::norm(V);
      l[1]->soma(rp.get(), V.imag() / m2);
      l[1]->soma(rq.get(), -V.real() / m2);
      l[2]->soma(rp.get(), V.real() / m2);
      l[2]->soma(rq.get(), V.imag() / m2);
    }
    for (dP *r : l) {
      if (filtro & 1)
        r->delnet();
      if (filtro & 2)
        r->delref();
      if (filtro & 4)
        r->filtramodelo(root());
    }
    return 0.0;
  }
  double residuo(Vet<double> &d) override
  {
    cpx S(x(1), x(2));
    cpx q = modo_ == 2 ? S - S0 : std::conj(S / V) - std::conj(S0 / V);
    d(1) = q.imag();
    d(2) = q.real();
    return 0.0;
  }
};

#endif
