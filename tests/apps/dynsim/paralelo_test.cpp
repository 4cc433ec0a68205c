// The simultaneous simulation's model passes split over a second thread: the same bits as on one
// thread, and the helper that runs the two parts.
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/paralelo.h"
#include "bench/gerador.h"
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"
#include "see/models/grpbuilt.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "tests/apps/bits.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Both parts run, each once per call, whatever either raises; an exception of either part reaches
// the caller (the caller's own part first), and the helper goes on working after one.
TEST(PARALELO, DuasPartesEExcecoes)
{
  PARALELO p;
  std::atomic<int> partes[2] = {0, 0};
  for (int k = 0; k < 50; ++k)
    p.executa([&](int i) { ++partes[i]; });
  EXPECT_EQ(partes[0], 50);
  EXPECT_EQ(partes[1], 50);
  const struct {
    int lanca; // bit i: part i raises its number
    int esperado;
  } casos[] = {{2, 1}, {1, 0}, {3, 0}};
  for (const auto &c : casos) {
    int pego = -1;
    std::atomic<int> rodou{0};
    try {
      p.executa([&](int i) {
        ++rodou;
        if (c.lanca & (1 << i))
          throw std::runtime_error(i == 0 ? "0" : "1");
      });
    } catch (const std::runtime_error &e) {
      pego = e.what()[0] - '0';
    }
    EXPECT_EQ(pego, c.esperado) << c.lanca;
    EXPECT_EQ(rodou, 2) << c.lanca;
  }
  p.executa([&](int i) { ++partes[i]; });
  EXPECT_EQ(partes[1], 51);
}

// The IEEE 118-bus case with detailed machines, exciters and governors through a bolted fault and
// its clearing: every bus voltage, model variable, step status and iteration count of two threads
// the same bits as of one, and then the Jacobian assembled at the end, entry by entry. With two,
// every bus of the mismatch is summed on both threads ahead of the bus pass (the tap changers'
// buses too, their updates run ahead), and every row of an assembly but the tap changers' own
// model rows (they read other models) is added on both threads ahead of its passes; with one,
// none.
TEST(DYNSIMs, DuasThreadsMesmosBitsQueUma)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    std::vector<double> x;
    ANAREDE a;
    SEE see("paralelo");
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    EXPECT_GT(gerador::detalha(see), 10);
    gerador::resolve(see);
    see.ativadata("DYNAMIC");
    BARMTO *falta = see.area()->buscabarmtoid(c.barrafalta);
    EXPECT_TRUE(falta);
    EVENTS ev;
    ev.addevento(new APCB(falta, 0.02, 0.0, 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(falta, 0.07));
    DYNSIMs s(&see, 2);
    s.setthreads(threads);
    EXPECT_EQ(s.threads(), threads);
    s.setparam(0x40, 0.001);
    int adiantadas = 0, comtap = 0;
    unsigned linhas = 0; // rows added ahead by the assemblies of the steps, at most
    for (int k = 1; k <= 120; ++k) {
      x.push_back(s.passo(&ev, k * 0.001));
      x.push_back(s.iteracao());
      adiantadas = std::max(adiantadas, s.barrasadiantadas());
      comtap = std::max(comtap, s.barrasserieadiantadas());
      linhas = std::max(linhas, s.linhasadiantadas());
    }
    // The buses holding a tap changer, whose updates run ahead too.
    int taps = 0;
    for (int i = 1; i <= s.maxbarra(); ++i)
      for (int j = 1; j <= s.barra(i)->maxserie(); ++j)
        if (std::strcmp(s.barra(i)->serie(j)->type(), "OLTC") == 0) {
          ++taps;
          break;
        }
    EXPECT_GT(taps, 0);
    if (threads == 1) {
      EXPECT_EQ(adiantadas, 0);
      EXPECT_EQ(comtap, 0);
    } else {
      EXPECT_EQ(adiantadas, s.maxbarra());
      EXPECT_EQ(comtap, taps);
    }
    acrescentaestado(s, x);
    // The steps leave the elements with the linear system: the first assembly here stores them,
    // the second finds them.
    s.copiajacobiano();
    const rMatriz J = s.copiajacobiano();
    unsigned linhastap = 0;
    for (int i = 1; i <= s.maxmodelo(); ++i)
      if (std::strcmp(s.modelo(i)->device()->type(), "OLTC") == 0)
        linhastap += (unsigned)s.modelo(i)->nvars();
    if (threads == 1)
      EXPECT_EQ(std::max(linhas, s.linhasadiantadas()), 0u);
    else
      EXPECT_EQ(std::min(linhas, s.linhasadiantadas()), J.nlin() - linhastap);
    acrescentamatriz(J, x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// A line's reactance edited between two assemblies on the same numbering: with two threads the
// network rows the buses ahead kept from the assemblies before (their built-in series devices'
// terms) are not reused for its buses, and each assembly after the edit, and the steps after it,
// give one thread's bits. The edit does move the matrix.
TEST(DYNSIMs, DuasThreadsLinhaEditadaEntreMontagens)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    std::vector<double> x;
    ANAREDE a;
    SEE see("linha");
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    EXPECT_GT(gerador::detalha(see), 10);
    gerador::resolve(see);
    see.ativadata("DYNAMIC");
    EVENTS ev;
    DYNSIMs s(&see, 2);
    s.setthreads(threads);
    s.setparam(0x40, 0.001);
    for (int k = 1; k <= 5; ++k)
      s.passo(&ev, k * 0.001);
    s.copiajacobiano();
    const rMatriz antes = s.copiajacobiano();
    LTpi *lt = nullptr;
    for (int i = 1; i <= s.maxbarra() && !lt; ++i)
      for (int j = 1; j <= s.barra(i)->maxserie() && !lt; ++j)
        lt = dynamic_cast<LTpi *>(s.barra(i)->serie(j)->model());
    EXPECT_TRUE(lt);
    if (!lt)
      return x;
    lt->setvalor("X", 1.25 * lt->valor("X"), nullptr);
    const rMatriz depois = s.copiajacobiano(), outra = s.copiajacobiano();
    std::vector<double> a1, a2;
    acrescentamatriz(antes, a1);
    acrescentamatriz(depois, a2);
    EXPECT_NE(a1, a2);
    acrescentamatriz(depois, x);
    acrescentamatriz(outra, x);
    for (int k = 6; k <= 15; ++k) {
      x.push_back(s.passo(&ev, k * 0.001));
      x.push_back(s.iteracao());
    }
    acrescentaestado(s, x);
    acrescentamatriz(s.copiajacobiano(), x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

} // namespace
