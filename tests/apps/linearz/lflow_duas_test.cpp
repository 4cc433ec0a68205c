// The general load flow's passes on two threads: every result the same bits as on one thread, in a
// whole run and in a caller's own loop, and a model's failure met on either thread reported as on
// one.
#include "apps/linearz/lflow.h"
#include "bench/gerador.h"
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "rede.h"
#include "tests/apps/bits.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Nine buses: a ring of eight with a chord, four generators, loads, and a tap changer regulating
// bus 9 from bus 4. The generator at bus 7 draws its active power through a division by "D" (1:
// its set point).
struct Anel : Rede {
  GERADOR *dividido;
  OLTC *tap;
  Anel()
  {
    for (int i = 1; i <= 9; ++i)
      barra(i);
    for (int i = 1; i <= 8; ++i)
      linha(i, i % 8 + 1, 0.01, 0.08, 0.02);
    linha(2, 6, 0.02, 0.12, 0.03);
    gerador(1, true, 0.0, 1.02);
    gerador(3, false, 0.5, 1.04);
    gerador(5, false, 0.4, 1.0);
    dividido = gerador(7, false, 0.3, 1.02);
    for (int i : {2, 4, 6, 8})
      carga(i, 0.4, 0.15);
    carga(3, 0.2, 0.3);
    carga(9, 0.3, 0.1);
    tap = oltc(4, 9, 0.1, 1.0, 1.0);
    MODEL *m = dividido->model();
    PARM *divisor = new PARM("D", 1.0, 1);
    m->addparm(divisor, 0);
    auto *d = new DIVS("DIV");
    m->addblc(d, 0);
    VARINP *p = m->blc("OUT")->inp(1);
    p->desliga(1);
    liga(m->blc("K")->out(1), d->inp(1));
    liga(divisor, d->inp(2));
    liga(d->out(1), p);
  }
};

// The options of a run: tap control on, a flat start, 1e-10 pu.
void opcoes(LFLOWgen &lf)
{
  lf.setparam(1, 1e-10);
  lf.setoption(0x80);
  lf.setoption(2);
}

// Status, iterations, every bus voltage and model variable, and the Jacobian assembled at the
// end, entry by entry.
std::vector<double> resultado(LFLOWgen &lf, int status)
{
  std::vector<double> x{(double)status, (double)lf.iteracao(), lf.residuomax()};
  acrescentaestado(lf, x);
  acrescentamatriz(lf.copiajacobiano(), x);
  return x;
}

// Where the last mismatch's largest entry lies, as the load-flow window reads it: its kind, both
// sizes, and its bus, or its model's and variable's places among the listed models.
void acrescentamaior(LFLOWgen &lf, std::vector<double> &x)
{
  int km = 0, var = 0;
  for (int i = 1; i <= lf.maxmodelo(); ++i)
    if (lf.modelo(i) == lf.modelores) {
      km = i;
      for (int j = 1; j <= lf.modelo(i)->nvars(); ++j)
        if (lf.modelo(i)->var(j) == lf.varres)
          var = j;
    }
  x.insert(x.end(), {(double)lf.tiporesiduo, lf.resmodelo, lf.resrede,
                     (double)(lf.barrares ? lf.barrares->num() : 0), (double)km, (double)var});
}

// A whole run and a caller's loop of residuals and updates within one held run (the load-flow
// window's), with the tap control on: with two threads the buses holding only loads, lines and
// generators are summed on both threads ahead of the mismatch's bus pass, and rows are added ahead
// of the assembly's passes; with one, none. The tap has moved. In the loop, where each largest
// mismatch lies is the same too (with two threads a model's largest residual is compared on its
// thread).
TEST(LFLOWgen, DuasThreadsMesmosBitsQueUma)
{
  for (const bool laco : {false, true}) {
    auto roda = [&](int threads) {
      Anel r;
      LFLOWgen lf(&r.see, 2);
      lf.setthreads(threads);
      EXPECT_EQ(lf.threads(), threads);
      opcoes(lf);
      int status = 0, adiantadas = 0;
      unsigned linhas = 0;
      std::vector<double> maiores;
      if (laco) {
        const LINEARZ::Segura s(lf);
        lf.salvaestado();
        int n = 0;
        for (; lf.residuo(0) > 1e-10 && n < 20; ++n) {
          acrescentamaior(lf, maiores);
          adiantadas = std::max(adiantadas, lf.barrasadiantadas());
          lf.atualiza(0);
          linhas = std::max(linhas, lf.linhasadiantadas());
        }
        status = n;
      } else {
        status = lf.resolve();
        adiantadas = lf.barrasadiantadas();
        linhas = lf.linhasadiantadas();
      }
      if (laco)
        EXPECT_LT(status, 20);
      else
        EXPECT_EQ(status, LFLOWgen::CONVERGIU);
      EXPECT_NE(r.tap->model()->valor("tap"), 1.0) << laco;
      if (threads == 1) {
        EXPECT_EQ(adiantadas, 0) << laco;
        EXPECT_EQ(linhas, 0u) << laco;
      } else {
        EXPECT_GE(adiantadas, 4) << laco;
        EXPECT_GT(linhas, 0u) << laco;
      }
      std::vector<double> x = resultado(lf, status);
      x.insert(x.end(), maiores.begin(), maiores.end());
      return x;
    };
    const std::vector<double> um = roda(1), dois = roda(2);
    ASSERT_EQ(um.size(), dois.size()) << laco;
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << laco;
  }
}

// The buses summed ahead of the mismatch's pass and the rows added ahead of the assembly's are
// counted by both parts: the same counts wherever the cut falls, the first part holding one bus,
// half of them or all but one.
TEST(LFLOWgen, AdiantadasContadasNasDuasPartes)
{
  std::vector<std::pair<int, unsigned>> contas;
  for (const double corte : {0.05, 0.5, 0.95}) {
    Anel r;
    LFLOWgen lf(&r.see, 2);
    lf.setthreads(2);
    lf.setcortes(corte, true);
    opcoes(lf);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU) << corte;
    contas.emplace_back(lf.barrasadiantadas(), lf.linhasadiantadas());
  }
  EXPECT_GE(contas[0].first, 4);
  EXPECT_GT(contas[0].second, 0u);
  for (const auto &c : contas) {
    EXPECT_EQ(c.first, contas[0].first);
    EXPECT_EQ(c.second, contas[0].second);
  }
}

// The models whose rows the assembly splits over both threads, found once while what the check
// rests on stands and found anew when it moves: within a held run's loop the list is kept from
// its first assembly; the programs turned off empty it, turned on again restore it. At each stage
// the list is every model the check answers yes for, and the run the same bits as on one thread.
TEST(LFLOWgen, ModelosEmDuasGuardadosEnquantoValem)
{
  struct Exposta : LFLOWgen {
    using LFLOWgen::LFLOWgen;
    int isolados()
    {
      int n = 0;
      for (int km = 1; km <= maxmodelo(); ++km)
        n += isolado(km);
      return n;
    }
  };
  auto roda = [](int threads) {
    Anel r;
    Exposta lf(&r.see, 2);
    lf.setthreads(threads);
    opcoes(lf);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
    std::vector<double> x;
    for (const bool programas : {true, false, true}) {
      lf.setprogramas(programas);
      r.tap->model()->setvalor("tap", 1.0, nullptr);
      const LINEARZ::Segura s(lf);
      lf.salvaestado();
      const unsigned long antes = lf.listasemduas();
      int n = 0;
      for (; lf.residuo(0) > 1e-10 && n < 20; ++n)
        lf.atualiza(0);
      EXPECT_GT(n, 2) << programas;
      EXPECT_LT(n, 20) << programas;
      if (threads == 2) {
        EXPECT_EQ(lf.listasemduas(), antes + 1) << programas;
        EXPECT_EQ(lf.modelosemduas(), lf.isolados()) << programas;
        EXPECT_EQ(lf.modelosemduas() > 0, programas);
      }
      x.push_back(n);
      acrescentaestado(lf, x);
      acrescentamatriz(lf.copiajacobiano(), x);
    }
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// The IEEE 118-bus case with the library's models from a flat start, reactive limits and tap
// control on: generators end on their limits and the tap changers move, with the same bits on two
// threads as on one; with two, most buses are summed ahead of the mismatch's bus pass.
TEST(LFLOWgen, DuasThreadsMesmosBitsQueUmaNoIeee118)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    ANAREDE a;
    SEE see("duas");
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    see.montatopologia(0);
    see.ativadata("LFLOW");
    LFLOWgen lf(&see, 2);
    lf.setthreads(threads);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 30);
    lf.setoption(0x200 | 0x80 | 0x10);
    lf.setoption(2);
    const int status = lf.resolve();
    EXPECT_EQ(status, LFLOWgen::CONVERGIU);
    int limites = 0, taps = 0;
    for (int i = 1; i <= lf.maxmodelo(); ++i) {
      MODEL *m = lf.modelo(i);
      if (VARMDL *q = m->var("Q"); q && (q->v == m->valor("Qmn") || q->v == m->valor("Qmx")))
        ++limites;
      if (std::strcmp(m->device()->type(), "OLTC") == 0)
        taps += m->valor("tap") != 1.0;
    }
    EXPECT_GT(limites, 0);
    EXPECT_GT(taps, 0);
    if (threads == 1)
      EXPECT_EQ(lf.barrasadiantadas(), 0);
    else
      EXPECT_GT(lf.barrasadiantadas(), lf.maxbarra() / 2);
    return resultado(lf, status);
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// A ring of 2,100 buses, a generator every hundred: above the correction's threshold.
struct Longo : Rede {
  static constexpr int N = 2100;
  std::vector<GERADOR *> geradores;
  Longo()
  {
    for (int i = 1; i <= N; ++i)
      barra(i);
    for (int i = 1; i <= N; ++i)
      linha(i, i % N + 1, 0.001, 0.01, 0.002);
    geradores.push_back(gerador(1, true, 0.0, 1.0));
    for (int i = 101; i <= N; i += 100)
      geradores.push_back(gerador(i, false, 0.16, 1.0));
    for (int i = 2; i <= N; i += 3)
      carga(i, 0.005, 0.002);
  }
};

// The threads, the passes' cut held where given (0: moving) and a tight tolerance.
void threadsecorte(LFLOWgen &lf, int threads, double corte)
{
  lf.setthreads(threads);
  if (corte > 0.0)
    lf.setcortes(corte, true);
  lf.setparam(1, 1e-10);
}

// A ring long enough for the correction to split over both threads, with a generator every 100
// buses. Set points raised to 5 pu make the run diverge from the third update on at the first bus
// in the analysis's order over 3 pu. Cases: none raised (the run converges), the generator last in
// that order, and the first and last ones: the same status, divergent bus and every voltage and
// model variable on two threads as on one, with the split passes' cuts moving toward equal times
// and held at the halves (where the buses named lie as said), at a twentieth and at nineteen
// twentieths (both raised buses in one part).
TEST(LFLOWgen, CorrecaoEmDuasComoEmUma)
{
  for (const int caso : {0, 1, 2}) {
    auto roda = [&](int threads, double corte) {
      Longo r;
      LFLOWgen lf(&r.see, 2);
      threadsecorte(lf, threads, corte);
      EXPECT_GE(lf.maxbarra() + (int)lf.nmodelo(), (int)SLINEAR::CORRIGEEMDUAS);
      // The generators' buses by their place in the analysis's order.
      std::vector<std::pair<int, GERADOR *>> ordem;
      for (int i = 1; i <= lf.maxbarra(); ++i)
        for (GERADOR *g : r.geradores)
          if (g->barra() == lf.barra(i))
            ordem.emplace_back(i, g);
      EXPECT_EQ(ordem.size(), r.geradores.size());
      std::vector<GERADOR *> altos;
      if (caso >= 1)
        altos.push_back(ordem.back().second);
      if (caso == 2)
        altos.push_back(ordem.front().second);
      if (caso >= 1) {
        EXPECT_GT(ordem.back().first, lf.maxbarra() / 2);
      }
      if (caso == 2) {
        EXPECT_LE(ordem.front().first, lf.maxbarra() / 2);
      }
      for (GERADOR *g : altos)
        g->model()->setvalor("Vref", 5.0, nullptr);
      lf.setoption(2);
      const int status = lf.resolve();
      EXPECT_EQ(status, caso == 0 ? LFLOWgen::CONVERGIU : LFLOWgen::DIVERGIU) << caso;
      std::vector<double> x{(double)status, (double)lf.iteracao()};
      int div = 0;
      for (int i = 1; i <= lf.maxbarra(); ++i)
        if (lf.barra(i) == lf.barradivergente())
          div = i;
      x.push_back(div);
      if (caso >= 1) {
        EXPECT_GT(div, 0) << caso;
      }
      acrescentaestado(lf, x);
      return x;
    };
    const std::vector<double> um = roda(1, 0.0);
    for (const double corte : {0.0, 0.5, 0.05, 0.95}) {
      const std::vector<double> dois = roda(2, corte);
      ASSERT_EQ(um.size(), dois.size()) << caso << " " << corte;
      EXPECT_EQ(um[2], dois[2]) << caso << " " << corte;
      EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << caso << " " << corte;
    }
  }
}

// The bus voltages' copy and the directions the polar rows read, taken on both threads from
// LINEARZ::TENSOESEMDUAS buses: every bus moved before each pass (a bus skipped would keep the last
// pass's entries), one at zero voltage (its direction the default one), every Jacobian entry the
// same bits as on one thread, with the cut held at a twentieth, at nineteen twentieths and moving.
TEST(LFLOWgen, TensoesEDirecoesEmDuasComoEmUma)
{
  auto roda = [](int threads, double corte) {
    Longo r;
    LFLOWgen lf(&r.see, 2);
    threadsecorte(lf, threads, corte);
    lf.setoption(2);
    EXPECT_GE(lf.maxbarra(), LINEARZ::TENSOESEMDUAS);
    std::vector<double> x;
    const LINEARZ::Segura s(lf);
    for (int passe = 0; passe < 3; ++passe) {
      for (int i = 1; i <= lf.maxbarra(); ++i) {
        const double a = 0.002 * (i % 37) - 0.01 * passe, m = 1.0 + 0.001 * (i % 11) + 0.002 * passe;
        lf.barra(i)->state()->tensao(1) = tens(m * std::cos(a), m * std::sin(a));
      }
      lf.barra(lf.maxbarra() / 3 + passe)->state()->tensao(1) = tens(0.0, 0.0);
      lf.residuo(0);
      acrescentamatriz(*lf.jacobiano(), x);
    }
    return x;
  };
  const std::vector<double> um = roda(1, 0.0);
  for (const double corte : {0.0, 0.05, 0.95}) {
    const std::vector<double> dois = roda(2, corte);
    ASSERT_EQ(um.size(), dois.size()) << corte;
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << corte;
  }
}

// A division by zero in the generator at bus 7 (its model is among those evaluated on the second
// thread): at the starting point of a run it reaches the caller with the same message and the
// states back, with one thread as with two; the analysis then runs again once the divisor is back.
TEST(LFLOWgen, FalhaDeUmModeloNaSegundaThreadComoNaPrimeira)
{
  auto roda = [](int threads) {
    Anel r;
    LFLOWgen lf(&r.see, 2);
    lf.setthreads(threads);
    opcoes(lf);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
    std::vector<complex> antes;
    for (int i = 1; i <= 9; ++i)
      antes.push_back(r.V(i));
    r.dividido->model()->setvalor("D", 0.0, nullptr);
    std::string msg;
    try {
      lf.resolve();
    } catch (const EXCEPTION &e) {
      msg = e.msg();
    }
    for (int i = 1; i <= 9; ++i)
      EXPECT_EQ(r.V(i), antes[(size_t)i - 1]) << threads << " barra " << i;
    r.dividido->model()->setvalor("D", 1.0, nullptr);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU) << threads;
    return msg;
  };
  const std::string um = roda(1), dois = roda(2);
  EXPECT_NE(um.find("nulo"), std::string::npos) << um;
  EXPECT_EQ(um, dois);
}

// The generated 944-bus case as the benchmarks solve it: its tap changers read their controlled
// bus through a meter and the substations' remote units (inputs of other models' outputs), so
// their rows go beside the split models with those models, one thread each.
struct Nacional {
  ANAREDE a;
  SEE see{"nacional"};
  explicit Nacional(const gerador::CASO &c)
  {
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    see.montatopologia(0);
    see.ativadata("LFLOW");
  }
};

// The tap changers' inputs of their meters' outputs, bound.
std::vector<iMODEL *> controles(LFLOWgen &lf)
{
  std::vector<iMODEL *> v;
  for (int i = 1; i <= lf.maxmodelo(); ++i)
    if (auto *im = dynamic_cast<iMODEL *>(lf.modelo(i)->findblc("VCTRL")); im && im->var()->ptrcnx)
      v.push_back(im);
  return v;
}

// Tap control off (the benchmarks' options) and on (the tap changers' rows moving, their inputs
// bound again between assemblies, the run stopped at eight iterations): the same bits on two
// threads as on one and as on two with such models left to the pass; with them split, every
// tap changer reading a meter goes beside the others, and the mismatch takes each from its run
// ahead of the model loop.
TEST(LFLOWgen, ControlesDeTapComSeusMedidoresEmDuas)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(1000);
  for (const bool tap : {false, true}) {
    auto roda = [&](int threads, bool pareados) {
      Nacional n(c);
      LFLOWgen lf(&n.see, 2);
      lf.setthreads(threads);
      lf.setpareados(pareados);
      gerador::opcoes(lf);
      if (tap) {
        lf.setparam(2, 8);
        lf.setoption(0x80);
      }
      lf.setoption(2);
      const int status = lf.resolve();
      if (!tap) {
        EXPECT_EQ(status, LFLOWgen::CONVERGIU);
      }
      const int ncontroles = (int)controles(lf).size();
      EXPECT_GT(ncontroles, 10);
      EXPECT_EQ(lf.pareadosemduas(), threads == 2 && pareados ? ncontroles : 0) << tap;
      // The run's mismatches are history passes that renew no stamp: on two threads every tap
      // changer reading a meter is taken from its run ahead.
      EXPECT_EQ(lf.leitoresadiantados(), threads == 2 ? ncontroles : 0) << tap << pareados;
      return resultado(lf, status);
    };
    const std::vector<double> um = roda(1, true), semelas = roda(2, false), dois = roda(2, true);
    ASSERT_EQ(um.size(), dois.size()) << tap;
    ASSERT_EQ(um.size(), semelas.size()) << tap;
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << tap;
    EXPECT_EQ(std::memcmp(um.data(), semelas.data(), um.size() * sizeof(double)), 0) << tap;
  }
}

// The generated 944-bus case with the tap control on, its tap changers' rows split beside their
// meters: with the cuts of the models' rows, the mismatch's models and the buses held at a
// twentieth and at nineteen twentieths, every voltage, unknown and Jacobian entry the same bits as
// on one thread.
TEST(LFLOWgen, CortesDasPassadasComoEmUma)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(1000);
  auto roda = [&](int threads, double corte) {
    Nacional n(c);
    LFLOWgen lf(&n.see, 2);
    lf.setthreads(threads);
    if (threads == 2)
      lf.setcortes(corte, true);
    gerador::opcoes(lf);
    lf.setparam(2, 8);
    lf.setoption(0x80);
    lf.setoption(2);
    const int status = lf.resolve();
    if (threads == 2) {
      EXPECT_GT(lf.pareadosemduas(), 10);
      EXPECT_GT(lf.barrasadiantadas(), 0);
    }
    return resultado(lf, status);
  };
  const std::vector<double> um = roda(1, 0.0);
  for (const double corte : {0.05, 0.95}) {
    const std::vector<double> dois = roda(2, corte);
    ASSERT_EQ(um.size(), dois.size()) << corte;
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << corte;
  }
}

// In a caller's loop, one tap changer's input loses its source between assemblies: while it has
// none, the assembly leaves that model to the pass. Bound again before the fourth assembly, to the
// channel another tap changer reads, both are left to the pass from then on (each reads blocks
// the other reaches). A third model's input switched off for the while changes nothing of what
// is split. Every voltage, unknown and Jacobian entry the same bits as on one thread.
TEST(LFLOWgen, ControleSemFonteDeixadoAoPasse)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(1000);
  auto roda = [&](int threads) {
    Nacional n(c);
    LFLOWgen lf(&n.see, 2);
    lf.setthreads(threads);
    gerador::opcoes(lf);
    lf.setoption(2);
    const LINEARZ::Segura s(lf);
    lf.salvaestado();
    const std::vector<iMODEL *> v = controles(lf);
    EXPECT_GE(v.size(), 3u);
    const int todos = (int)v.size();
    iMODEL *const solta = v[0], *const outra = v[1], *const desligada = v[2];
    std::vector<double> x;
    int it = 0, semfonte = 0;
    for (; lf.residuo(0) > 1e-6 && it < 10; ++it) {
      if (it == 1)
        solta->var()->desliga(1);
      if (it == 3)
        liga(solta->var(), outra->var()->ptrcnx);
      if (it == 2)
        desligada->desativa();
      if (it == 3)
        desligada->liga();
      const bool ligada = solta->var()->ptrcnx != nullptr;
      semfonte += !ligada;
      const int napasse = !ligada ? 1 : it >= 3 ? 2 : 0;
      lf.atualiza(0);
      EXPECT_EQ(lf.pareadosemduas(), threads == 2 ? todos - napasse : 0) << it;
    }
    EXPECT_EQ(semfonte, 2);
    EXPECT_GT(it, 3);
    EXPECT_LT(it, 10);
    x.push_back(it);
    acrescentaestado(lf, x);
    acrescentamatriz(lf.copiajacobiano(), x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// Tap control on, a caller's held loop: while the mismatch is large the control is suspended for
// each assembly, and the tap changers' integrators swap their unknowns' kind in their blocks twice
// an iteration, binding their readers again. The split list stands across that: made at the first
// assembly alone. An input moved to another source between two assemblies makes it again once, at
// the next (both tap changers reading that channel left to the pass from then on). Every voltage,
// unknown and Jacobian entry the same bits as on one thread, and every model's split answer, as
// the mismatch's records keep it, the one its bindings give now.
TEST(LFLOWgen, ListaEmDuasMantidaComControleDeTap)
{
  struct Exposta : LFLOWgen {
    using LFLOWgen::LFLOWgen;
    int errados()
    {
      int n = 0;
      for (int km = 1; km <= maxmodelo(); ++km)
        n += isolado(km) != isoladoagora(modelo(km), programas(modelo(km)));
      return n;
    }
  };
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(1000);
  for (const int move : {-1, 3}) {
    auto roda = [&](int threads) {
      Nacional n(c);
      Exposta lf(&n.see, 2);
      lf.setthreads(threads);
      gerador::opcoes(lf);
      lf.setoption(0x80);
      lf.setoption(2);
      const LINEARZ::Segura s(lf);
      lf.salvaestado();
      const std::vector<iMODEL *> v = controles(lf);
      EXPECT_GE(v.size(), 2u);
      const int todos = (int)v.size();
      std::vector<double> x;
      int it = 0, religadas = 0;
      for (; lf.residuo(0) > 1e-6 && it < 12; ++it) {
        if (it == move) {
          v[0]->var()->desliga(1);
          liga(v[0]->var(), v[1]->var()->ptrcnx);
        }
        const unsigned long listas = lf.listasemduas(), ligacoes = BLC::versaoligacoes;
        EXPECT_EQ(lf.errados(), 0) << move << " " << it;
        lf.atualiza(0);
        religadas += BLC::versaoligacoes != ligacoes;
        if (threads == 2) {
          EXPECT_EQ(lf.listasemduas() - listas, it == 0 || it == move ? 1u : 0u) << move << " " << it;
          EXPECT_EQ(lf.pareadosemduas(), todos - (move >= 0 && it >= move ? 2 : 0)) << move << " " << it;
        }
      }
      EXPECT_GT(religadas, 3) << move;
      EXPECT_GT(it, move + 1) << move;
      x.push_back(it);
      acrescentaestado(lf, x);
      acrescentamatriz(lf.copiajacobiano(), x);
      return x;
    };
    const std::vector<double> um = roda(1), dois = roda(2);
    ASSERT_EQ(um.size(), dois.size()) << move;
    EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0) << move;
  }
}

} // namespace

namespace
{
// Tap control on, a caller's held loop: at every suspended assembly the tap changers' integrators
// swap their unknowns, and the programs' look-over that follows checks only the models swapped and
// their readers. No full look-over after the loop's start, and the same bits (iterations, voltages,
// unknowns, Jacobian entries) as a run looking every model over each time, on one thread and on
// two. An input moved to another source before the fourth assembly, or a parameter added to a
// model, makes that assembly's look-over a full one, and only that one. Both runs make the same
// passes again: the partial look-over drops what the full one drops. The direct entries, the plans
// of the models no swap touched and the injections' answer stand across the swaps (made again each
// time in the run forcing the full look-over), except at the rebind or the new parameter.
TEST(LFLOWgen, ConferenciaDosProgramasSoDasTrocas)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(1000);
  enum { NADA, RELIGA, PARAMETRO };
  for (const int edita : {NADA, RELIGA, PARAMETRO})
    for (const int threads : {1, 2}) {
      auto roda = [&](bool parcial) {
        APPS::setconferenciaparcial(parcial);
        Nacional n(c);
        LFLOWgen lf(&n.see, 2);
        lf.setthreads(threads);
        gerador::opcoes(lf);
        lf.setoption(0x80);
        lf.setoption(2);
        const LINEARZ::Segura s(lf);
        lf.salvaestado();
        const std::vector<iMODEL *> v = controles(lf);
        EXPECT_GE(v.size(), 2u);
        std::vector<double> x;
        int it = 0, trocas = 0;
        unsigned long mantidos[2] = {0, 0}; // direct entries, injections' answer
        const unsigned long feitos = APPS::programasfeitos();
        for (; lf.residuo(0) > 1e-6 && it < 12; ++it) {
          if (it == 3 && edita == RELIGA) {
            v[0]->var()->desliga(1);
            liga(v[0]->var(), v[1]->var()->ptrcnx);
          }
          if (it == 3 && edita == PARAMETRO)
            lf.modelo(1)->addparm(new PARM("QQ", 1.0, 1), 0);
          const unsigned long completas = APPS::conferenciascompletas(), ligacoes = BLC::versaoligacoes;
          const unsigned long diretos = lf.diretosmantidos(), injecoes = lf.injecoesmantidas();
          lf.atualiza(0);
          trocas += BLC::versaoligacoes != ligacoes;
          const unsigned long feitas = APPS::conferenciascompletas() - completas;
          if (parcial) {
            EXPECT_EQ(feitas, edita != NADA && it == 3 ? 1u : 0u) << edita << " " << threads << " " << it;
          } else if (BLC::versaoligacoes != ligacoes) {
            EXPECT_GE(feitas, 1u) << edita << " " << threads << " " << it;
          }
          // The direct entries and the injections' answer stand across the swaps, and are made
          // again after the rebind or the new parameter.
          if (edita != NADA && it == 3) {
            EXPECT_EQ(lf.diretosmantidos(), diretos) << edita << " " << threads;
            EXPECT_EQ(lf.injecoesmantidas(), injecoes) << edita << " " << threads;
          }
          mantidos[0] += lf.diretosmantidos() - diretos;
          mantidos[1] += lf.injecoesmantidas() - injecoes;
        }
        if (parcial)
          EXPECT_GE(mantidos[0], 3u) << edita << " " << threads;
        else
          EXPECT_EQ(mantidos[0] + mantidos[1], 0u) << edita << " " << threads;
        EXPECT_GT(trocas, 3);
        EXPECT_GT(it, 4);
        EXPECT_LT(it, 12);
        x.push_back(it);
        x.push_back((double)(APPS::programasfeitos() - feitos));
        acrescentaestado(lf, x);
        acrescentamatriz(lf.copiajacobiano(), x);
        return x;
      };
      const std::vector<double> parcial = roda(true), completa = roda(false);
      APPS::setconferenciaparcial(true);
      ASSERT_EQ(parcial.size(), completa.size());
      EXPECT_EQ(std::memcmp(parcial.data(), completa.data(), parcial.size() * sizeof(double)), 0)
          << edita << " " << threads;
    }
}
} // namespace
