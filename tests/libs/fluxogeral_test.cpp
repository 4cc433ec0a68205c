// The general load flow on small networks whose devices carry library models, in positive
// sequence and in three phases: a reference, a voltage-controlled and a load bus joined by lines
// and a transformer; a tap changer holding the voltage of a remote bus; a static var compensator
// inside its range and at its limit. Each solution is checked against a Newton-Raphson load flow
// written here from the textbook two-port equations, with the controls as extra equations.
#include "apps/linearz/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/denso.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;

void calado(int, const char *, void *, const char *) {}

// Branch data for the independent calculation: a pi (exact for the positive-sequence distributed
// line, nominal for the three-phase lateral) or a transformer with the off-nominal tap t at its
// first terminal: I1 = y/t^2 V1 - y/t V2, I2 = -y/t V1 + y V2.
struct TRECHO {
  int i, j;
  double R, X, B;
  double tap; // 0 for a line
};

Mat<complex> ybus(int n, const std::vector<TRECHO> &ramos, bool nominal, const std::vector<double> &taps = {})
{
  Mat<complex> Y(n, n);
  Y.fill(0.0);
  int k = 0;
  for (const TRECHO &r : ramos) {
    cx Z(r.R, r.X);
    if (r.tap == 0.0) {
      cx Yl(0.0, r.B), gl = std::sqrt(Z * Yl);
      cx Zp = Z, Yp2 = Yl / 2.0;
      if (!nominal && r.B != 0.0) {
        Zp = Z * std::sinh(gl) / gl;
        Yp2 = Yl / 2.0 * std::tanh(gl / 2.0) / (gl / 2.0);
      }
      Y(r.i, r.i) += 1.0 / Zp + Yp2;
      Y(r.j, r.j) += 1.0 / Zp + Yp2;
      Y(r.i, r.j) -= 1.0 / Zp;
      Y(r.j, r.i) -= 1.0 / Zp;
    } else {
      const double t = k < (int)taps.size() ? taps[k] : r.tap;
      ++k;
      cx y = 1.0 / Z;
      Y(r.i, r.i) += y / (t * t);
      Y(r.j, r.j) += y;
      Y(r.i, r.j) -= y / t;
      Y(r.j, r.i) -= y / t;
    }
  }
  return Y;
}

// Power drawn into the network at each bus.
std::vector<cx> injecao(const Mat<complex> &Y, const std::vector<cx> &V)
{
  const int n = (int)V.size();
  std::vector<cx> S(n);
  for (int i = 0; i < n; ++i) {
    cx I = 0.0;
    for (int j = 0; j < n; ++j)
      I += Y(i + 1, j + 1) * V[j];
    S[i] = V[i] * std::conj(I);
  }
  return S;
}

// Newton's method with a difference Jacobian on f(x) = 0.
std::vector<double> newton(const std::function<std::vector<double>(const std::vector<double> &)> &f,
                           std::vector<double> x)
{
  const int n = (int)x.size();
  for (int it = 0; it < 40; ++it) {
    std::vector<double> r = f(x);
    Mat<double> J(n, n);
    for (int k = 0; k < n; ++k) {
      std::vector<double> xk = x;
      xk[k] += 1e-7;
      std::vector<double> rk = f(xk);
      for (int i = 0; i < n; ++i)
        J(i + 1, k + 1) = (rk[i] - r[i]) / 1e-7;
    }
    Vet<double> d(n);
    for (int i = 0; i < n; ++i)
      d(i + 1) = r[i];
    J.resolve(d);
    for (int i = 0; i < n; ++i)
      x[i] -= d(i + 1);
  }
  return x;
}

// One substation whose busbar sections are the buses; devices with library models.
struct REDE {
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *se = area->addsubest(new SUBEST(1, "SE"));
  int rep;
  bool tri;
  int ndev = 0;

  explicit REDE(int rep) : rep(rep), tri(rep == MOD_PHASES) {}

  std::string nome(const char *p) { return p + std::to_string(++ndev); }
  void barras(int n)
  {
    for (int i = 1; i <= n; ++i)
      se->addbarmto(new BARMTO(i, ("B" + std::to_string(i)).c_str(), 138.0, rep));
  }
  BARRA *bus(int id)
  {
    if (!see.topologia())
      see.montatopologia(1);
    return se->buscabarmto(id)->barra();
  }
  complex V(int id) { return bus(id)->state()->tensaopos(1000); }

  MODEL *instala(DEVICE *d, const char *id, std::vector<std::pair<const char *, double>> set)
  {
    MODEL *m = newmodel(id);
    EXPECT_TRUE(m) << id;
    if (!m)
      return nullptr;
    d->setmodel(m);
    for (auto [n, x] : set)
      m->setvalor(n, x, nullptr);
    return m;
  }
  MODEL *referencia(int b, double v)
  {
    auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome("G").c_str(), 0, rep), b));
    return instala(g, tri ? "GERADOR3ph#Mdl:V0+" : "GERADOR#Mdl:V0",
                   {{"Vref", v}, {"Aref", 0.0}, {"Qmn", -5.0}, {"Qmx", 5.0}});
  }
  MODEL *pv(int b, double p, double v)
  {
    auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR(nome("G").c_str(), 0, rep), b));
    g->state()->setpotencia(pot(cx(-p, 0.0)), -1);
    return instala(g, tri ? "GERADOR3ph#Mdl:PV+" : "GERADOR#Mdl:PV",
                   {{"P", p}, {"Vref", v}, {"Qmn", -5.0}, {"Qmx", 5.0}});
  }
  MODEL *carga(int b, cx s)
  {
    auto *c = static_cast<CARGA *>(se->addshunt(new CARGA(nome("C").c_str(), 0, rep), b));
    c->state()->setpotencia(pot(s), -1);
    if (tri)
      return instala(c, "CARGA3ph#Mdl:Pcte:Yg",
                     {{"Pa", s.real()},
                      {"Pb", s.real()},
                      {"Pc", s.real()},
                      {"Qa", s.imag()},
                      {"Qb", s.imag()},
                      {"Qc", s.imag()}});
    return instala(c, "CARGA#Mdl:ZIP", {{"P", s.real()}, {"Q", s.imag()}});
  }
  MODEL *ramo(const TRECHO &r)
  {
    if (r.tap != 0.0) {
      auto *o = static_cast<OLTC *>(se->addserie(new OLTC(nome("T").c_str(), 0, 138.0, 13.8, rep), r.i, r.j));
      return instala(o, tri ? "OLTC3ph#Mdl:I:Pi:Yg" : "OLTC#Mdl:Pi",
                     {{"R", r.R}, {"X", r.X}, {"tap", r.tap}});
    }
    // The three-phase lateral with equal sequence data: only the positive sequence matters.
    if (tri)
      return instala(
          se->addserie(new DISP_SER(nome("L").c_str(), 0, rep), r.i, r.j), "RAMAL3ph#Mdl:Pi:Seq",
          {{"Rpos", r.R}, {"Xpos", r.X}, {"Bpos", r.B}, {"Rzer", r.R}, {"Xzer", r.X}, {"Bzer", r.B}});
    return instala(se->addserie(new LT(nome("L").c_str(), 0, rep), r.i, r.j), "LT#Mdl:Distr",
                   {{"R", r.R}, {"X", r.X}, {"B", r.B}});
  }
  MODEL *svc(int b, double vref, double r, double bmax)
  {
    auto *d = static_cast<DISP_SHT *>(se->addshunt(new DISP_SHT(nome("SVC").c_str(), 1, rep), b));
    return instala(d, tri ? "SVC3ph#ANAREDE-P" : "SVC#ANAREDE-P",
                   {{"Vref", vref}, {"R", r}, {"Qmn", -bmax}, {"Qmx", bmax}});
  }
};

class FluxoGeral : public ::testing::TestWithParam<int>
{
protected:
  decltype(notificamsg) msg_ = nullptr;
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = msg_; }
  int rep() const { return GetParam(); }
  bool tri() const { return GetParam() == MOD_PHASES; }
};

// Runs the general load flow; its status.
int resolve(REDE &r, int opcoes)
{
  LFLOWgen lf(&r.see, 2);
  EXPECT_EQ(lf.verificamodelos(), 1);
  lf.setparam(1, 1e-10);
  lf.setparam(2, 40);
  if (opcoes)
    lf.setoption(opcoes);
  lf.setoption(8);
  const int st = lf.resolve();
  EXPECT_EQ(st, LFLOWgen::CONVERGIU) << "iteracoes " << lf.iteracao();
  return st;
}

// Each analysis's models checked and the options set (the coordinates too when given).
void prepara(std::initializer_list<LFLOWgen *> analises, int opcoes, int coord = 0)
{
  for (LFLOWgen *lf : analises) {
    ASSERT_EQ(lf->verificamodelos(), 1);
    lf->setoption(opcoes);
    if (coord)
      lf->setcoord(coord);
  }
}

} // namespace

// Bus 1 reference, bus 2 PV, bus 3 load; lines 1-2 and 1-3, a transformer from 2 (tap side) to 3.
TEST_P(FluxoGeral, ReferenciaPvECargaComLinhasETransformador)
{
  const double V1 = 1.02, V2 = 1.01, PG2 = 0.5;
  const cx S3(0.8, 0.3);
  const std::vector<TRECHO> ramos = {
      {1, 2, 0.01, 0.1, 0.04, 0.0}, {1, 3, 0.01, 0.1, 0.04, 0.0}, {2, 3, 0.005, 0.08, 0.0, 0.975}};
  REDE r(rep());
  r.barras(3);
  MODEL *gr = r.referencia(1, V1);
  MODEL *gp = r.pv(2, PG2, V2);
  r.carga(3, S3);
  for (const TRECHO &b : ramos)
    r.ramo(b);
  ASSERT_EQ(resolve(r, 0), LFLOWgen::CONVERGIU);

  const Mat<complex> Y = ybus(3, ramos, tri());
  auto tensoes = [&](const std::vector<double> &x) {
    return std::vector<cx>{V1, std::polar(V2, x[0]), std::polar(x[2], x[1])};
  };
  const std::vector<double> x = newton(
      [&](const std::vector<double> &x) {
        std::vector<cx> S = injecao(Y, tensoes(x));
        return std::vector<double>{S[1].real() - PG2, S[2].real() + S3.real(), S[2].imag() + S3.imag()};
      },
      {0.0, 0.0, 1.0});
  const std::vector<cx> V = tensoes(x);
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(std::abs(r.V(i) - V[i - 1]), 0.0, 1e-7) << "bus " << i;
  const std::vector<cx> S = injecao(Y, V);
  EXPECT_NEAR(gr->valor("P"), S[0].real(), 1e-6);
  EXPECT_NEAR(gr->valor("Q"), S[0].imag(), 1e-6);
  EXPECT_NEAR(gp->valor("Q"), S[1].imag(), 1e-6);
  EXPECT_NEAR(gp->valor("P"), PG2, 1e-9);
}

// The tap changer between buses 2 and 3 regulates bus 4, one line beyond it, to 1 pu: the tap is
// the extra unknown of the independent calculation and |V4| = Vref its extra equation.
TEST_P(FluxoGeral, OltcSustentaTensaoRemota)
{
  const double V1 = 1.0, VREF = 1.0;
  const cx S3(0.6, 0.25), S4(0.5, 0.2);
  const std::vector<TRECHO> ramos = {
      {1, 2, 0.01, 0.1, 0.02, 0.0}, {2, 3, 0.0, 0.08, 0.0, 1.0}, {3, 4, 0.02, 0.1, 0.01, 0.0}};
  REDE r(rep());
  r.barras(4);
  r.referencia(1, V1);
  r.carga(3, S3);
  r.carga(4, S4);
  // The positive-sequence magnitude meter at bus 4 feeds the tap changer's remote input.
  auto *med = static_cast<VOLT *>(r.se->addmedidorno(new VOLT("V4", 1, 0), 4));
  MODEL *o = nullptr;
  for (const TRECHO &b : ramos) {
    MODEL *m = r.ramo(b);
    if (b.tap != 0.0)
      o = m;
  }
  ASSERT_TRUE(o && med);
  o->setvalor("Vref", VREF, nullptr);
  o->setvalor("DB", 0.0, nullptr);
  o->setvalor("tapmn", 0.8, nullptr);
  o->setvalor("tapmx", 1.2, nullptr);
  auto *remota = dynamic_cast<iMODEL *>(o->blc("VCTRL"));
  ASSERT_TRUE(remota);
  remota->setdevice(med, 1);
  // Tap and remote control on.
  ASSERT_EQ(resolve(r, 0x80 | 0x20), LFLOWgen::CONVERGIU);

  const double tap = o->valor("tap");
  EXPECT_EQ(remota->ativo(), 1); // switched on by the topology: the meter is in its island
  EXPECT_NEAR(std::abs(r.V(4)), VREF, 1e-7);
  EXPECT_GT(std::fabs(std::abs(r.V(3)) - VREF), 1e-3); // the local bus is not the one held
  auto tensoes = [&](const std::vector<double> &x) {
    return std::vector<cx>{V1, std::polar(x[1], x[0]), std::polar(x[3], x[2]), std::polar(VREF, x[4])};
  };
  const std::vector<double> x = newton(
      [&](const std::vector<double> &x) {
        std::vector<cx> S = injecao(ybus(4, ramos, tri(), {x[5]}), tensoes(x));
        return std::vector<double>{S[1].real(),
                                   S[1].imag(),
                                   S[2].real() + S3.real(),
                                   S[2].imag() + S3.imag(),
                                   S[3].real() + S4.real(),
                                   S[3].imag() + S4.imag()};
      },
      {0.0, 1.0, 0.0, 1.0, 0.0, 1.0});
  EXPECT_NEAR(tap, x[5], 1e-6);
  const std::vector<cx> V = tensoes(x);
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(std::abs(r.V(i) - V[i - 1]), 0.0, 1e-6) << "bus " << i;
}

// A model installed on a built topology whose remote input names a meter of its island has that
// input switched on at once, not at the next topology pass: the load flow then holds the remote bus.
TEST_P(FluxoGeral, EntradaRemotaLigadaAoInstalarModelo)
{
  REDE r(rep());
  r.barras(4);
  r.referencia(1, 1.0);
  r.carga(3, cx(0.6, 0.25));
  r.carga(4, cx(0.5, 0.2));
  r.se->addmedidorno(new VOLT("V4", 1, 0), 4);
  OLTC *dev = nullptr;
  for (const TRECHO &b : std::vector<TRECHO>{
           {1, 2, 0.01, 0.1, 0.02, 0.0}, {2, 3, 0.0, 0.08, 0.0, 1.0}, {3, 4, 0.02, 0.1, 0.01, 0.0}}) {
    MODEL *m = r.ramo(b);
    if (b.tap != 0.0)
      dev = static_cast<OLTC *>(m->device());
  }
  ASSERT_TRUE(dev);
  r.bus(1); // the topology is built
  MODEL *o = newmodel(tri() ? "OLTC3ph#Mdl:I:Pi:Yg" : "OLTC#Mdl:Pi");
  ASSERT_TRUE(o);
  auto *remota = dynamic_cast<iMODEL *>(o->blc("VCTRL"));
  ASSERT_TRUE(remota);
  remota->setnomedevice("V4");
  dev->setmodel(o);
  for (auto [n, x] : std::vector<std::pair<const char *, double>>{
           {"X", 0.08}, {"tap", 1.0}, {"Vref", 1.0}, {"DB", 0.0}, {"tapmn", 0.8}, {"tapmx", 1.2}})
    o->setvalor(n, x, nullptr);
  EXPECT_EQ(remota->ativo(), 1);
  ASSERT_EQ(resolve(r, 0x80 | 0x20), LFLOWgen::CONVERGIU);
  EXPECT_NEAR(std::abs(r.V(4)), 1.0, 1e-7);
}

// A compensator at the end of a loaded line: inside its range it holds Vref - R B |V|^2; with a
// small range it rests on its limit and is a fixed susceptance.
TEST_P(FluxoGeral, CompensadorNaFaixaENoLimite)
{
  const double V1 = 1.0, VREF = 1.0, SLOPE = 0.02;
  const cx S2(0.8, 0.5);
  const std::vector<TRECHO> ramos = {{1, 2, 0.01, 0.1, 0.0, 0.0}};
  for (double bmax : {2.0, 0.2}) {
    REDE r(rep());
    r.barras(2);
    r.referencia(1, V1);
    r.carga(2, S2);
    r.ramo(ramos[0]);
    MODEL *s = r.svc(2, VREF, SLOPE, bmax);
    ASSERT_EQ(resolve(r, 0), LFLOWgen::CONVERGIU) << bmax;
    const double b = s->valor("Bsvc");
    const bool limite = bmax < 1.0;
    const Mat<complex> Y = ybus(2, ramos, tri());
    // Unknowns: angle and magnitude of bus 2, the susceptance.
    const std::vector<double> x = newton(
        [&](const std::vector<double> &x) {
          std::vector<cx> S = injecao(Y, {V1, std::polar(x[1], x[0])});
          const cx Sd = S2 - cx(0.0, x[2] * x[1] * x[1]);
          return std::vector<double>{S[1].real() + Sd.real(), S[1].imag() + Sd.imag(),
                                     limite ? x[2] - bmax : x[1] - (VREF - SLOPE * x[2] * x[1] * x[1])};
        },
        {0.0, 1.0, 0.0});
    EXPECT_NEAR(b, x[2], 1e-6) << bmax;
    EXPECT_NEAR(std::abs(r.V(2) - std::polar(x[1], x[0])), 0.0, 1e-7) << bmax;
    if (limite) {
      EXPECT_LT(std::abs(r.V(2)), VREF - 0.02);
    } else {
      EXPECT_LT(b, bmax);
    }
  }
}

// The four-bus case of the comparisons below: a generator resting on its reactive limit, a tap
// changer under control fed by a remote meter, a compensator, ZIP loads and lines; the tap
// changer's model into oltc when given.
void montacontroles(REDE &r, MODEL **oltc = nullptr)
{
  r.barras(4);
  r.referencia(1, 1.02);
  MODEL *g = r.pv(2, 0.4, 1.03);
  g->setvalor("Qmx", 0.05, nullptr);
  r.carga(3, cx(0.6, 0.25));
  r.carga(4, cx(0.5, 0.2));
  r.svc(4, 1.0, 0.02, 0.3);
  auto *med = static_cast<VOLT *>(r.se->addmedidorno(new VOLT("V4", 1, 0), 4));
  MODEL *o = nullptr;
  for (const TRECHO &b : std::vector<TRECHO>{
           {1, 2, 0.01, 0.1, 0.02, 0.0}, {2, 3, 0.0, 0.08, 0.0, 1.02}, {3, 4, 0.02, 0.1, 0.01, 0.0}}) {
    MODEL *m = r.ramo(b);
    if (b.tap != 0.0)
      o = m;
  }
  ASSERT_TRUE(o && med);
  o->setvalor("Vref", 1.0, nullptr);
  o->setvalor("DB", 0.0, nullptr);
  auto *remota = dynamic_cast<iMODEL *>(o->blc("VCTRL"));
  ASSERT_TRUE(remota);
  remota->setdevice(med, 1);
  if (oltc)
    *oltc = o;
}

// The Jacobian rows of the library's block-diagram models as the load flow evaluates them from
// compiled plans are those of the blocks' own derivative rows: a generator resting on its reactive
// limit, a tap changer under control fed by a remote meter, a compensator, ZIP loads and lines,
// along Newton iterations from a flat start, in both coordinate forms.
TEST_P(FluxoGeral, LinhasCompiladasIguaisAsDosBlocos)
{
  for (int coord : {2, 1}) {
    REDE r(rep());
    montacontroles(r);
    if (HasFatalFailure())
      return;
    LFLOWgen lf(&r.see, 2);
    ASSERT_EQ(lf.verificamodelos(), 1);
    lf.setoption(0x80 | 0x20 | 0x200 | 2);
    lf.setcoord(coord);
    const unsigned n = lf.nincognitas();
    for (int it = 0; it < 4; ++it) {
      lf.residuo(0);
      lf.setcompilados(false);
      rMatriz A = lf.copiajacobiano();
      EXPECT_EQ(lf.linhascompiladas(), 0u);
      lf.setcompilados(true);
      rMatriz B = lf.copiajacobiano();
      if (!tri()) {
        EXPECT_GT(lf.linhascompiladas(), 6u) << "coord " << coord;
      }
      for (unsigned i = 1; i <= n; ++i)
        for (unsigned j = 1; j <= n; ++j) {
          const double a = A.valor(i, j);
          EXPECT_NEAR(B.valor(i, j), a, 1e-12 * std::max(1.0, std::fabs(a)))
              << "coord " << coord << " iteracao " << it << " (" << i << ", " << j << ")";
        }
      lf.atualiza(0);
    }
  }
}

// A time-stepped tap changer's row: compiled at time 0, where no step moves the tap (the unknown
// alone, as the blocks give it), and through the blocks at a later time, where giving the row
// steps the tap: the assembly with plans moves the tap as the one without and gives, at both
// times, the blocks' own matrix to the bit. A step moves what the tap changer's plan reads (its
// admittances), so its injections' rows go through the blocks too in that assembly.
TEST_P(FluxoGeral, TapEmDegrausLinhaCompiladaSoNoInstanteZero)
{
  struct Tempo {
    double t = temposimulacao;
    ~Tempo() { temposimulacao = t; }
  } tempo;
  std::vector<rMatriz> J[2];
  double tap[2][2] = {}, antes = 0.0;
  unsigned compiladas[2] = {0, 0};
  for (bool comp : {false, true}) {
    temposimulacao = 0.0;
    REDE r(rep());
    MODEL *o = nullptr;
    montacontroles(r, &o);
    if (HasFatalFailure())
      return;
    // Out of the band from the start: the tap has somewhere to step.
    o->setvalor("Vref", 1.05, nullptr);
    // The analysis itself: the load flow's own options take a controlling tap off the steps.
    SLINEAR lf(&r.see, 0, 2);
    lf.setoption(0x80 | 0x20 | 0x200 | 0x800);
    lf.setcompilados(comp);
    lf.residuo(0);
    antes = o->valor("tap");
    for (int k = 0; k < 2; ++k) {
      temposimulacao = k == 0 ? 0.0 : 100.0;
      J[k].push_back(lf.copiajacobiano());
      tap[comp][k] = o->valor("tap");
      if (comp)
        compiladas[k] = lf.linhascompiladas();
    }
  }
  EXPECT_EQ(tap[1][0], antes);
  EXPECT_EQ(tap[0][0], antes);
  EXPECT_NE(tap[1][1], antes);
  EXPECT_EQ(tap[1][1], tap[0][1]);
  for (int k = 0; k < 2; ++k) {
    const unsigned n = J[k][0].nlin();
    ASSERT_EQ(J[k][1].nlin(), n);
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= n; ++j)
        EXPECT_EQ(J[k][1].valor(i, j), J[k][0].valor(i, j)) << "instante " << k << " (" << i << ", " << j << ")";
  }
  if (!tri()) {
    // The tap's row and its injections' four (two per terminal).
    EXPECT_EQ(compiladas[0], compiladas[1] + 5u);
  }
}

// The mismatch evaluates the model equations under one stamp per pass: along Newton iterations
// from a flat start (the generator's limited integrator reaching its limit among them) every
// mismatch is, bit for bit, the one of residuals each recomputing its whole upstream cone.
TEST_P(FluxoGeral, ResiduoPorPasseIgualAoRecalculado)
{
  auto roda = [this](bool porpasse) {
    std::vector<double> b;
    REDE r(rep());
    montacontroles(r);
    if (HasFatalFailure())
      return b;
    LFLOWgen lf(&r.see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setoption(0x80 | 0x20 | 0x200 | 2);
    lf.setcarimbopasse(porpasse);
    for (int it = 0; it < 6; ++it) {
      lf.residuo(it);
      for (unsigned i = 1; i <= lf.nincognitas(); ++i)
        b.push_back(lf.sistema().b.valor(i));
      lf.atualiza(0);
    }
    return b;
  };
  const std::vector<double> passe = roda(true), cada = roda(false);
  ASSERT_EQ(passe.size(), cada.size());
  ASSERT_FALSE(passe.empty());
  EXPECT_EQ(std::memcmp(passe.data(), cada.data(), passe.size() * sizeof(double)), 0);
}

// Two copies of the controls case (their tap changers' models in oltc), each with its analysis
// checked and set by prepara: one runs the path under test, the other the reference.
struct ParControles {
  REDE ra, rb;
  MODEL *oltc[2] = {nullptr, nullptr};
  std::optional<LFLOWgen> a, b;
  ParControles(int rep, int opcoes, int coord = 0) : ra(rep), rb(rep)
  {
    montacontroles(ra, &oltc[0]);
    montacontroles(rb, &oltc[1]);
    if (::testing::Test::HasFatalFailure())
      return;
    a.emplace(&ra.see, 2);
    b.emplace(&rb.see, 2);
    prepara({&*a, &*b}, opcoes, coord);
  }
  // Both analyses run with at most maxit iterations, each expected to end as esperado.
  void resolve(int maxit, int esperado)
  {
    for (LFLOWgen *lf : {&*a, &*b})
      lf->setparam(2, maxit);
    EXPECT_EQ(a->resolve(), esperado);
    EXPECT_EQ(b->resolve(), esperado);
  }
};

// The voltage-input blocks of the models of r's bus devices (a series device's once).
static std::vector<BLC *> blocostensao(REDE &r)
{
  std::vector<BLC *> blocos;
  for (int i = 1; i <= 4; ++i) {
    BARRA *bar = r.bus(i);
    std::vector<GRP *> pilha;
    for (int j = 1; j <= bar->maxshunt(); ++j)
      if (MODEL *m = bar->shunt(j)->model())
        pilha.push_back(m);
    for (int j = 1; j <= bar->maxserie(); ++j)
      if (MODEL *m = bar->serie(j)->model(); m && bar->serie(j)->barra01() == bar)
        pilha.push_back(m);
    while (!pilha.empty()) {
      GRP *g = pilha.back();
      pilha.pop_back();
      for (int k = 1; k <= g->maxblc(); ++k)
        if (std::strcmp(g->blc(k)->classe(), "iTENS") == 0)
          blocos.push_back(g->blc(k));
      for (int k = 1; k <= g->maxgrp(); ++k)
        pilha.push_back(g->grp(k));
    }
  }
  return blocos;
}

// Whether every block's outputs are its own evaluation, to the bit (the blocks evaluated).
static bool propriaavaliacao(const std::vector<BLC *> &blocos)
{
  bool sim = true;
  for (BLC *t : blocos) {
    const double o1 = t->out(1)->v, o2 = t->out(2)->v;
    t->inic();
    sim = sim && std::memcmp(&o1, &t->out(1)->v, sizeof o1) == 0 && std::memcmp(&o2, &t->out(2)->v, sizeof o2) == 0;
  }
  return sim;
}

// The voltage inputs of the models' programs and plans read the analysis's copy of the bus
// voltages, their blocks not reached: the mismatch (to the bit) and the Jacobian are those of the
// blocks' own evaluation from the start, after an iteration, after a voltage moved outside the
// analysis and after a run given up (its states restored); after a mismatch every voltage
// input block holds its own evaluation, as a dialog or a study reading the models finds it.
static void entradasdetensao(int rep, int coord)
{
  SCOPED_TRACE(coord == 2 ? "polares" : "retangulares");
  ParControles par(rep, 0x80 | 0x20 | 0x200 | 2, coord);
  if (::testing::Test::HasFatalFailure())
    return;
  REDE &ra = par.ra, &rb = par.rb;
  LFLOWgen &a = *par.a, &b = *par.b;
  b.setcarimbopasse(false);
  b.setcompilados(false);
  const std::vector<BLC *> blocos = blocostensao(ra);
  ASSERT_GE(blocos.size(), 3u);
  auto mesmobit = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  auto confere = [&](const char *quando) {
    SCOPED_TRACE(quando);
    a.residuo(0);
    b.residuo(0);
    const unsigned n = a.nincognitas();
    ASSERT_EQ(b.nincognitas(), n);
    for (unsigned i = 1; i <= n; ++i)
      EXPECT_TRUE(mesmobit(a.sistema().b.valor(i), b.sistema().b.valor(i)))
          << i << ": " << a.sistema().b.valor(i) << " " << b.sistema().b.valor(i);
    for (BLC *t : blocos) {
      const double o1 = t->out(1)->v, o2 = t->out(2)->v;
      t->inic();
      EXPECT_TRUE(mesmobit(o1, t->out(1)->v) && mesmobit(o2, t->out(2)->v)) << t->name();
    }
    rMatriz A = a.copiajacobiano(), B = b.copiajacobiano();
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= n; ++j)
        EXPECT_NEAR(A.valor(i, j), B.valor(i, j), 1e-12 * std::max(1.0, std::fabs(B.valor(i, j))))
            << "(" << i << ", " << j << ")";
  };
  confere("partida");
  a.atualiza(0);
  b.atualiza(0);
  confere("iteracao");
  // A run given up after an iteration, as the dialog leaves one: the states it saved restored.
  a.salvaestado();
  a.atualiza(0);
  a.residuo(0);
  a.restauraestado();
  confere("corrida abandonada");
  for (REDE *r : {&ra, &rb})
    r->bus(3)->state()->tensao(1) = tens(0.97, -0.05);
  confere("tensao movida");
}

// Within a held run the assembly keeps what a fresh one finds again (the free columns' check,
// the selections by parameters, the remote-control inputs' sources, the tap changer's terminal):
// its Jacobian is, to the bit and with the same free unknowns, that of an analysis of a copy of
// the case assembling from scratch each time, along iterations, with a bus voltage at zero (its
// columns' elements zero, the check's witnesses among them), after it came back, with remote
// control switched off in the run and, in a second run, after a tap step with remote control
// switched on again by the tap changer's setting.
static void jacobianonacorrida(int rep, int coord, int opcoes)
{
  SCOPED_TRACE(coord == 2 ? "polares" : "retangulares");
  SCOPED_TRACE(opcoes);
  ParControles par(rep, opcoes, coord);
  if (::testing::Test::HasFatalFailure())
    return;
  REDE &ra = par.ra, &rb = par.rb;
  MODEL *const(&oltc)[2] = par.oltc;
  LFLOWgen &a = *par.a, &b = *par.b;
  auto confere = [&](const char *quando) {
    SCOPED_TRACE(quando);
    // From scratch: no plans, and a new matrix (its order changed and back).
    b.setcompilados(true);
    b.setordem(1);
    b.setordem(0);
    rMatriz A = a.copiajacobiano(), B = b.copiajacobiano();
    const unsigned n = a.nincognitas();
    ASSERT_EQ(b.nincognitas(), n);
    EXPECT_EQ(a.maxlivre(), b.maxlivre());
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= n; ++j) {
        const double x = A.valor(i, j), y = B.valor(i, j);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "(" << i << ", " << j << ") " << x << " " << y;
      }
  };
  auto itera = [&]() {
    for (LFLOWgen *lf : {&a, &b}) {
      lf->residuo(0);
      lf->atualiza(0);
    }
  };
  {
    const LINEARZ::Segura segura(a);
    confere("partida");
    itera();
    confere("iteracao");
    for (REDE *r : {&ra, &rb})
      r->bus(3)->state()->tensao(1) = tens(0.0, 0.0);
    confere("tensao nula");
    for (REDE *r : {&ra, &rb})
      r->bus(3)->state()->tensao(1) = tens(0.97, -0.05);
    confere("tensao de volta");
    for (LFLOWgen *lf : {&a, &b})
      lf->setoption(0x10);
    confere("sem controle remoto");
    itera();
    confere("iteracao sem controle remoto");
  }
  // Between the runs a tap step and remote control back on by the tap changer's own setting.
  for (MODEL *o : oltc) {
    o->setvalor("tap", 1.05, nullptr);
    o->setvalor("CREM", -1.0, nullptr);
  }
  const LINEARZ::Segura segura(a);
  confere("degrau do tap");
  itera();
  confere("iteracao depois do degrau");
}

TEST_P(FluxoGeral, JacobianoNaCorridaIgualAoMontadoDoZero)
{
  // Controls and limits on; and as the national cases solve (limits off, taps and remote control
  // fixed: the generators' plans then hold nothing that reads their voltage blocks).
  for (int opcoes : {0x80 | 0x20 | 0x200 | 2, 0x40 | 0x10 | 0x100 | 2})
    for (int coord : {1, 2})
      jacobianonacorrida(rep(), coord, opcoes);
}

// As the national cases solve (limits off, taps and remote control fixed), the generators' plans
// read nothing of their voltage blocks within a held run, so its later evaluations leave them
// unwritten: a voltage moved within the run gives the Jacobian of a fresh analysis, and every
// voltage block holds its own evaluation once the run ends (escrevetensoes) and after a converged
// run. Settings written by another analysis start the held run's evaluations afresh (they write
// the blocks again), so the reference analysis works before and after, never in between.
TEST_P(FluxoGeral, TensoesDosPlanosEscritasNoFimDaCorrida)
{
  ParControles par(rep(), 0x40 | 0x10 | 0x100 | 2, 2);
  if (HasFatalFailure())
    return;
  REDE &ra = par.ra, &rb = par.rb;
  LFLOWgen &a = *par.a, &b = *par.b;
  const std::vector<BLC *> blocos = blocostensao(ra);
  ASSERT_GE(blocos.size(), 2u);
  {
    const LINEARZ::Segura segura(a);
    for (LFLOWgen *lf : {&b, &a}) {
      for (int it = 0; it < 2; ++it) {
        lf->residuo(0);
        lf->atualiza(0);
      }
      lf->residuo(0);
    }
    for (REDE *r : {&ra, &rb})
      r->bus(2)->state()->tensao(1) = tens(0.99, 0.04);
    rMatriz A = a.copiajacobiano();
    // Skipped: the bus 2 generator's voltage block still holds the voltage before the move (in
    // three phases, without plans, the blocks are evaluated). Checking evaluates the blocks, so
    // the voltage moves again for the run's end.
    const bool escritos = propriaavaliacao(blocos);
    if (!tri()) {
      EXPECT_FALSE(escritos);
    }
    ra.bus(2)->state()->tensao(1) = tens(1.01, 0.02);
    a.copiajacobiano();
    a.escrevetensoes();
    EXPECT_TRUE(propriaavaliacao(blocos));
    b.setordem(1);
    b.setordem(0);
    rMatriz B = b.copiajacobiano();
    const unsigned n = a.nincognitas();
    ASSERT_EQ(b.nincognitas(), n);
    for (unsigned i = 1; i <= n; ++i)
      for (unsigned j = 1; j <= n; ++j) {
        const double x = A.valor(i, j), y = B.valor(i, j);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "(" << i << ", " << j << ") " << x << " " << y;
      }
  }
  a.setparam(2, 30);
  EXPECT_EQ(a.resolve(), LFLOWgen::CONVERGIU);
  EXPECT_TRUE(propriaavaliacao(blocos));
}

TEST_P(FluxoGeral, EntradasDeTensaoLidasDaCopiaIguaisAsDosBlocos)
{
  for (int coord : {1, 2})
    entradasdetensao(rep(), coord);
}

// A tap changer's series state written from its program's values, its terminal-voltage blocks
// left unevaluated until the run ends: the state is the blocks' own (to the bit, against an
// analysis through the blocks) after an iteration, after a tap step and after a run given up, and
// once a run ends, given up or converged, the voltage blocks hold what the blocks' analysis left
// in its own.
TEST_P(FluxoGeral, TapDoProgramaIgualAoDosBlocos)
{
  ParControles par(rep(), 0x40 | 0x20 | 0x200 | 2);
  if (HasFatalFailure())
    return;
  MODEL *ma = par.oltc[0], *mb = par.oltc[1];
  LFLOWgen &a = *par.a, &b = *par.b;
  for (LFLOWgen *lf : {&a, &b})
    lf->setparam(1, 1e-8);
  b.setcarimbopasse(false);
  auto *sa = dynamic_cast<oSERIE *>(ma->saida), *sb = dynamic_cast<oSERIE *>(mb->saida);
  ASSERT_TRUE(sa && sb && sa->device() && sb->device());
  auto mesmo = [](complex x, complex y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  auto estado = [&](const char *quando) {
    SCOPED_TRACE(quando);
    STATEser *ea = static_cast<SERIE *>(sa->device())->state(), *eb = static_cast<SERIE *>(sb->device())->state();
    for (int t = 1; t <= 2; ++t)
      for (int i = 1; i <= sa->nodes(); ++i) {
        EXPECT_TRUE(mesmo(complex(ea->potinj(t, i)), complex(eb->potinj(t, i)))) << t << " " << i;
        for (int j = 1; j <= sa->nodes(); ++j)
          EXPECT_TRUE(mesmo(complex(ea->admt(t, i, j)), complex(eb->admt(t, i, j))) &&
                      mesmo(complex(ea->admtmutua(t, i, j)), complex(eb->admtmutua(t, i, j))))
              << t << " " << i << " " << j;
      }
  };
  // After a run's end: nothing left pending, each voltage block as the other analysis's and its
  // own evaluation.
  auto tensoes = [&](const char *quando, bool propria) {
    SCOPED_TRACE(quando);
    EXPECT_FALSE(sa->pendente());
    ASSERT_EQ(sa->tensaofeita(), sb->tensaofeita());
    if (!sa->tensaofeita())
      return;
    for (int t = 1; t <= 2; ++t) {
      BLCINP *va = sa->vtrm(t), *vb = sb->vtrm(t);
      std::vector<complex> antes;
      for (int k = 1; k + 1 <= va->nout(); k += 2) {
        antes.emplace_back(va->out(k)->v, va->out(k + 1)->v);
        EXPECT_TRUE(mesmo(antes.back(), complex(vb->out(k)->v, vb->out(k + 1)->v))) << t << " " << k;
      }
      if (!propria)
        continue;
      va->inic();
      for (int k = 1; k + 1 <= va->nout(); k += 2)
        EXPECT_TRUE(mesmo(antes[(size_t)(k - 1) / 2], complex(va->out(k)->v, va->out(k + 1)->v))) << t << " " << k;
    }
  };
  for (LFLOWgen *lf : {&a, &b}) {
    lf->residuo(0);
    lf->atualiza(0);
    lf->residuo(0);
  }
  // On one component the program's values write the state.
  EXPECT_EQ(sa->pendente(), rep() == MOD_SEQPOS);
  estado("iteracao");
  for (MODEL *m : {ma, mb})
    for (int i = 1; i <= m->nvars(); ++i)
      if (m->var(i) == m->var("tap"))
        m->setvar(i, m->var(i)->val() + 0.0125);
  a.residuo(0);
  b.residuo(0);
  estado("degrau do tap");
  // Given up after one update: the last mismatch's voltages are those the blocks hold.
  par.resolve(1, LFLOWgen::NAOCONVERGIU);
  estado("corrida abandonada");
  tensoes("corrida abandonada", false);
  par.resolve(30, LFLOWgen::CONVERGIU);
  estado("convergida");
  tensoes("convergida", true);
}

// Within a held run the bus pass sums a generator's injection from the values its program gave,
// and its device's state is written wherever a reader outside the passes may look: the mismatch
// is, to the bit, that of an analysis going through the blocks, and the generator's state is that
// analysis's after a run given up (the states it saved restored, nothing written over them
// after), once the dialog's restore hook ran, once the held run ends and after a converged run.
// States saved, then restored within a held run after updates (which write the analyses'
// settings again, rebuilding the tap changer's unknowns): the tap changer's variables and the bus
// voltages are those saved, to the bit, and the generator's state is the reference's, before and
// after the run's release.
TEST_P(FluxoGeral, InjecaoDoGeradorEscritaNoEstado)
{
  ParControles par(rep(), 0x40 | 0x20 | 0x200 | 2);
  if (HasFatalFailure())
    return;
  LFLOWgen &a = *par.a, &b = *par.b;
  b.setcarimbopasse(false);
  // Off its reactive limit: the injection moves along the iterations.
  for (REDE *r : {&par.ra, &par.rb})
    r->bus(2)->shunt(1)->model()->setvalor("Qmx", 5.0, nullptr);
  STATEsht *ga = static_cast<SHUNT *>(par.ra.bus(2)->shunt(1))->state();
  STATEsht *gb = static_cast<SHUNT *>(par.rb.bus(2)->shunt(1))->state();
  ASSERT_TRUE(ga && gb && par.ra.bus(2)->shunt(1)->model());
  auto mesmobit = [](complex x, complex y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  auto estado = [&](const char *quando) {
    SCOPED_TRACE(quando);
    for (int i = 1; i <= ga->nodes(); ++i) {
      EXPECT_TRUE(mesmobit(complex(ga->potinj(i)), complex(gb->potinj(i)))) << i;
      for (int j = 1; j <= ga->nodes(); ++j)
        EXPECT_TRUE(mesmobit(complex(ga->admt(i, j)), complex(gb->admt(i, j)))) << i << " " << j;
    }
  };
  auto residuos = [&](const char *quando) {
    SCOPED_TRACE(quando);
    a.residuo(0);
    b.residuo(0);
    for (unsigned i = 1; i <= a.nincognitas(); ++i)
      EXPECT_TRUE(std::memcmp(&a.sistema().b.valor(i), &b.sistema().b.valor(i), sizeof(double)) == 0) << i;
  };
  par.resolve(1, LFLOWgen::NAOCONVERGIU);
  estado("corrida abandonada");
  {
    const LINEARZ::Segura sa(a), sb(b);
    residuos("partida");
    for (int k = 0; k < 2; ++k) {
      a.atualiza(0);
      b.atualiza(0);
      residuos("iteracao");
    }
    a.escrevetensoes();
    estado("restauracao do dialogo");
    a.atualiza(0);
    b.atualiza(0);
    residuos("depois da restauracao");
  }
  estado("fim da corrida segura");
  // By name (a rebuilt unknown may move in its model's list), in hexadecimal: exact.
  auto salvos = [&par]() {
    std::vector<std::string> s;
    char t[96];
    for (int k = 0; k < 2; ++k) {
      for (int i = 1; i <= par.oltc[k]->nvars(); ++i) {
        VARMDL *v = par.oltc[k]->var(i);
        std::snprintf(t, sizeof t, "%d %s %a", k, v->name(), v->val());
        s.push_back(t);
      }
      for (int i = 1; i <= 4; ++i) {
        STATEbar *st = (k ? par.rb : par.ra).bus(i)->state();
        for (int c = 1; c <= st->nodes(); ++c) {
          const complex V = st->tensao(c);
          std::snprintf(t, sizeof t, "%d B%d.%d %a %a", k, i, c, V.real(), V.imag());
          s.push_back(t);
        }
      }
    }
    std::sort(s.begin(), s.end());
    return s;
  };
  a.salvaestado();
  b.salvaestado();
  const std::vector<std::string> antes = salvos();
  {
    const LINEARZ::Segura sa(a), sb(b);
    for (int k = 0; k < 2; ++k) {
      a.atualiza(0);
      b.atualiza(0);
      residuos("corrida a restaurar");
    }
    ASSERT_NE(salvos(), antes);
    a.restauraestado();
    b.restauraestado();
    EXPECT_EQ(salvos(), antes);
    estado("estados restaurados");
  }
  EXPECT_EQ(salvos(), antes);
  estado("restaurados, fim da corrida segura");
  par.resolve(30, LFLOWgen::CONVERGIU);
  estado("convergida");
}

INSTANTIATE_TEST_SUITE_P(Representacoes, FluxoGeral, ::testing::Values(MOD_SEQPOS, MOD_PHASES));
