// One count, process-wide, of the writes of what the models' flat programs hold fixed between
// runs (PROGRAMA::carrega): a model parameter's value (PARM, a reference apart) and a block
// constant's (the dynamic, non-linear, gain and constant blocks' parameters). Every writer moves it
// on, but a write that leaves the bits as they were need not (options written again at every
// step set their parameters to what they hold), and so does every parameter or block made (one may
// take the place of another at the same address); a program whose fixed slots were loaded at one
// count holds them while it stands.
#ifndef SEE_MODELS_EDICOES_H
#define SEE_MODELS_EDICOES_H

#include <atomic>
#include <bit>
#include <cstdint>

struct EDICOES {
  // A write of such a value, before or after it: the next look sees a new count.
  static void marca() { conta_.fetch_add(1, std::memory_order_relaxed); }
  // A write of such a value from antes to depois: nothing when its bits stand (a program holding
  // the old bits holds the new ones).
  static void marca(double antes, double depois)
  {
    if (std::bit_cast<std::uint64_t>(antes) != std::bit_cast<std::uint64_t>(depois))
      marca();
  }
  // Never 0.
  static unsigned long atual() { return conta_.load(std::memory_order_relaxed); }

private:
  static inline std::atomic<unsigned long> conta_{1};
};

#endif
