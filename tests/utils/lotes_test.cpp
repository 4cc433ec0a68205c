// Fixed-size slots: each size's freed slot goes to the next object of that size, slots of a size
// never overlap, a size's blocks go back to malloc with its last slot, and two threads taking and
// freeing at once never share one.
#include "utils/lotes.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(Lotes, SlotsDeCadaTamanho)
{
  for (const std::size_t n : {8u, 24u, 40u, 56u, 168u, 512u}) {
    SCOPED_TRACE(n);
    std::vector<unsigned char *> p;
    for (int k = 0; k < 3000; ++k) { // past one block of the smallest size
      auto *s = static_cast<unsigned char *>(pegalote(n));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(s) % 8, 0u);
      std::memset(s, k & 0xff, n);
      p.push_back(s);
    }
    for (int k = 0; k < (int)p.size(); ++k)
      for (std::size_t b = 0; b < n; b += 7)
        ASSERT_EQ(p[(size_t)k][b], (unsigned char)(k & 0xff)) << "slot " << k << " overwritten";
    // The last freed is the next handed out of its size, and of no other.
    soltalote(p[1000], n);
    void *outro = pegalote(n + 8);
    EXPECT_NE(outro, p[1000]);
    soltalote(outro, n + 8);
    EXPECT_EQ(pegalote(n), p[1000]);
    for (unsigned char *s : p)
      soltalote(s, n);
  }
  // Sizes no slot serves go to the global operators, and come back through them.
  for (const std::size_t n : {std::size_t{1}, std::size_t{20}, MAXLOTE + 8, std::size_t{4096}}) {
    void *s = pegalote(n);
    std::memset(s, 1, n);
    soltalote(s, n);
  }
  soltalote(nullptr, 40);
}

TEST(Lotes, BlocosDevolvidosComOUltimoSlot)
{
  auto emuso = [] { return mallinfo2().uordblks; };
  std::vector<void *> p;
  p.reserve(4000);
  const std::size_t antes = emuso();
  void *teste = pegalote(1 << 16);                 // no slot's size, below malloc's mmap threshold
  const bool conta = emuso() >= antes + (1 << 16); // not under a sanitizer's own allocator
  soltalote(teste, 1 << 16);
  if (!conta)
    GTEST_SKIP() << "malloc's counters do not move";
  constexpr std::size_t n = 200; // a size nothing else here takes
  for (int k = 0; k < 4000; ++k) // 49 blocks
    p.push_back(pegalote(n));
  const std::size_t cheio = emuso();
  EXPECT_GE(cheio, antes + 4000 * n);
  for (std::size_t k = 0; k + 1 < p.size(); ++k)
    soltalote(p[k], n);
  EXPECT_EQ(emuso(), cheio); // one slot left: the blocks stay
  soltalote(p.back(), n);
  EXPECT_LE(emuso(), antes + 16384);
  // Taken again from a new block.
  void *s = pegalote(n);
  std::memset(s, 1, n);
  soltalote(s, n);
}

TEST(Lotes, DuasThreads)
{
  constexpr std::size_t n = 72;
  std::vector<void *> tidos[2];
  auto trabalho = [&](int t) {
    std::vector<void *> &meus = tidos[t];
    for (int k = 0; k < 20000; ++k) {
      meus.push_back(pegalote(n));
      *static_cast<int *>(meus.back()) = t;
      if (k % 3 == 2) {
        soltalote(meus[meus.size() - 2], n);
        meus.erase(meus.end() - 2);
      }
    }
  };
  std::thread outra(trabalho, 1);
  trabalho(0);
  outra.join();
  std::set<void *> todos;
  for (int t = 0; t < 2; ++t)
    for (void *s : tidos[t]) {
      EXPECT_TRUE(todos.insert(s).second) << "a slot held by both";
      EXPECT_EQ(*static_cast<int *>(s), t);
    }
  for (void *s : todos)
    soltalote(s, n);
}
