// Accuracy of the time-domain simulations on card files: a machine against an infinite bus checked
// against a fourth-order Runge-Kutta integration of the same equations; the simultaneous method at
// its default tolerance against the alternating one after a fault; the fast simulation's steady
// states against the full simulation.
#include "apps/dynsim/adynsim.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "see/state/state.h"
#include "tests/e2e/caso.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include <unistd.h>

using namespace e2e;

namespace
{
constexpr double PI = 3.141592653589793;
constexpr double W0 = 2 * PI * 60;
const double DURACAO = 0.7;
using cx = std::complex<double>;

// Writes text right-aligned into columns a..b (1-based) of a card line.
void campo(std::string &linha, int a, int b, const std::string &texto)
{
  if ((int)linha.size() < b)
    linha.resize((size_t)b, ' ');
  const int n = b - a + 1;
  const std::string t = texto.size() > (size_t)n ? texto.substr(0, (size_t)n) : texto;
  linha.replace((size_t)(b - (int)t.size()), t.size(), t);
}

// Two buses: bus 1 the reference, bus 2 generating 90 MW at 1.0 pu, joined by a line of 20 %
// reactance, or by a transformer of that reactance shifting by the given degrees.
std::string cartaoduasbarras(const char *defasagem = nullptr)
{
  std::string b1, b2, l;
  campo(b1, 1, 5, "1");
  campo(b1, 8, 8, "2");
  campo(b1, 11, 18, "INFINITA");
  campo(b1, 25, 28, "1000");
  campo(b1, 29, 32, "0.");
  campo(b1, 43, 47, "-999.");
  campo(b1, 48, 52, "999.");
  campo(b2, 1, 5, "2");
  campo(b2, 8, 8, "1");
  campo(b2, 11, 17, "MAQUINA");
  campo(b2, 25, 28, "1000");
  campo(b2, 29, 32, "0.");
  campo(b2, 33, 37, "90.");
  campo(b2, 43, 47, "-999.");
  campo(b2, 48, 52, "999.");
  campo(l, 1, 5, "1");
  campo(l, 11, 15, "2");
  campo(l, 16, 17, "1");
  campo(l, 24, 29, "20.");
  if (defasagem)
    campo(l, 54, 58, defasagem);
  return "TITU\nMaquina contra barra infinita\nDBAR\n" + b1 + "\n" + b2 + "\n99999\nDLIN\n" + l +
         "\n99999\nFIM\n";
}

// Machine of a classical model as the library writes it: internal voltage E at the rotor angle
// behind r + j x'd (machine base, kb = its rating over the system base).
struct Classica {
  double E, r, x, H, D, kb, d0;
  cx z() const { return cx(r, x) / kb; }
};

// The two machines and the line: rotor angles and speeds (d1, w1, d2, w2) in, their derivatives out,
// with a bolted fault at bus 2 while em falta.
std::array<double, 4> derivadas(const std::array<double, 4> &s, const Classica m[2], double X, const double Pm[2],
                                bool falta)
{
  const cx E1 = std::polar(m[0].E, s[0]), E2 = std::polar(m[1].E, s[2]);
  const cx y1 = 1.0 / m[0].z(), y2 = 1.0 / m[1].z(), y12 = 1.0 / cx(0.0, X);
  cx V1, V2;
  if (falta) {
    V2 = 0.0;
    V1 = E1 * y1 / (y1 + y12);
  } else {
    const cx a = y1 + y12, b = -y12, d = y2 + y12, i1 = E1 * y1, i2 = E2 * y2;
    const cx det = a * d - b * b;
    V1 = (i1 * d - b * i2) / det;
    V2 = (a * i2 - b * i1) / det;
  }
  const cx I1 = (E1 - V1) * y1, I2 = (E2 - V2) * y2;
  const double Pe[2] = {(E1 * std::conj(I1)).real() / m[0].kb, (E2 * std::conj(I2)).real() / m[1].kb};
  std::array<double, 4> f;
  for (int i = 0; i < 2; ++i) {
    f[(size_t)(2 * i)] = W0 * (s[(size_t)(2 * i + 1)] - 1.0);
    f[(size_t)(2 * i + 1)] = (Pm[i] - Pe[i] - m[i].D * (s[(size_t)(2 * i + 1)] - 1.0)) / (2.0 * m[i].H);
  }
  return f;
}

struct Duasbarras : PontaAPonta {
  std::string arquivo;
  void SetUp() override
  {
    PontaAPonta::SetUp();
    arquivo = (std::filesystem::temp_directory_path() / ("vz_duasbarras_" + std::to_string(::getpid()) + ".pwf")).string();
    std::ofstream(arquivo) << cartaoduasbarras();
  }
  void TearDown() override
  {
    std::filesystem::remove(arquivo);
    PontaAPonta::TearDown();
  }
};

// The machine group at the bus of that number, and the bus.
MODEL *maquina(SEE &see, int numero, BARRA **barra = nullptr)
{
  for (int i = 1; i <= see.maxilha(); ++i)
    for (int k = 1; k <= see.ilha(i)->maxbarra(); ++k) {
      BARRA *b = see.ilha(i)->barra(k);
      if (b->num() != numero)
        continue;
      for (int j = 1; j <= b->maxshunt(); ++j)
        if (MODEL *m = b->shunt(j)->model(); m && m->var("delt")) {
          if (barra)
            *barra = b;
          return m;
        }
    }
  ADD_FAILURE() << "sem maquina na barra " << numero;
  return nullptr;
}

} // namespace

// The converted machine at bus 2 (90 MW, H 3.5 s, x'd 0.3 on 100 MVA) swings against a machine
// a million times its size at bus 1 through a bolted terminal fault from 0.1 to 0.2 s. Both methods
// integrate by the trapezoidal rule and apply an event at the first step whose time reaches it: the
// new network enters the step that ends there with half its weight, which is the fault of the exact
// solution beginning half a step earlier. The Runge-Kutta integration takes that timing, with a
// step twenty times finer. The run covers the first swing forward and back (0.7 s): with 10 ms
// steps the trapezoidal rule's own error, which grows with each swing, stays within 2e-3 rad over it,
// while a wrong event timing or a step accepted short of its solution shows by 1e-2.
TEST_F(Duasbarras, MaquinaContraBarraInfinitaComoRungeKutta)
{
  for (double h : {0.001, 0.01}) {
    struct Metodo {
      const char *nome;
      int tipo; // 0 alternating, 1 simultaneous
      double tol; // 0: the default
    };
    for (Metodo mt : {Metodo{"DYNSIMa", 0, 0.0}, Metodo{"DYNSIMs", 1, 1e-8}, Metodo{"DYNSIMs", 1, 0.0}}) {
      SCOPED_TRACE(std::string(mt.nome) + " h " + std::to_string(h) + " tol " + std::to_string(mt.tol));
      CASO c(arquivo);
      ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
      c.see.ativadata("DYNAMIC");
      BARRA *b[2] = {nullptr, nullptr};
      MODEL *g[2] = {maquina(c.see, 1, &b[0]), maquina(c.see, 2, &b[1])};
      ASSERT_TRUE(g[0] && g[1]);
      g[0]->setvalor("Sbase", 1e8, nullptr);
      g[1]->setvalor("Sbase", 100.0, nullptr);
      for (MODEL *m : g) {
        m->setvalor("H", 3.5, nullptr);
        m->setvalor("xld", 0.3, nullptr);
        ASSERT_EQ(m->inicializa(), 0);
      }
      // The machines' internal voltages from the load flow's solution.
      const cx V1 = cx(b[0]->state()->tensaopos(1000)), V2 = cx(b[1]->state()->tensaopos(1000));
      const double X = 0.2;
      const cx I2 = (V2 - V1) / cx(0.0, X);
      Classica m[2];
      for (int i = 0; i < 2; ++i) {
        m[i].r = g[i]->valor("r");
        m[i].x = g[i]->valor("xld");
        m[i].H = g[i]->valor("H");
        m[i].D = g[i]->valor("D");
        m[i].kb = g[i]->valor("Sbase") / MVAbase * g[i]->valor("unids");
        const cx E = (i == 0 ? V1 : V2) + m[i].z() * (i == 0 ? -I2 : I2);
        m[i].E = std::abs(E);
        m[i].d0 = std::arg(E);
        EXPECT_NEAR(g[i]->valor("delt"), m[i].d0, 1e-8);
      }
      EXPECT_NEAR((V2 * std::conj(I2)).real(), 0.9, 1e-6);
      double Pm[2];
      {
        const std::array<double, 4> s0 = {m[0].d0, 1.0, m[1].d0, 1.0};
        const double zero[2] = {0.0, 0.0};
        const std::array<double, 4> f = derivadas(s0, m, X, zero, false);
        for (int i = 0; i < 2; ++i)
          Pm[i] = -f[(size_t)(2 * i + 1)] * 2.0 * m[i].H;
      }

      EVENTS ev;
      BARMTO *falta = c.see.area()->buscabarmtoid(2);
      ev.addevento(new APCB(falta, 0.1, 0.0, 0.0, 0.0, 0.0));
      ev.addevento(new RMCB(falta, 0.2));
      std::unique_ptr<DYNSIMa> a;
      std::unique_ptr<DYNSIMs> s;
      if (mt.tipo == 0) {
        a = std::make_unique<DYNSIMa>(&c.see, 2);
        a->setparam(0x40, h);
      } else {
        s = std::make_unique<DYNSIMs>(&c.see, 2);
        s->setparam(0x40, h);
        if (mt.tol > 0.0)
          s->setparam(1, mt.tol);
      }

      std::array<double, 4> x = {m[0].d0, 1.0, m[1].d0, 1.0};
      const int sub = 20;
      const double hr = h / sub;
      double erro = 0.0;
      const int n = (int)std::lround(DURACAO / h);
      for (int k = 1; k <= n; ++k) {
        for (int j = 0; j < sub; ++j) {
          // The sub-step's start: the fault from 0.1 - h/2 to 0.2 - h/2.
          const double t = (k - 1) * h + j * hr;
          const bool ff = t >= 0.1 - h / 2 - 1e-12 && t < 0.2 - h / 2 - 1e-12;
          auto soma = [](std::array<double, 4> u, const std::array<double, 4> &v, double f) {
            for (size_t i = 0; i < 4; ++i)
              u[i] += f * v[i];
            return u;
          };
          const auto k1 = derivadas(x, m, X, Pm, ff);
          const auto k2 = derivadas(soma(x, k1, hr / 2), m, X, Pm, ff);
          const auto k3 = derivadas(soma(x, k2, hr / 2), m, X, Pm, ff);
          const auto k4 = derivadas(soma(x, k3, hr), m, X, Pm, ff);
          for (size_t i = 0; i < 4; ++i)
            x[i] += hr / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        }
        const int st = a ? a->passo(&ev, k * h) : s->passo(&ev, k * h);
        ASSERT_EQ(st, 0) << "t " << k * h;
        const double d = std::abs(g[1]->valor("delt") - x[2]);
        if (!(d <= erro))
          erro = d;
      }
      std::printf("[          ] %s h %g tol %g: maior desvio do angulo %.3g rad (angulo final %.4f)\n", mt.nome, h,
                  mt.tol, erro, x[2]);
      EXPECT_LT(erro, 2e-3);
    }
  }
}

// With a phase-shifting transformer in place of the line, whose shift the alternating simulation
// holds in its admittance matrix as a transfer admittance (and so takes no injection from its
// model), both methods keep the load-flow equilibrium.
TEST_F(Duasbarras, DefasadorMantemOEquilibrio)
{
  std::ofstream(arquivo) << cartaoduasbarras("10.");
  for (int tipo : {0, 1}) {
    SCOPED_TRACE(tipo == 0 ? "DYNSIMa" : "DYNSIMs");
    CASO c(arquivo);
    ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
    c.see.ativadata("DYNAMIC");
    BARRA *b = nullptr;
    ASSERT_TRUE(maquina(c.see, 2, &b));
    ASSERT_EQ(b->maxserie(), 1);
    MODEL *t = b->serie(1)->model();
    ASSERT_TRUE(t && t->parm("k1g"));
    EXPECT_GT(std::abs(t->valor("k1b")), 0.01); // the shift's transfer admittance
    const std::vector<MAQUINA> maqs = maquinas(c.see);
    std::unique_ptr<DYNSIMa> a;
    std::unique_ptr<DYNSIMs> s;
    if (tipo == 0)
      a = std::make_unique<DYNSIMa>(&c.see, 2);
    else
      s = std::make_unique<DYNSIMs>(&c.see, 2);
    EVENTS ev;
    double deriva = 0.0;
    for (int k = 1; k <= 500; ++k) {
      ASSERT_EQ(a ? a->passo(&ev, k * 0.001) : s->passo(&ev, k * 0.001), 0) << k;
      for (const MAQUINA &q : maqs) {
        const double d = std::abs(q.m->valor("delt") - q.delt0);
        deriva = d > deriva || d != d ? d : deriva;
      }
    }
    EXPECT_LT(deriva, 1e-6);
  }
}

namespace
{
// The inertia-weighted mean speed deviation of the island after every step of 1 ms, a bolted fault
// at the bus from 0.1 to 0.2 s; the count of steps whose last update reused a factorisation.
template <class S> std::vector<double> velocidademedia(const std::string &arquivo, int barra, double tf, int *reusos)
{
  CASO c(arquivo);
  EXPECT_EQ(c.status, LFLOWgen::CONVERGIU);
  c.see.ativadata("DYNAMIC");
  S s(&c.see, 2);
  EVENTS ev;
  BARMTO *b = c.see.area()->buscabarmtoid(barra);
  EXPECT_NE(b, nullptr);
  ev.addevento(new APCB(b, 0.1, 0.0, 0.0, 0.0, 0.0));
  ev.addevento(new RMCB(b, 0.2));
  std::vector<double> r;
  const double h = s.passotempo();
  for (int k = 1; k <= (int)std::lround(tf / h); ++k) {
    EXPECT_EQ(s.passo(&ev, k * h), 0) << "t " << k * h;
    r.push_back(s.velocidadeilha(1) / W0 - 1.0);
    if constexpr (std::is_same_v<S, DYNSIMs>)
      *reusos += s.reusou() ? 1 : 0;
  }
  return r;
}
} // namespace

// After clearing, nothing holds the machines' common speed but their inertia: the simultaneous
// simulation at its default tolerance, whose quiet steps solve with an earlier factorisation,
// follows it as the alternating simulation does.
TEST_F(PontaAPonta, SimultaneaNaToleranciaPadraoSegueAAlternada)
{
  const std::string arquivo = PASTA + "/pwfjl-9bus.pwf";
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem " << arquivo;
  int reusos = 0;
  const std::vector<double> a = velocidademedia<DYNSIMa>(arquivo, 7, 3.2, nullptr);
  const std::vector<double> s = velocidademedia<DYNSIMs>(arquivo, 7, 3.2, &reusos);
  ASSERT_EQ(a.size(), s.size());
  double maior = 0.0;
  for (size_t k = 200; k < a.size(); ++k)
    if (!(std::abs(a[k] - s[k]) <= maior))
      maior = std::abs(a[k] - s[k]);
  std::printf("[          ] velocidade media apos 3 s: %.6f (alternada %.6f), maior diferenca %.3g pu, %d passos com reuso\n",
              s.back(), a.back(), maior, reusos);
  EXPECT_GT(a.back(), 0.0105); // the common speed goes on rising
  EXPECT_LT(maior, 1e-4);
  // Quiet steps keep solving with an earlier factorisation.
  EXPECT_GT(reusos, (int)s.size() / 2);
}

namespace
{
// The fast-simulation thread's settings: no reuse of the factorisation, steps of 1 s, the given
// frequency-reference mode; a first step at the start time.
std::unique_ptr<FASTSIM> rapida(SEE &see, int modo)
{
  auto f = std::make_unique<FASTSIM>(&see, 2);
  f->setoption(2);
  f->setparam(0x40, 1.0);
  f->setreferencia(modo);
  return f;
}

// Active power of every load of the network raised by 1 % at time t.
DGPR *degraudecarga(SEE &see, double t)
{
  auto *d = new DGPR(t);
  d->setparm("P");
  d->degrau = 0.01;
  for (int i = 1; i <= see.maxilha(); ++i)
    for (int k = 1; k <= see.ilha(i)->maxbarra(); ++k) {
      BARRA *b = see.ilha(i)->barra(k);
      for (int j = 1; j <= b->maxshunt(); ++j)
        if (std::strcmp(b->shunt(j)->type(), "CARGA") == 0)
          d->adddevc(b->shunt(j));
    }
  EXPECT_GT(d->devcs.n, 0);
  return d;
}
} // namespace

// With no event the fast simulation holds the load-flow equilibrium, speeds and angles, with a
// reference generator per island and without one (mode 0, where no infinite bus holds these
// islands' angle).
TEST_F(PontaAPonta, RapidaMantemOEquilibrio)
{
  for (const char *nome : {"IEEE118.PWF", "pwfjl-9bus.pwf"})
    for (int modo : {1, 0}) {
      SCOPED_TRACE(std::string(nome) + " modo " + std::to_string(modo));
      const std::string arquivo = PASTA + "/" + nome;
      if (!std::filesystem::exists(arquivo))
        GTEST_SKIP() << "sem " << arquivo;
      CASO c(arquivo);
      ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
      c.see.ativadata("DYNAMIC");
      const std::vector<MAQUINA> maqs = maquinas(c.see);
      auto f = rapida(c.see, modo);
      EVENTS ev;
      double angulo = 0.0, velocidade = 0.0;
      for (int k = 0; k <= 10; ++k) {
        ASSERT_EQ(f->passo(&ev, k), 0) << "t " << k;
        for (const MAQUINA &q : maqs) {
          const double da = std::abs(q.m->valor("delt") - q.delt0), dw = std::abs(q.m->valor("w") - 1.0);
          angulo = da > angulo || da != da ? da : angulo;
          velocidade = dw > velocidade || dw != dw ? dw : velocidade;
        }
      }
      std::printf("[          ] FASTSIM %s modo %d: deriva %.3g rad %.3g pu\n", nome, modo, angulo, velocidade);
      EXPECT_LT(velocidade, 1e-6);
      EXPECT_LT(angulo, 1e-6);
    }
}

// A 1 % load step with no governor: each island's common speed falls as its inertia lets it, in
// the fast simulation (with a frequency reference: in mode 0 the island's speed reference stays
// where it is) as in the full one. The step comes at 0.5 s: the fast simulation applies it at
// its step of 1 s, where the trapezoidal rule gives it the weight of half that step, which is the
// same onset.
TEST_F(PontaAPonta, RapidaSegueDegrauDeCarga)
{
  const std::string arquivo = PASTA + "/pwfjl-9bus.pwf";
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem " << arquivo;
  const double TF = 10.0;
  double completa = 0.0;
  {
    CASO c(arquivo);
    ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
    c.see.ativadata("DYNAMIC");
    DYNSIMs s(&c.see, 2);
    EVENTS ev;
    ev.addevento(degraudecarga(c.see, 0.5));
    for (int k = 1; k <= (int)std::lround(TF / s.passotempo()); ++k)
      ASSERT_EQ(s.passo(&ev, k * s.passotempo()), 0) << "t " << k * s.passotempo();
    completa = s.velocidadeilha(1) / W0 - 1.0;
  }
  for (int modo : {1, 2}) {
    SCOPED_TRACE("modo " + std::to_string(modo));
    CASO c(arquivo);
    ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
    c.see.ativadata("DYNAMIC");
    auto f = rapida(c.see, modo);
    EVENTS ev;
    ev.addevento(degraudecarga(c.see, 0.5));
    for (int k = 0; k <= (int)TF; ++k)
      ASSERT_EQ(f->passo(&ev, k), 0) << "t " << k;
    const double rapida = f->velocidadeilha(1) / W0 - 1.0;
    std::printf("[          ] velocidade comum em %g s: rapida (modo %d) %.6f, completa %.6f\n", TF, modo, rapida,
                completa);
    EXPECT_LT(completa, -0.005);
    EXPECT_NEAR(rapida, completa, 1e-4);
  }
}

namespace
{
// Active power of a one-terminal device (its state's, system base: positive drawn).
double potencia(DEVICE *d) { return complex(static_cast<SHUNT *>(d)->state()->potencia(1)).real(); }

// The active losses of the series devices of the analysed islands.
double perdas(SEE &see)
{
  double p = 0.0;
  for (int i = 1; i <= see.maxilha(); ++i)
    for (int k = 1; k <= see.ilha(i)->maxbarra(); ++k) {
      BARRA *b = see.ilha(i)->barra(k);
      for (int j = 1; j <= b->maxserie(); ++j)
        p += complex(b->serie(j)->state()->potencia(b->serie(j)->terminal(b), 1)).real();
    }
  return p;
}
} // namespace

// In mode 0 no speed reference moves and every step solves for vanishing derivatives, among them
// d delt/dt = w0 (w - wo): every speed stays at its reference and the common speed cannot follow the
// inertia. After a 1 % load step the fast simulation goes to the state in which the generator that
// holds the island's angle takes up the loads' and the losses' change, as a load flow's slack does,
// and the others keep their mechanical power (their terminal power moves only by their stator
// losses).
TEST_F(PontaAPonta, RapidaModoZeroLevaODegrauAoGeradorQueFixaOAngulo)
{
  for (const char *nome : {"pwfjl-9bus.pwf", "IEEE118.PWF"}) {
    SCOPED_TRACE(nome);
    const std::string arquivo = PASTA + "/" + nome;
    if (!std::filesystem::exists(arquivo))
      GTEST_SKIP() << "sem " << arquivo;
    CASO c(arquivo);
    ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
    c.see.ativadata("DYNAMIC");
    const std::vector<MAQUINA> maqs = maquinas(c.see);
    auto f = rapida(c.see, 0);
    EVENTS ev;
    DGPR *d = degraudecarga(c.see, 0.5);
    ev.addevento(d);
    auto cargas = [&] {
      double p = 0.0;
      for (int i = 1; i <= d->devcs.n; ++i)
        p += potencia(d->devcs[i]->devc);
      return p + perdas(c.see);
    };
    ASSERT_EQ(f->passo(&ev, 0.0), 0);
    const double pc0 = cargas();
    std::vector<double> p0;
    for (const MAQUINA &q : maqs)
      p0.push_back(potencia(q.m->device()));
    for (int k = 1; k <= 5; ++k)
      ASSERT_EQ(f->passo(&ev, k), 0) << "t " << k;
    const double dc = cargas() - pc0;
    int mudaram = 0;
    double dp = 0.0;
    for (size_t i = 0; i < maqs.size(); ++i) {
      EXPECT_NEAR(maqs[i].m->valor("w"), 1.0, 1e-9);
      // Generated power: the negative of the state's.
      const double x = p0[i] - potencia(maqs[i].m->device());
      if (std::abs(x) > 0.01 * dc) {
        ++mudaram;
        dp = x;
      }
    }
    std::printf("[          ] FASTSIM modo 0 %s: cargas e perdas %+.6f pu, gerador que fixa o angulo %+.6f pu\n",
                nome, dc, dp);
    EXPECT_GT(dc, 0.005);
    EXPECT_EQ(mudaram, 1);
    EXPECT_NEAR(dp, dc, 0.01 * dc);
  }
}
