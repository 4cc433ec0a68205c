/*
 * Hands a two-part job to one worker thread by matching counters. Each executa raises pedidos_;
 * whichever thread takes part 1 copies that number into tomados_, and feitos_ catches up when the
 * worker finishes or the caller takes over. There is one job slot and one exception slot, so calls
 * must not overlap.
 */
#include "apps/linearz/paralelo.h"

#include <cstdlib>

thread_local int PARALELO::parte_ = 0;

// t_ is the last non-static member declared, so the mutex and counters exist before laco starts.
PARALELO::PARALELO() : t_([this] { laco(); }) {}

PARALELO::~PARALELO()
{
  {
    std::lock_guard<std::mutex> l(mx_);
    fim_ = true;
  }
  pede_.notify_one();
  t_.join();
}

template <class P> bool PARALELO::vigia(P pronto)
{
  const auto limite = std::chrono::steady_clock::now() + ESPERA;
  for (unsigned k = 1;; ++k) {
    if (pronto())
      return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    // The clock is read once per 256 spins, and pronto gets a last look after the limit.
    if (k % 256 == 0 && std::chrono::steady_clock::now() > limite)
      return pronto();
  }
}

void PARALELO::laco()
{
  parte_ = 1;
  for (;;) {
    vigia([&] {
      return fim_.load(std::memory_order_acquire) ||
             pedidos_.load(std::memory_order_acquire) != tomados_.load(std::memory_order_acquire);
    });
    std::unique_lock<std::mutex> l(mx_);
    pede_.wait(l, [&] { return fim_ || pedidos_ != tomados_; });
    if (fim_)
      return;
    const unsigned long visto = pedidos_;
    tomados_ = visto;
    const Chamada<void(int)> *f = tarefa_;
    l.unlock();
    std::exception_ptr e;
    try {
      (*f)(1);
    } catch (...) {
      e = std::current_exception();
    }
    l.lock();
    erro_ = e;
    feitos_.store(visto, std::memory_order_release);
    l.unlock();
    pronto_.notify_one();
  }
}

void PARALELO::executa(Chamada<void(int)> f)
{
  {
    std::lock_guard<std::mutex> l(mx_);
    tarefa_ = &f;
    ++pedidos_;
  }
  pede_.notify_one();
  std::exception_ptr proprio;
  try {
    f(0);
  } catch (...) {
    proprio = std::current_exception();
  }
  const unsigned long n = pedidos_.load(std::memory_order_relaxed);
  std::exception_ptr outro;
  bool meu = false;
  {
    // Not taken up yet (the worker not given a processor): this thread runs it.
    std::lock_guard<std::mutex> l(mx_);
    if (tomados_ != n) {
      // With pedidos_ at 5 and tomados_ still 4, this makes it 5: a worker waking later sees
      // nothing pending and leaves f alone, which ends with this call.
      tomados_ = n;
      feitos_ = n;
      tarefa_ = nullptr;
      meu = true;
    }
  }
  if (meu) {
    parte_ = 1;
    try {
      f(1);
    } catch (...) {
      outro = std::current_exception();
    }
    parte_ = 0;
  } else {
    vigia([&] { return feitos_.load(std::memory_order_acquire) == n; });
    std::unique_lock<std::mutex> l(mx_);
    pronto_.wait(l, [&] { return feitos_ == n; });
    outro = erro_;
    erro_ = nullptr;
    tarefa_ = nullptr;
  }
  if (proprio)
    std::rethrow_exception(proprio);
  if (outro)
    std::rethrow_exception(outro);
}

int PARALELO::padrao()
{
  if (const char *e = std::getenv("VZ_SIM_THREADS")) {
    const int n = std::atoi(e);
    // Text that atoi reads as 0, or a value such as 4, falls through to the processor count.
    if (n == 1 || n == 2)
      return n;
  }
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}
