// The angle check of the fast simulation without a frequency reference on both threads.
#include "apps/linearz/fastsim/fastsim.h"
#include "see/nvsee.h"
#include "tests/apps/bits.h"
#include "tests/apps/dynsim/detalhado.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

// The IEEE 118-bus case with classical machines held at its equilibrium in steps of 1 s (mode 0:
// nothing holds the island's angle, so every assembly finds the turn singular and pins the
// reference): the rows' turn split over two threads pins the same generator, every step the same
// bits as on one.
TEST(FASTSIM, GiroEmDuasThreadsMesmosBits)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    std::vector<double> x;
    SEE see("giro");
    preparacaso(see, c, false);
    FASTSIM f(&see, 2);
    f.setthreads(threads);
    f.setoption(2);
    f.setreferencia(0);
    EXPECT_GE(f.nincognitas(), FASTSIM::GIROEMDUAS);
    int fixos = 0;
    for (int k = 0; k <= 4; ++k) {
      x.push_back(f.passo(nullptr, (double)k));
      x.push_back(f.iteracao());
      fixos = std::max(fixos, f.angulosfixos());
    }
    EXPECT_EQ(fixos, 1);
    acrescentaestado(f, x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}
