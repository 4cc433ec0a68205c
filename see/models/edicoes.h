// One count, process-wide, of the writes of what the models' flat programs hold fixed between
// runs (PROGRAMA::carrega): a model parameter's value (PARM, a reference apart) and a block
// constant's (the dynamic, non-linear, gain and constant blocks' parameters). Every writer moves it
// on, and so does every parameter or block made (one may take the place of another at the same
// address); a program whose fixed slots were loaded at one count holds them while it stands.
#ifndef SEE_MODELS_EDICOES_H
#define SEE_MODELS_EDICOES_H

#include <atomic>

struct EDICOES {
  // A write of such a value, before or after it: the next look sees a new count.
  static void marca() { conta_.fetch_add(1, std::memory_order_relaxed); }
  // Never 0.
  static unsigned long atual() { return conta_.load(std::memory_order_relaxed); }

private:
  static inline std::atomic<unsigned long> conta_{1};
};

#endif
