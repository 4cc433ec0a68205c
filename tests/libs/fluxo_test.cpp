// The per-island load flow on small networks whose devices carry library models: a reference,
// a voltage-controlled and a load bus joined by lines and a tap-changing transformer, in
// positive sequence and in three phases. The solution is checked against a Newton-Raphson load
// flow written here from the textbook two-port equations.
#include "apps/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/state/state.h"
#include "tests/libs/biblioteca.h"
#include "utils/global.h"
#include "utils/numeric/denso.h"

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;


// Data of the network: bus 1 reference, bus 2 PV, bus 3 load; lines 1-2 and 1-3 (equivalent pi),
// a tap-changing transformer from 2 (tap side) to 3.
const double V1 = 1.02, V2 = 1.01, PG2 = 0.5, TAP = 0.975;
const cx S3(0.8, 0.3);
const double RL = 0.01, XL = 0.1, BL = 0.04; // each line, totals
const double RT = 0.005, XT = 0.08;

// The nodal admittance matrix of the data, from the line's exact equivalent pi (the nominal pi of
// the laterals when nominal) and the tap pi.
Mat<complex> ybus(bool nominal)
{
  Mat<complex> Y(3, 3);
  Y.fill(0.0);
  cx Z(RL, XL), Yl(0.0, BL), gl = std::sqrt(Z * Yl);
  cx Zp = Z * std::sinh(gl) / gl, Yp2 = Yl / 2.0 * std::tanh(gl / 2.0) / (gl / 2.0);
  if (nominal) {
    Zp = Z;
    Yp2 = Yl / 2.0;
  }
  for (auto [i, j] : {std::pair{1, 2}, std::pair{1, 3}}) {
    Y(i, i) += 1.0 / Zp + Yp2;
    Y(j, j) += 1.0 / Zp + Yp2;
    Y(i, j) -= 1.0 / Zp;
    Y(j, i) -= 1.0 / Zp;
  }
  cx y = 1.0 / cx(RT, XT);
  Y(2, 2) += y / (TAP * TAP);
  Y(3, 3) += y;
  Y(2, 3) -= y / TAP;
  Y(3, 2) -= y / TAP;
  return Y;
}

// Newton-Raphson in polar form over bus 2 (angle) and bus 3 (angle, magnitude).
std::vector<cx> newton(bool nominal)
{
  Mat<complex> Y = ybus(nominal);
  double th2 = 0.0, th3 = 0.0, v3 = 1.0;
  auto injecao = [&](std::vector<cx> &V) {
    std::vector<cx> S(3);
    for (int i = 0; i < 3; ++i) {
      cx I = 0.0;
      for (int j = 0; j < 3; ++j)
        I += Y(i + 1, j + 1) * V[j];
      S[i] = V[i] * std::conj(I);
    }
    return S;
  };
  for (int it = 0; it < 30; ++it) {
    auto f = [&](double a2, double a3, double m3) {
      std::vector<cx> V = {V1, std::polar(V2, a2), std::polar(m3, a3)};
      std::vector<cx> S = injecao(V);
      return std::vector<double>{S[1].real() - PG2, S[2].real() + S3.real(), S[2].imag() + S3.imag()};
    };
    std::vector<double> r = f(th2, th3, v3);
    Mat<double> J(3, 3);
    const double h = 1e-7;
    for (int k = 0; k < 3; ++k) {
      double x[3] = {th2, th3, v3};
      x[k] += h;
      std::vector<double> rk = f(x[0], x[1], x[2]);
      for (int i = 0; i < 3; ++i)
        J(i + 1, k + 1) = (rk[i] - r[i]) / h;
    }
    Vet<double> d(3);
    for (int i = 0; i < 3; ++i)
      d(i + 1) = r[i];
    J.resolve(d);
    th2 -= d(1);
    th3 -= d(2);
    v3 -= d(3);
  }
  return {V1, std::polar(V2, th2), std::polar(v3, th3)};
}

class Fluxo : public biblioteca::ComBiblioteca<::testing::TestWithParam<int>>
{
protected:
  // Destroyed in reverse: island, buses, graph, devices.
  std::vector<std::unique_ptr<DEVICE>> devs;
  std::unique_ptr<GRAFO> g{new GRAFO(nullptr)};
  std::vector<std::unique_ptr<BARRA>> barras;
  std::unique_ptr<ILHA> ilha{new ILHA(nullptr, "I")};

  void TearDown() override
  {
    ilha.reset();
    barras.clear();
    g.reset();
    devs.clear();
    ComBiblioteca::TearDown();
  }

  template <class T> T *shunt(T *d, int no, const char *id, std::vector<std::pair<const char *, double>> set)
  {
    devs.emplace_back(d);
    g->addgrnd(d, no);
    return instala(d, id, set);
  }
  template <class T>
  T *serie(T *d, int a, int b, const char *id, std::vector<std::pair<const char *, double>> set)
  {
    devs.emplace_back(d);
    g->addramo(d, a, b);
    return instala(d, id, set);
  }
  template <class T> T *instala(T *d, const char *id, std::vector<std::pair<const char *, double>> set)
  {
    MODEL *m = newmodel(id);
    EXPECT_TRUE(m) << id;
    d->setmodel(m);
    for (auto [n, x] : set)
      m->setvalor(n, x, nullptr);
    return d;
  }
};

TEST_P(Fluxo, ReferenciaPvECargaComLinhasETransformador)
{
  const int rep = GetParam();
  const bool tri = rep == 3;
  GERADOR *gr = shunt(new GERADOR("G1", 0, rep), 1, tri ? "GERADOR3ph#Mdl:V0+" : "GERADOR#Mdl:V0",
                      {{"Vref", V1}, {"Aref", 0.0}, {"Qmn", -5.0}, {"Qmx", 5.0}});
  GERADOR *gp = shunt(new GERADOR("G2", 0, rep), 2, tri ? "GERADOR3ph#Mdl:PV+" : "GERADOR#Mdl:PV",
                      {{"P", PG2}, {"Vref", V2}, {"Qmn", -5.0}, {"Qmx", 5.0}});
  CARGA *c = new CARGA("C3", 0, rep);
  c->state()->setpotencia(pot(S3), -1);
  if (tri)
    shunt(c, 3, "CARGA3ph#Mdl:Pcte:Yg",
          {{"Pa", S3.real()},
           {"Pb", S3.real()},
           {"Pc", S3.real()},
           {"Qa", S3.imag()},
           {"Qb", S3.imag()},
           {"Qc", S3.imag()}});
  else
    shunt(c, 3, "CARGA#Mdl:ZIP", {{"P", S3.real()}, {"Q", S3.imag()}});
  if (tri) {
    // Lines as three-phase laterals with equal sequence data, so that only the positive
    // sequence matters; they are nominal pi, so their shunt follows the equivalent pi's.
    for (auto [a, b] : {std::pair{1, 2}, std::pair{1, 3}})
      serie(new DISP_SER("L", 0, 3), a, b, "RAMAL3ph#Mdl:Pi:Seq",
            {{"Rpos", RL}, {"Xpos", XL}, {"Bpos", BL}, {"Rzer", RL}, {"Xzer", XL}, {"Bzer", BL}});
  } else {
    for (auto [a, b] : {std::pair{1, 2}, std::pair{1, 3}})
      serie(new LT("L", 0, 1), a, b, "LT#Mdl:Distr", {{"R", RL}, {"X", XL}, {"B", BL}});
  }
  serie(new OLTC("T", 0, 138.0, 13.8, rep), 2, 3, tri ? "OLTC3ph#Mdl:I:Pi:Yg" : "OLTC#Mdl:Pi",
        {{"R", RT}, {"X", XT}, {"tap", TAP}});
  for (int i = 1; i <= 3; ++i) {
    barras.emplace_back(new BARRA(i, nullptr, rep));
    barras.back()->addno(g->buscano(i));
  }
  for (auto &b : barras)
    ilha->addbarra(b.get(), 1);
  // Every model writes its admittances and injections for the data just set.
  for (auto &d : devs)
    d->model()->atualiza(0, 0);

  LFLOWstd lf(ilha.get(), 0);
  ASSERT_EQ(lf.barraref(), barras[0].get());
  EXPECT_EQ(lf.tipobarra(2), LFLOWstd::PV);
  EXPECT_EQ(lf.tipobarra(3), LFLOWstd::PQ);
  lf.fluxodc();
  lf.desacoplado(60, 3);
  lf.atualizageradores();

  // Voltages and generator outputs against the independent solution.
  std::vector<cx> V = newton(tri);
  for (int i = 1; i <= 3; ++i) {
    cx v = barras[i - 1]->state()->tensaopos(1000);
    EXPECT_NEAR(std::abs(v - V[i - 1]), 0.0, 1e-6) << "bus " << i;
  }
  EXPECT_LT(lf.residuoquad(), 1e-12);
  Mat<complex> Y = ybus(tri);
  auto S = [&](int i) {
    cx I = 0.0;
    for (int j = 1; j <= 3; ++j)
      I += Y(i, j) * V[j - 1];
    return V[i - 1] * std::conj(I);
  };
  EXPECT_NEAR(gr->model()->valor("P"), S(1).real(), 1e-5);
  EXPECT_NEAR(gr->model()->valor("Q"), S(1).imag(), 1e-5);
  EXPECT_NEAR(gp->model()->valor("Q"), S(2).imag(), 1e-5);
  EXPECT_NEAR(gp->model()->valor("P"), PG2, 1e-9);
  EXPECT_NEAR(gr->model()->valor("Vref"), V1, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Representacoes, Fluxo, ::testing::Values(1, 3));

} // namespace
