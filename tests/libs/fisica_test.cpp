// The library models against hand formulas: each is installed on a device of a two-bus network
// with chosen voltages, initialised from a device state or updated, and the power or currents it
// writes into the state are compared with the textbook expression computed here.
#include "io/ioxml/iomodel.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "tests/libs/biblioteca.h"
#include "utils/global.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;
const cx a120 = std::polar(1.0, 2.0 * M_PI / 3.0);


// Two buses of one phase model; one-terminal devices at bus 1, series devices from 1 to 2.
class Rede : public biblioteca::ComBiblioteca<>
{
protected:
  std::unique_ptr<GRAFO> g;
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;
  int rep = 1;

  void TearDown() override
  {
    limpa();
    ComBiblioteca::TearDown();
  }

  void limpa()
  {
    devs.clear();
    barras.clear();
    g.reset();
  }
  // A fresh network holding the one device.
  void monta(int r, DEVICE *d, bool serie)
  {
    limpa();
    rep = r;
    g.reset(new GRAFO(nullptr));
    devs.emplace_back(d);
    if (serie)
      g->addramo(static_cast<SERIE *>(d), 1, 2);
    else
      g->addgrnd(static_cast<SHUNT *>(d), 1);
    for (int i = 1; i <= (serie ? 2 : 1); ++i) {
      barras.emplace_back(new BARRA(i, nullptr, r));
      barras.back()->addno(g->buscano(i));
    }
  }
  // Phase (or positive-sequence) voltages of a bus.
  void tensoes(int b, std::vector<cx> v)
  {
    STATEbar *st = barras[b - 1]->state();
    for (int c = 1; c <= st->nodes(); ++c)
      st->tensao(c) = v[c - 1];
  }
  static std::vector<cx> equilibrado(cx v) { return {v, v * a120 * a120, v * a120}; }
  MODEL *instala(DEVICE *d, const char *id)
  {
    MODEL *m = newmodel(id);
    EXPECT_TRUE(m) << id;
    d->setmodel(m);
    return m;
  }
};

#define EXPECT_CX(a, b, tol)                                                                                 \
  do {                                                                                                       \
    cx _a = (a), _b = (b);                                                                                   \
    EXPECT_NEAR(_a.real(), _b.real(), tol);                                                                  \
    EXPECT_NEAR(_a.imag(), _b.imag(), tol);                                                                  \
  } while (0)

// Static generators take the operating point from their state: the references and unknowns are
// the state's power and the bus voltage.
TEST_F(Rede, GeradoresInicializadosDoEstado)
{
  const cx V = std::polar(1.03, 0.2), S = cx(-0.6, -0.25); // generating 0.6 + j0.25
  struct {
    const char *id;
    int rep;
  } casos[] = {{"GERADOR#Mdl:PV", 1},     {"GERADOR#Mdl:V0", 1},     {"GERADOR#Mdl:PQ", 1},
               {"GERADOR3ph#Mdl:V0+", 3}, {"GERADOR3ph#Mdl:PV+", 3}, {"GERADOR3ph#Mdl:PQ+", 3}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.id);
    GERADOR *ger = new GERADOR("G", 0, c.rep);
    monta(c.rep, ger, false);
    tensoes(1, c.rep == 1 ? std::vector<cx>{V} : equilibrado(V));
    MODEL *m = instala(ger, c.id);
    m->setvalor("Vref", 0.9, nullptr);
    ger->state()->setpotencia(pot(S), -1);
    ger->state()->setmodo(m->modo(), 0);
    ASSERT_EQ(m->inicializa(), 0);
    EXPECT_NEAR(m->valor("P"), 0.6, 1e-7);
    EXPECT_NEAR(m->valor("Q"), 0.25, 1e-7);
    if (std::string(c.id).find("PQ") == std::string::npos) {
      EXPECT_NEAR(m->valor("Vref"), 1.03, 1e-7);
    }
    if (std::string(c.id).find("V0") != std::string::npos) {
      EXPECT_NEAR(m->valor("Aref"), 0.2, 1e-7);
    }
    if (c.rep == 3) {
      EXPECT_NEAR(std::abs(cx(m->valor("Ineg_re"), m->valor("Ineg_im"))), 0.0, 1e-7);
    }
    // The model writes back what it was initialised from, per phase the whole power.
    m->atualiza(0, 0);
    for (int k = 1; k <= ger->state()->nodes(); ++k)
      EXPECT_CX(cx(ger->state()->potencia(k)), S, 1e-7);
  }
}

// A PV unit on its reactive limit rests there.
TEST_F(Rede, LimiteReativo)
{
  GERADOR *ger = new GERADOR("G", 0, 1);
  monta(1, ger, false);
  tensoes(1, {std::polar(1.0, 0.0)});
  MODEL *m = instala(ger, "GERADOR#Mdl:PV");
  m->setvalor("Qmx", 0.1, nullptr);
  m->setvalor("Vref", 1.05, nullptr);
  m->setlimites(1);
  m->setvalor("Q", 0.3, nullptr);
  VAROUT *q = m->var("Q");
  dP l(1);
  static_cast<VARMDL *>(q)->linhadp(&l, 0, 0);
  EXPECT_NEAR(q->val(), 0.1, 1e-12);
}

// Loads against their voltage laws.
TEST_F(Rede, CargasMonofasicas)
{
  const double v = 0.9;
  struct {
    const char *id;
    std::vector<std::pair<const char *, double>> set;
    cx esperado;
  } casos[] = {
      {"CARGA#Mdl:ZIP",
       {{"P", 1.0}, {"Q", 0.5}, {"P1", 0.3}, {"P2", 0.5}, {"Q2", 1.0}, {"unids", 2}},
       2.0 * cx(0.2 + 0.3 * v + 0.5 * v * v, 0.5 * v * v)},
      {"CARGA#Mdl:expo",
       {{"P", 1.0}, {"Q", 0.5}, {"np", 1.5}, {"nq", 3.0}, {"Vo", 0.95}},
       cx(std::pow(v / 0.95, 1.5), 0.5 * std::pow(v / 0.95, 3.0))},
      {"CARGA#GRP", {{"P", 0.4}, {"Q", 0.1}, {"unids", 3}}, cx(1.2, 0.3)},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.id);
    CARGA *ca = new CARGA("C", 0, 1);
    monta(1, ca, false);
    tensoes(1, {std::polar(v, -0.3)});
    MODEL *m = instala(ca, c.id);
    for (auto [n, x] : c.set)
      m->setvalor(n, x, nullptr);
    m->atualiza(0, 0);
    EXPECT_CX(cx(ca->state()->potencia(1)), c.esperado, 1e-9);
  }
}

// Three-phase loads, unbalanced voltages: wye per phase, delta per branch.
TEST_F(Rede, CargasTrifasicas)
{
  const std::vector<cx> V = {std::polar(1.02, 0.1), std::polar(0.97, 0.1 - 2.05),
                             std::polar(0.99, 0.1 + 2.1)};
  const cx Sab(0.3, 0.1), Sbc(0.2, 0.05), Sca(0.25, -0.02);
  // Delta: branch currents from the line voltages, phase currents at the nodes.
  cx Iab = std::conj(Sab / (V[0] - V[1])), Ibc = std::conj(Sbc / (V[1] - V[2])),
     Ica = std::conj(Sca / (V[2] - V[0]));
  std::vector<cx> Sd = {V[0] * std::conj(Iab - Ica), V[1] * std::conj(Ibc - Iab),
                        V[2] * std::conj(Ica - Ibc)};
  std::vector<cx> Zd = {
      V[0] * std::conj(std::conj(Sab) / 3.0 * (V[0] - V[1]) - std::conj(Sca) / 3.0 * (V[2] - V[0])),
      V[1] * std::conj(std::conj(Sbc) / 3.0 * (V[1] - V[2]) - std::conj(Sab) / 3.0 * (V[0] - V[1])),
      V[2] * std::conj(std::conj(Sca) / 3.0 * (V[2] - V[0]) - std::conj(Sbc) / 3.0 * (V[1] - V[2]))};
  const cx Sa(0.3, 0.1);
  std::vector<std::pair<const char *, double>> delta = {{"Pab", 0.3},  {"Qab", 0.1},  {"Pbc", 0.2},
                                                        {"Qbc", 0.05}, {"Pca", 0.25}, {"Qca", -0.02}};
  std::vector<std::pair<const char *, double>> wye = {{"Pa", 0.3}, {"Qa", 0.1}, {"Pb", 0.3},
                                                      {"Qb", 0.1}, {"Pc", 0.3}, {"Qc", 0.1}};
  auto zip = wye;
  zip.insert(zip.end(), {{"a1", 0.2}, {"b1", 0.3}, {"c1", 0.5}, {"a2", 0.0}, {"b2", 0.0}, {"c2", 1.0}});
  auto zipf = [&](int k) {
    double v = std::abs(V[k]);
    return cx(0.3 * (0.2 + 0.3 * v + 0.5 * v * v), 0.1 * v * v);
  };
  auto zf = [&](int k) { return Sa * std::norm(V[k]); };
  struct {
    const char *id;
    std::vector<std::pair<const char *, double>> set;
    std::function<cx(int)> esperado;
  } casos[] = {
      {"CARGA3ph#Mdl:Pcte:Yg", wye, [&](int) { return Sa; }},
      {"CARGA3ph#Mdl:Pcte:D", delta, [&](int k) { return Sd[k]; }},
      {"CARGA3ph#Mdl:ZIP:Yg", zip, zipf},
      {"CARGA3ph#Mdl:Zcte:Yg", wye, zf},
      {"CARGA3ph#Mdl:Zcte:D", delta, [&](int k) { return Zd[k]; }},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.id);
    CARGA *ca = new CARGA("C", 0, 3);
    monta(3, ca, false);
    tensoes(1, V);
    MODEL *m = instala(ca, c.id);
    for (auto [n, x] : c.set)
      m->setvalor(n, x, nullptr);
    m->atualiza(0, 0);
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_CX(cx(ca->state()->potencia(k)), c.esperado(k - 1), 1e-9);
    }
  }
  // A balanced delta load of total P has Pab = Pbc = Pca = P and draws P in each phase.
  CARGA *ca = new CARGA("C", 0, 3);
  monta(3, ca, false);
  tensoes(1, equilibrado(std::polar(1.0, 0.3)));
  MODEL *m = instala(ca, "CARGA3ph#Mdl:Pcte:D");
  for (const char *n : {"Pab", "Pbc", "Pca"})
    m->setvalor(n, 0.5, nullptr);
  m->atualiza(0, 0);
  for (int k = 1; k <= 3; ++k)
    EXPECT_CX(cx(ca->state()->potencia(k)), cx(0.5, 0.0), 1e-9);
}

// Series models: terminal currents against the two-port equations.
TEST_F(Rede, TransformadoresELinhas)
{
  const cx V1 = std::polar(1.01, 0.05), V2 = std::polar(0.98, -0.12);
  const cx y = 1.0 / cx(0.01, 0.12);
  auto defasador = [&](double t, double f) {
    cx e = std::polar(1.0, f);
    return std::make_pair(y / (t * t) * V1 - y * e / t * V2, -y / (e * t) * V1 + y * V2);
  };
  // Exact equivalent pi of a long line (hyperbolic functions).
  const double R = 0.02, X = 0.25, B = 0.8;
  cx Z(R, X), Y(0.0, B), gl = std::sqrt(Z * Y);
  cx Zp = Z * std::sinh(gl) / gl, Yp2 = Y / 2.0 * std::tanh(gl / 2.0) / (gl / 2.0);
  auto linha = std::make_pair((V1 - V2) / Zp + Yp2 * V1, (V2 - V1) / Zp + Yp2 * V2);

  struct {
    const char *id;
    DEVICE *(*cria)();
    std::vector<std::pair<const char *, double>> set;
    std::pair<cx, cx> esperado;
    double tol;
  } casos[] = {
      {"OLTC#Mdl:Pi",
       [] { return (DEVICE *)new OLTC("O", 0, 138, 13.8, 1); },
       {{"R", 0.01}, {"X", 0.12}, {"tap", 1.05}},
       defasador(1.05, 0.0),
       1e-9},
      {"TRANSF#Mdl:PhShifter",
       [] { return (DEVICE *)new TRANSF("T", 0, 138, 13.8, 1); },
       {{"R", 0.01}, {"X", 0.12}, {"tap", 0.97}, {"phs", 0.3}},
       defasador(0.97, 0.3),
       1e-9},
      {"LT#Mdl:Distr",
       [] { return (DEVICE *)new LT("L", 0, 1); },
       {{"R", R}, {"X", X}, {"B", B}},
       linha,
       2e-5},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.id);
    DEVICE *d = c.cria();
    monta(1, d, true);
    tensoes(1, {V1});
    tensoes(2, {V2});
    MODEL *m = instala(d, c.id);
    for (auto [n, x] : c.set)
      m->setvalor(n, x, nullptr);
    m->atualiza(0, 0);
    STATEser *st = static_cast<SERIE *>(d)->state();
    EXPECT_CX(cx(st->corrente(1, 1)), c.esperado.first, c.tol);
    EXPECT_CX(cx(st->corrente(2, 1)), c.esperado.second, c.tol);
  }
}

// Sequence-built shunts: a zero-sequence set of voltages meets y0, a positive one y1.
TEST_F(Rede, ShuntsDeSequencia)
{
  struct {
    const char *id;
    std::vector<std::pair<const char *, double>> set;
    cx y1, y0;
  } casos[] = {
      {"CARGA3ph#ANAFAS",
       {{"Rpos", 2.0}, {"Xpos", 1.0}, {"Rzer", 3.0}, {"Xzer", 1.5}, {"Rntr", 0.1}, {"unids", 2}},
       2.0 / cx(2.0, 1.0),
       2.0 / cx(3.3, 1.5)},
      {"REATOR3ph#ANAFAS", {{"Xpos", 5.0}, {"Xzer", 6.0}, {"Xntr", 999999999}}, 1.0 / cx(0.0, 5.0), 0.0},
      {"CAPACTR#ANAFAS", {{"Xpos", -4.0}, {"Xzer", -4.0}}, 1.0 / cx(0.0, -4.0), 1.0 / cx(0.0, -4.0)},
      {"TRANSF3ph#Mdl:Gnd", {{"Rzer", 0.3}, {"Xzer", 0.9}}, 0.0, 1.0 / cx(0.3, 0.9)},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.id);
    for (int seq : {0, 1}) {
      devs.clear();
      barras.clear();
      DISP_SHT *d = new DISP_SHT("D", 0, 3);
      monta(3, d, false);
      cx v = std::polar(1.0, 0.2);
      tensoes(1, seq == 1 ? equilibrado(v) : std::vector<cx>{v, v, v});
      MODEL *m = newmodel(c.id);
      ASSERT_TRUE(m);
      // Kind texts tie models to devices; the generic shunt takes any.
      d->setmodel(m);
      for (auto [n, x] : c.set)
        m->setvalor(n, x, nullptr);
      m->atualiza(0, 0);
      cx y = seq == 1 ? c.y1 : c.y0;
      SCOPED_TRACE(seq);
      EXPECT_CX(cx(d->state()->corrente(1)), y * v, 1e-7);
    }
  }
}

// The compensator: fitted at initialisation, then a fixed susceptance at its limit.
TEST_F(Rede, CompensadorEstatico)
{
  DISP_SHT *d = new DISP_SHT("SVC", 0, 1);
  monta(1, d, false);
  tensoes(1, {std::polar(0.98, 0.1)});
  MODEL *m = instala(d, "SVC#ANAREDE-I");
  m->setvalor("R", 0.02, nullptr);
  m->setvalor("unids", 2, nullptr);
  // Supplying 0.48 Mvar pu at 0.98 pu: B = 0.48 / 0.98^2 / 2 per unit.
  d->state()->setpotencia(pot(cx(0.0, -0.48)), -1);
  d->state()->setmodo(m->modo(), 0);
  ASSERT_EQ(m->inicializa(), 0);
  double b = 0.48 / (0.98 * 0.98) / 2.0;
  EXPECT_NEAR(m->valor("Bsvc"), b, 1e-8);
  // On the slope: V = Vref - R I, I = B V.
  EXPECT_NEAR(m->valor("Vref"), 0.98 + 0.02 * b * 0.98, 1e-8);
}

} // namespace
