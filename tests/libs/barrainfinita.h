// One device of the library's dynamic set at bus 2, fed through a line (and optionally a series
// compensator) from a stiff Norton source standing for the infinite bus 1∠0, in positive sequence
// or in phases, with the steady state written into the states as a load flow would leave it.
// Shared by the modal and the simulation tests of the dynamic set.
#ifndef TESTS_LIBS_BARRAINFINITA_H
#define TESTS_LIBS_BARRAINFINITA_H

#include "apps/events.h"
#include "apps/linearz/linearz.h"
#include "tests/libs/biblioteca.h"
#include "io/ioxml/iomodel.h"
#include "see/models/servmdl.h"
#include "tests/apps/linearz/rede.h"
#include "utils/global.h"

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace barrainfinita
{

typedef std::complex<double> cx;
const cx J(0.0, 1.0);
const cx A120 = std::polar(1.0, 2.0 * M_PI / 3.0);
constexpr double PI = 3.141592653589793;
constexpr double W0 = 2 * PI * 60;

typedef std::vector<std::pair<const char *, double>> Ajustes;

// The library open for the whole suite, messages silenced, the device view installed.
typedef biblioteca::ComBiblioteca<> BarraInfinita;

// Balanced phasors of a bus from its positive-sequence voltage (the phasor itself in sequence form).
inline void tensao(STATEbar *st, cx v)
{
  const cx fase[3] = {v, v * A120 * A120, v * A120};
  for (int c = 1; c <= st->nodes(); ++c)
    st->tensao(c) = st->nodes() == 1 ? v : fase[c - 1];
}

// Norton source of admittance Y per phase holding a three-phase bus at the balanced V.
inline GERADOR *infinito3(Rede &r, int i, cx V, cx Y)
{
  GERADOR *g = static_cast<GERADOR *>(r.se->addshunt(new GERADOR(r.nome("N").c_str(), 0, MOD_PHASES), i));
  MODEL *m = new MODEL("GERADOR3ph#infinito", nullptr);
  auto *o = new oSHUNT("OUT", 1, 1, MOD_PHASES);
  PARM *zero = new PARM("zero", 0.0, 1), *G = new PARM("G", Y.real(), 1), *B = new PARM("B", Y.imag(), 1);
  for (PARM *p : {zero, G, B})
    m->addparm(p, 0);
  const cx fase[3] = {V, V * A120 * A120, V * A120};
  const char *nomes = "abc";
  for (int k = 0; k < 3; ++k) {
    const cx I = -Y * fase[k];
    const std::string f(1, nomes[k]);
    PARM *re = new PARM(("I" + f + "re").c_str(), I.real(), 1),
         *im = new PARM(("I" + f + "im").c_str(), I.imag(), 1);
    m->addparm(re, 0);
    m->addparm(im, 0);
  }
  m->addblc(o, 0);
  for (int k = 0; k < 3; ++k) {
    const std::string f(1, nomes[k]);
    liga(m->parm(("I" + f + "re").c_str()), o->inp(("I" + f + "re").c_str()));
    liga(m->parm(("I" + f + "im").c_str()), o->inp(("I" + f + "im").c_str()));
    for (int l = 0; l < 3; ++l) {
      const std::string fl = f + nomes[l];
      liga(k == l ? G : zero, o->inp(("G" + fl).c_str()));
      liga(k == l ? B : zero, o->inp(("B" + fl).c_str()));
    }
  }
  g->setmodel(m);
  return g;
}

// Machine group at bus 2 generating P at |V2| = V through the reactance Xe from the infinite bus;
// with a series compensator (positive sequence), the line ends at bus 3 and the compensator (its
// order Xtc, capacitive negative) joins bus 3 to bus 2.
struct Caso {
  Rede r;
  BARMTO *b2 = nullptr;
  GERADOR *ger = nullptr;
  MODEL *grp = nullptr;
  DISP_SER *tcsc = nullptr;
  cx V2;

  Caso(const std::vector<const char *> &ids, double P, double V, double Xe, const Ajustes &ajustes,
       int rep = MOD_SEQPOS, double Xtc = 0.0)
      : r(rep)
  {
    r.barra(1);
    b2 = r.barra(2);
    if (Xtc != 0.0) {
      r.barra(3);
      r.linha(1, 3, 0.0, Xe, 0.0);
      tcsc = static_cast<DISP_SER *>(r.se->addserie(new DISP_SER("TCSC", 0, rep), 3, 2));
    } else {
      r.linha(1, 2, 0.0, Xe, 0.0);
    }
    if (rep == MOD_PHASES)
      infinito3(r, 1, 1.0, cx(0.0, -1e8));
    else
      r.infinito(1, 1.0, cx(0.0, -1e8));
    ger = static_cast<GERADOR *>(r.se->addshunt(new GERADOR("G", 0, rep), 2));
    const double X = Xe + Xtc;
    V2 = std::polar(V, std::asin(P * X / V));
    const cx Ig = (V2 - 1.0) / (J * X);
    tensao(r.st(1), 1.0);
    tensao(r.st(2), V2);
    if (tcsc) {
      tensao(r.st(3), 1.0 + J * Xe * Ig);
      MODEL *m = newmodel("TCSC#ANATEM MD01");
      m->setvalor("Xref", Xtc, nullptr);
      tcsc->setmodel(m);
    }
    ger->state()->setpotencia(pot(-V2 * std::conj(Ig)), -1);
    grp = newmodel("GERADOR#GRP");
    for (const char *id : ids)
      grp->addblc(newmodel(id), 1);
    for (auto [n, x] : ajustes)
      grp->setvalor(n, x, nullptr);
    ger->setmodel(grp);
  }
  double delt() { return grp->valor("delt"); }
  double w() { return grp->valor("w"); }
  // A signal computed now (plain block outputs compute only on request).
  double sinal(const char *nome)
  {
    VAROUT *v = grp->findout(nome);
    EXPECT_TRUE(v) << nome;
    return v ? v->calc(0) : NAN;
  }
  // Modes of the linearised network with its models, in dynamic mode.
  std::vector<cx> modos(int *nestados = nullptr)
  {
    LINEARZ lz(&r.see, 2, 3);
    lz.setmodelo(1);
    if (nestados)
      *nestados = lz.nestados();
    cVetor l = lz.autovalores();
    std::vector<cx> v;
    for (unsigned i = 1; i <= l.N(); ++i)
      v.push_back(l.valor(i));
    return v;
  }
};

// The oscillatory mode of largest frequency below 20 rad/s (the exciter modes lie above).
inline cx eletromecanico(const std::vector<cx> &v)
{
  cx m = 0.0;
  for (cx x : v)
    if (x.imag() > m.imag() && x.imag() < 20.0)
      m = x;
  return m;
}

// Advances the simulation from step k0+1 to k1 (steps of h); f(k) is called after each step and
// stops the run by returning false.
template <class S, class F> bool corre(S &s, EVENTS *ev, int k0, int k1, F f)
{
  const double h = s.passotempo();
  for (int k = k0 + 1; k <= k1; ++k) {
    const int st = s.passo(ev, k * h);
    EXPECT_EQ(st, 0) << "t = " << k * h << " " << s.naofinito().texto();
    if (st != 0)
      return false;
    if (!f(k))
      break;
  }
  return true;
}

} // namespace barrainfinita

#endif
