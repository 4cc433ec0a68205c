// Once the structure of the Jacobian (fill-in included) has settled, a Newton update and the
// following mismatch allocate nothing.
#include "apps/linearz/lflow.h"
#include "rede.h"
#include "see/models/como.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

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

namespace
{
struct Base {
  virtual ~Base() = default;
};
struct Alvo : Base {
};
template <int N> struct Classe : std::conditional_t<N % 3 == 0, Alvo, Base> {
};
template <int... N> std::vector<std::unique_ptr<Base>> classes(std::integer_sequence<int, N...>)
{
  std::vector<std::unique_ptr<Base>> v;
  (v.push_back(std::make_unique<Classe<N>>()), ...);
  return v;
}
} // namespace

// The cast answers kept per thread: a thread meeting classes for the first time (a worker taking up
// a pass late) allocates nothing, and more classes than the table holds are still answered right.
TEST(Alocacao, ComoNaoAlocaNumaThreadNova)
{
  const auto objetos = classes(std::make_integer_sequence<int, 300>());
  long alocou = -1;
  int erradas = 0;
  std::thread t([&] {
    const long antes = alocacoes.load();
    for (int volta = 0; volta < 2; ++volta)
      for (std::size_t i = 0; i < objetos.size(); ++i) {
        Base *b = objetos[i].get();
        const bool e = como<Alvo>(b) != nullptr;
        if (e != (i % 3 == 0) || (e && como<Alvo>(b) != dynamic_cast<Alvo *>(b)))
          ++erradas;
      }
    alocou = alocacoes.load() - antes;
  });
  t.join();
  EXPECT_EQ(alocou, 0);
  EXPECT_EQ(erradas, 0);
  EXPECT_EQ(como<Alvo>(static_cast<Base *>(nullptr)), nullptr);
}
