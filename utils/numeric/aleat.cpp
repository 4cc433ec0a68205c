// Linear congruential generator (multiplier 1103515245, increment 12345, bits 16..30 returned),
// advanced atomically so that worker threads may draw from it.
#include "utils/numeric/aleat.h"

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<uint32_t> estado{1};
}

int aleatorio()
{
  uint32_t s = estado.load(std::memory_order_relaxed), novo;
  do {
    novo = s * 1103515245u + 12345u;
  } while (!estado.compare_exchange_weak(s, novo, std::memory_order_relaxed));
  return (int)((novo >> 16) & 0x7FFF);
}

void semente(unsigned s)
{
  estado.store(s, std::memory_order_relaxed);
}
