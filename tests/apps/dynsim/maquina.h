// Classical machine for the time-domain simulations, built from the framework's blocks so that its
// states integrate by the models' own method: swing equation with two integrators ("w", "delt"),
// a Norton source behind X'd, and the quantities the simulations read by name ("H", "D", "Sbase",
// "unids", "wo", "delto").
#ifndef TESTS_APPS_DYNSIM_MAQUINA_H
#define TESTS_APPS_DYNSIM_MAQUINA_H

#include "tests/apps/linearz/rede.h"

#include <string>

// Electrical side: from "delt" and the terminal voltage, the drawn Norton current (Ire, Iim) and
// the electrical power Pe = (E/X)(sin d Vre - cos d Vim).
class ELETR : public BLC
{
public:
  double E, X;
  ELETR(double E, double X) : BLC("ELETR", 3, 3), E(E), X(X)
  {
    addinp("delt");
    addinp("Vre");
    addinp("Vim");
    addout("Ire");
    addout("Iim");
    addout("Pe");
  }
  double u(int i) { return inp(i)->ptrcnx->val(); }
  void inic() override
  {
    const double d = u(1), s = std::sin(d), c = std::cos(d);
    out(1)->v = -E * s / X;
    out(2)->v = E * c / X;
    out(3)->v = E / X * (s * u(2) - c * u(3));
  }
  void calc(VAROUT *o) override
  {
    for (int i = 1; i <= 3; ++i)
      inp(i)->ptrcnx->calc(o->stamp);
    inic();
  }
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *l, VAROUT *o) override
  {
    const double d = u(1), s = std::sin(d), c = std::cos(d);
    dPtemp a(l);
    inp(1)->ptrcnx->dp(a.get());
    if (o == out(1)) {
      l->soma(a.get(), -E * c / X);
    } else if (o == out(2)) {
      l->soma(a.get(), -E * s / X);
    } else {
      dPtemp vr(l), vi(l);
      inp(2)->ptrcnx->dp(vr.get());
      inp(3)->ptrcnx->dp(vi.get());
      l->soma(a.get(), E / X * (c * u(2) + s * u(3)));
      l->soma(vr.get(), E / X * s);
      l->soma(vi.get(), -E / X * c);
    }
    inic();
    return 0.0;
  }
};

struct Maquina {
  GERADOR *g;
  MODEL *m;
  VARMDL *delt, *w;
  ELETR *el;
};

// Classical machine at bus i of the network, at rotor angle d0 and rated speed.
inline Maquina maquina(Rede &r, int i, double E, double X, double H, double D, double Pm, double d0,
                       double Sbase = 100.0)
{
  const double w0 = 2 * 3.141592653589793 * 60;
  GERADOR *g = static_cast<GERADOR *>(r.se->addshunt(new GERADOR(r.nome("M").c_str(), 0, MOD_SEQPOS), i));
  MODEL *m = new MODEL("GERADOR#classico", nullptr);
  for (auto p : {std::pair<const char *, double>{"H", H},
                 {"D", D},
                 {"Sbase", Sbase},
                 {"unids", 1.0},
                 {"wo", 1.0},
                 {"delto", 0.0}})
    m->addparm(new PARM(p.first, p.second, 1), 0);
  PARM *pm = new PARM("Pm", Pm, 1);
  m->addparm(pm, 0);
  auto *v = new iTENS("V", 1, 1, MOD_SEQPOS);
  m->addblc(v, 0);
  auto *iw = new INTEGRD("IW", 1.0 / (2 * H));
  m->addblc(iw, 0);
  iw->out(1)->setname("w");
  auto *dw = new SOMAD("DW", "+-");
  m->addblc(dw, 0);
  liga(iw->out(1), dw->inp(1));
  liga(m->findparm("wo"), dw->inp(2));
  auto *id = new INTEGRD("ID", w0);
  m->addblc(id, 0);
  id->out(1)->setname("delt");
  liga(dw->out(1), id->inp(1));
  auto *el = new ELETR(E, X);
  m->addblc(el, 0);
  liga(id->out(1), el->inp(1));
  liga(v->out(1), el->inp(2));
  liga(v->out(2), el->inp(3));
  auto *kd = new GANHO("KD");
  kd->setk(std::to_string(D).c_str());
  m->addblc(kd, 0);
  liga(dw->out(1), kd->inp(1));
  auto *ac = new SOMAD("AC", "+--");
  m->addblc(ac, 0);
  liga(pm, ac->inp(1));
  liga(el->out(3), ac->inp(2));
  liga(kd->out(1), ac->inp(3));
  liga(ac->out(1), iw->inp(1));
  PARM *G = new PARM("G", 0.0, 1), *B = new PARM("B", -1.0 / X, 1);
  m->addparm(G, 0);
  m->addparm(B, 0);
  auto *o = new oSHUNT("OUT", 1, 1, MOD_SEQPOS);
  m->addblc(o, 0);
  liga(G, o->inp("G"));
  liga(B, o->inp("B"));
  liga(el->out(1), o->inp("Ire"));
  liga(el->out(2), o->inp("Iim"));
  g->setmodel(m);
  id->out(1)->v = d0;
  iw->out(1)->v = 1.0;
  return Maquina{g, m, m->var("delt"), m->var("w"), el};
}

namespace dyn
{
constexpr double PI = 3.141592653589793;
constexpr double W0 = 2 * PI * 60;

// Machine at bus 2 behind Xd, line Xe to the infinite bus 1 at 1.0 pu, in equilibrium at d0.
struct Smib {
  double E = 1.1, Xd = 0.3, Xe = 0.2, H = 3.5, D = 0.0, d0 = 0.5;
  Rede r;
  BARMTO *b2;
  Maquina q;
  double Pmax() const { return E / (Xd + Xe); }
  double Pm() const { return Pmax() * std::sin(d0); }
  explicit Smib(double D = 0.0, double dist = 0.0) : D(D)
  {
    r.barra(1);
    b2 = r.barra(2);
    r.linha(1, 2, 0.0, Xe, 0.0);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    q = maquina(r, 2, E, Xd, H, D, Pm() + dist, d0);
    r.st(1)->tensao(1) = 1.0;
    r.st(2)->tensao(1) = 1.0 + (std::polar(E, d0) - 1.0) * (Xe / (Xd + Xe));
  }
};

} // namespace dyn

#endif
