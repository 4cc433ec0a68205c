// Once the structure of the Jacobian (fill-in included) has settled, a Newton update and the
// following mismatch allocate nothing.
#include "apps/linearz/lflow.h"
#include "rede.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> alocacoes{0};
} // namespace

void *operator new(std::size_t n)
{
  ++alocacoes;
  if (void *p = std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
  std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
  std::free(p);
}

TEST(Alocacao, IteracaoNaoAlocaDepoisDaPrimeira)
{
  Rede r;
  for (int i = 1; i <= 4; ++i)
    r.barra(i);
  r.linha(1, 2, 0.01, 0.1, 0.02);
  r.linha(2, 3, 0.01, 0.1, 0.02);
  r.linha(1, 3, 0.01, 0.1, 0.02);
  r.trafo(3, 4, 0.0, 0.1, 0.98);
  r.gerador(1, true, 0.0, 1.02);
  r.gerador(2, false, 0.3, 1.01);
  r.carga(3, 0.4, 0.1);
  r.zip(4, 0.3, 0.1, 0.2, 0.3, 0.1, 0.2);
  LFLOWgen lf(&r.see, 2);
  lf.setoption(2);
  lf.residuo(0);
  lf.atualiza(0);
  lf.residuo(0);
  lf.atualiza(0);
  lf.residuo(0);
  const size_t cap = lf.sistema().A.capacidade();
  const long antes = alocacoes.load();
  lf.atualiza(0);
  lf.residuo(0);
  EXPECT_EQ(alocacoes.load() - antes, 0);
  EXPECT_EQ(lf.sistema().A.capacidade(), cap);
}
