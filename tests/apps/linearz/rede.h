// Networks for the Newton analyses: one substation whose busbar sections are the buses, devices
// with the built-in line, transformer, load and shunt models, and hand-made models where the
// library is not at hand: generators (reference and PV, positive sequence or phases), a
// constant-power phase load, a tap changer driving its own pi, a Norton source standing for an
// infinite bus and a classical machine.
#ifndef TESTS_APPS_LINEARZ_REDE_H
#define TESTS_APPS_LINEARZ_REDE_H

#include "see/models/blcs.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <cmath>
#include <string>

// Admittances of a pi with the off-nominal tap t on the side of terminal 1, as functions of a tap
// unknown: outputs Gser, Bser, G1, B1, G2, B2 from input "t".
class PITAP : public BLC
{
public:
  explicit PITAP(complex y) : BLC("PITAP", 6, 1), y_(y)
  {
    addinp("t");
    for (const char *n : {"Gser", "Bser", "G1", "B1", "G2", "B2"})
      addout(n);
  }
  void inic() override
  {
    for (int i = 1; i <= 6; ++i)
      out(i)->v = f(i, t());
  }
  // A tap at or through zero fails as the library's expressions do when it reaches zero.
  void calc(VAROUT *o) override
  {
    double t = inp(1)->ptrcnx->calc(o->stamp);
    if (!(t > 0.0))
      throw EXCEPTION("Divisao por zero em expressao: gs/tap");
    o->v = f(pos(o), t);
  }
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *linha, VAROUT *o) override
  {
    dPtemp r(linha);
    inp(1)->ptrcnx->dp(r.get());
    const double t = this->t();
    if (!(t > 0.0))
      throw EXCEPTION("Divisao por zero em expressao: gs/tap");
    const int i = pos(o);
    linha->soma(r.get(), df(i, t));
    o->v = f(i, t);
    return 0.0;
  }

private:
  double t() { return inp(1)->ptrcnx->val(); }
  int pos(VAROUT *o)
  {
    for (int i = 1; i <= 6; ++i)
      if (out(i) == o)
        return i;
    return 0;
  }
  // ys = y/t, y1 = y/t² - y/t, y2 = y - y/t.
  complex adm(int par, double t) const
  {
    return par == 1 ? y_ / t : par == 2 ? y_ / (t * t) - y_ / t : y_ - y_ / t;
  }
  complex dadm(int par, double t) const
  {
    return par == 1 ? -y_ / (t * t) : par == 2 ? -2.0 * y_ / (t * t * t) + y_ / (t * t) : y_ / (t * t);
  }
  double f(int i, double t) const
  {
    complex a = adm((i + 1) / 2, t);
    return i % 2 ? a.real() : a.imag();
  }
  double df(int i, double t) const
  {
    complex a = dadm((i + 1) / 2, t);
    return i % 2 ? a.real() : a.imag();
  }
  complex y_;
};

// Classical machine behind the reactance X at its terminal: states delta and w, drawn current
// injection Ire + j Iim = -Y E e^{j delta} (Y = 1/(jX)), swing equation on the electrical power
// (E/X)(sin delta Vre - cos delta Vim). Inputs: the terminal voltage (real, imaginary).
class MAQCLASS : public BLC
{
public:
  double E, X, H, D, Pm, w0;
  MAQCLASS(double E, double X, double H, double D, double Pm)
      : BLC("MAQ", 4, 2), E(E), X(X), H(H), D(D), Pm(Pm), w0(2 * 3.141592653589793 * 60)
  {
    addinp("Vre");
    addinp("Vim");
    anexaout(new VARDIF("delta", 0, this));
    anexaout(new VARDIF("w", 0, this));
    addout("Ire");
    addout("Iim");
  }
  double d() { return out(1)->v; }
  double w() { return out(2)->v; }
  double vr() { return inp(1)->ptrcnx->val(); }
  double vi() { return inp(2)->ptrcnx->val(); }
  double pe() { return E / X * (std::sin(d()) * vr() - std::cos(d()) * vi()); }
  void inic() override
  {
    out(3)->v = -E * std::sin(d()) / X;
    out(4)->v = E * std::cos(d()) / X;
  }
  void calc(VAROUT *o) override
  {
    inp(1)->ptrcnx->calc(o->stamp);
    inp(2)->ptrcnx->calc(o->stamp);
    inic();
  }
  double res(VAROUT *o) override
  {
    if (o == out(1))
      return w0 * (w() - 1.0);
    if (o == out(2)) {
      inp(1)->ptrcnx->calc(o->stamp);
      inp(2)->ptrcnx->calc(o->stamp);
      return (Pm - pe() - D * (w() - 1.0)) / (2 * H);
    }
    return 0.0;
  }
  static void add(dP *l, VAROUT *v, double c)
  {
    if (c != 0.0)
      l->add(v, c);
  }
  double dp(dP *l, VAROUT *o) override
  {
    if (o == out(1)) {
      add(l, out(2), w0);
    } else if (o == out(2)) {
      const double k = -1.0 / (2 * H);
      add(l, out(1), k * E / X * (std::cos(d()) * vr() + std::sin(d()) * vi()));
      add(l, out(2), -D / (2 * H));
      dPtemp a(l), b(l);
      inp(1)->ptrcnx->dp(a.get());
      inp(2)->ptrcnx->dp(b.get());
      l->soma(a.get(), k * E / X * std::sin(d()));
      l->soma(b.get(), -k * E / X * std::cos(d()));
    } else if (o == out(3)) {
      add(l, out(1), -E * std::cos(d()) / X);
      inic();
    } else if (o == out(4)) {
      add(l, out(1), -E * std::sin(d()) / X);
      inic();
    }
    return res(o);
  }
};

struct Rede {
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *se = area->addsubest(new SUBEST(1, "SE"));
  int rep;
  int ndev = 0;

  explicit Rede(int rep = MOD_SEQPOS) : rep(rep) {}

  std::string nome(const char *p) { return p + std::to_string(++ndev); }
  BARMTO *barra(int id, int model = 0)
  {
    return se->addbarmto(new BARMTO(id, ("B" + std::to_string(id)).c_str(), 138.0, model ? model : rep));
  }
  BARRA *bus(int id)
  {
    if (!see.topologia())
      see.montatopologia(1);
    return se->buscabarmto(id)->barra();
  }
  STATEbar *st(int id) { return bus(id)->state(); }
  complex V(int id) { return st(id)->tensao(1); }

  LT *linha(int i, int j, double R, double X, double B)
  {
    LT *l = static_cast<LT *>(se->addserie(new LT(nome("L").c_str(), 0, rep), i, j));
    MODEL *m = rep == MOD_PHASES ? new LTpi(MOD_PHASES, 1) : new LTpi(MOD_SEQPOS, 0);
    l->setmodel(m);
    if (rep == MOD_PHASES) {
      for (auto p : {std::pair<const char *, double>{"Rpos", R},
                     {"Xpos", X},
                     {"Bpos", B},
                     {"Rzer", 3 * R},
                     {"Xzer", 3 * X},
                     {"Bzer", 0.6 * B}})
        m->setvalor(p.first, p.second, nullptr);
    } else {
      m->setvalor("R", R, nullptr);
      m->setvalor("X", X, nullptr);
      m->setvalor("B", B, nullptr);
    }
    return l;
  }
  TRANSF *trafo(int i, int j, double R, double X, double tap)
  {
    TRANSF *t =
        static_cast<TRANSF *>(se->addserie(new TRANSF(nome("T").c_str(), 0, 138.0, 138.0, rep), i, j));
    MODEL *m = new TRANSFpi(rep, 0);
    t->setmodel(m);
    m->setvalor("R", R, nullptr);
    m->setvalor("X", X, nullptr);
    m->setvalor("tap", tap, nullptr);
    return t;
  }
  // Tap changer (positive sequence): the tap is a state driven to hold |V2| at "Vref" while "CTAP"
  // is 1.
  OLTC *oltc(int i, int j, double X, double tap, double vref)
  {
    OLTC *o =
        static_cast<OLTC *>(se->addserie(new OLTC(nome("O").c_str(), 0, 138.0, 138.0, MOD_SEQPOS), i, j));
    MODEL *m = new MODEL("OLTC#teste", nullptr);
    auto *v2 = new iTENS("V2", 2, 2, MOD_SEQPOS);
    m->addblc(v2, 0);
    PARM *ctap = new PARM("CTAP", 1.0, 1), *ltap = new PARM("LTAP", 0.0, 1);
    REF *ref = new REF("Vref", vref);
    m->addparm(ctap, 0);
    m->addparm(ltap, 0);
    m->addparm(ref, 0);
    auto *e = new SOMAD("E", "+-");
    m->addblc(e, 0);
    liga(ref, e->inp(1));
    liga(v2->out(1), e->inp(2));
    auto *x = new MULT("X");
    x->addinp("u2");
    m->addblc(x, 0);
    liga(ctap, x->inp(1));
    liga(e->out(1), x->inp(2));
    auto *it = new INTEGRD("IT", 1.0);
    m->addblc(it, 0);
    liga(x->out(1), it->inp(1));
    it->out(1)->setname("tap");
    auto *pi = new PITAP(1.0 / complex(0.0, X));
    m->addblc(pi, 0);
    liga(it->out(1), pi->inp(1));
    auto *s = new oSERIE("OUT", 2, 2, MOD_SEQPOS);
    m->addblc(s, 0);
    for (int k = 1; k <= 6; ++k)
      liga(pi->out(k), s->inp(pi->out(k)->name()));
    o->setmodel(m);
    it->out(1)->v = tap;
    return o;
  }
  CARGA *carga(int i, double P, double Q)
  {
    CARGA *c = static_cast<CARGA *>(se->addshunt(new CARGA(nome("C").c_str(), 0, rep), i));
    if (rep == MOD_PHASES) {
      c->setmodel(fonte("CARGA3ph#pcte", P, Q));
      return c;
    }
    MODEL *m = new CARGApcte();
    c->setmodel(m);
    m->setvalor("P", P, nullptr);
    m->setvalor("Q", Q, nullptr);
    return c;
  }
  CARGA *zip(int i, double P, double Q, double P1, double P2, double Q1, double Q2)
  {
    CARGA *c = static_cast<CARGA *>(se->addshunt(new CARGA(nome("Z").c_str(), 0, MOD_SEQPOS), i));
    MODEL *m = new CARGAzip();
    c->setmodel(m);
    for (auto p :
         {std::pair<const char *, double>{"P", P}, {"Q", Q}, {"P1", P1}, {"P2", P2}, {"Q1", Q1}, {"Q2", Q2}})
      m->setvalor(p.first, p.second, nullptr);
    return c;
  }
  CAPACTR *capacitor(int i, double Q)
  {
    CAPACTR *c = static_cast<CAPACTR *>(se->addshunt(new CAPACTR(nome("K").c_str(), 0, MOD_SEQPOS), i));
    MODEL *m = new CAPACTRzcte();
    c->setmodel(m);
    m->setvalor("Q", Q, nullptr);
    return c;
  }
  // Constant power drawn in every component of the representation.
  MODEL *fonte(const char *nome, double P, double Q)
  {
    MODEL *m = new MODEL(nome, nullptr);
    PARM *p = new PARM("Pc", P, 1), *q = new PARM("Qc", Q, 1);
    m->addparm(p, 0);
    m->addparm(q, 0);
    auto *o = new oSHUNT("OUT", 2, 2, rep);
    m->addblc(o, 0);
    for (int k = 1; k <= nodesmodelo(rep); ++k) {
      liga(p, o->inp(2 * k - 1));
      liga(q, o->inp(2 * k));
    }
    return m;
  }
  // Generator: the drawn reactive power "Qd" is a state holding the positive-sequence magnitude at
  // "Vref"; the drawn active power is a state holding the angle at "Aref" (reference) or -"P".
  GERADOR *gerador(int i, bool referencia, double P, double V, double A = 0.0)
  {
    GERADOR *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome("G").c_str(), 0, rep), i));
    MODEL *m = new MODEL(referencia ? "GERADOR#Mdl:V0" : "GERADOR#Mdl:PV", nullptr);
    auto *v = new iTENS("V", 2, 1, MOD_SEQPOS);
    m->addblc(v, 0);
    REF *vref = new REF("Vref", V);
    m->addparm(vref, 0);
    auto *ev = new SOMAD("EV", "+-");
    m->addblc(ev, 0);
    liga(vref, ev->inp(1));
    liga(v->out(1), ev->inp(2));
    auto *iq = new INTEGRD("IQ", 1.0);
    m->addblc(iq, 0);
    liga(ev->out(1), iq->inp(1));
    iq->out(1)->setname("Qd");
    VAROUT *pd;
    if (referencia) {
      REF *aref = new REF("Aref", A);
      m->addparm(aref, 0);
      auto *ea = new SOMAD("EA", "+-");
      m->addblc(ea, 0);
      liga(aref, ea->inp(1));
      liga(v->out(2), ea->inp(2));
      auto *ip = new INTEGRD("IP", 1.0);
      m->addblc(ip, 0);
      liga(ea->out(1), ip->inp(1));
      ip->out(1)->setname("Pd");
      pd = ip->out(1);
    } else {
      REF *pr = new REF("P", P);
      m->addparm(pr, 0);
      auto *k = new GANHO("K");
      k->setk("-1");
      m->addblc(k, 0);
      liga(pr, k->inp(1));
      pd = k->out(1);
    }
    m->addparm(new PARM("Qmn", -9.9, 1), 0);
    m->addparm(new PARM("Qmx", 9.9, 1), 0);
    auto *o = new oSHUNT("OUT", 2, 2, rep);
    m->addblc(o, 0);
    for (int k = 1; k <= nodesmodelo(rep); ++k) {
      liga(pd, o->inp(2 * k - 1));
      liga(iq->out(1), o->inp(2 * k));
    }
    g->setmodel(m);
    m->setvalor("Vref", V, nullptr);
    m->setvalor(referencia ? "Aref" : "P", referencia ? A : P, nullptr);
    m->var("Qd")->v = 0.0;
    if (referencia)
      m->var("Pd")->v = -P;
    return g;
  }
  // Norton source of admittance Y holding the bus near V (positive sequence, current form).
  GERADOR *infinito(int i, complex V, complex Y)
  {
    GERADOR *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome("N").c_str(), 0, MOD_SEQPOS), i));
    MODEL *m = new MODEL("GERADOR#infinito", nullptr);
    const complex I = -Y * V;
    PARM *p[4] = {new PARM("Ire", I.real(), 1), new PARM("Iim", I.imag(), 1), new PARM("G", Y.real(), 1),
                  new PARM("B", Y.imag(), 1)};
    for (PARM *x : p)
      m->addparm(x, 0);
    auto *o = new oSHUNT("OUT", 1, 1, MOD_SEQPOS);
    m->addblc(o, 0);
    for (PARM *x : p)
      liga(x, o->inp(x->name()));
    g->setmodel(m);
    return g;
  }
  // Classical machine at bus i.
  GERADOR *maquina(int i, MAQCLASS *q)
  {
    GERADOR *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome("M").c_str(), 0, MOD_SEQPOS), i));
    MODEL *m = new MODEL("GERADOR#classico", nullptr);
    auto *v = new iTENS("V", 1, 1, MOD_SEQPOS);
    m->addblc(v, 0);
    m->addblc(q, 0);
    liga(v->out(1), q->inp(1));
    liga(v->out(2), q->inp(2));
    PARM *G = new PARM("G", 0.0, 1), *B = new PARM("B", -1.0 / q->X, 1);
    m->addparm(G, 0);
    m->addparm(B, 0);
    auto *o = new oSHUNT("OUT", 1, 1, MOD_SEQPOS);
    m->addblc(o, 0);
    liga(G, o->inp("G"));
    liga(B, o->inp("B"));
    liga(q->out(3), o->inp("Ire"));
    liga(q->out(4), o->inp("Iim"));
    g->setmodel(m);
    return g;
  }
};

#endif
